#pragma once

#include "engine/StrongKey.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The password check of a registered folder whose files are written in the strong format. The
// folder record's reserved bytes (0x20 in a compatible record) keep, from their start:
//
//   0   4  "KBX2"
//   4   2  derivation: 2 (Argon2id 1.3), uint16 little-endian
//   6   8  passes, uint64 little-endian
//   14  8  memory in bytes, uint64 little-endian
//   22  16 salt, shared by the folder's containers
//   38  16 check value: the password-check key taken from the derived key
//
// and the rest of them stays as found. The record's own check block then holds random bytes,
// so no test of the password costs less than one derivation. The administrator's record of the
// common data keeps the same check at an offset of its own.
namespace StrongFolderCheck {

inline constexpr qsizetype Size = 54;

// Whether the record carries the check's tag at offset, acceptable or not. A tagged record is
// checked by its strong check alone: its check block holds random bytes.
bool Tagged(const QByteArray& record, qsizetype offset);

// Whether the record carries the tag but values no writer stores (another derivation, limits
// out of bounds): no password can be checked against it, and none must be called wrong.
bool Damaged(const QByteArray& record, qsizetype offset);

// The folder's derivation parameters when the record is a strong one; nullopt for a compatible
// record, and for a strong one whose limits no reader accepts.
std::optional<StrongKey::Params> ParamsOf(const QByteArray& record, qsizetype offset);

// Derives the key of the password (its bytes as the engine keeps them) and writes the check
// into the record at offset, with random bytes over the check block of `blockSize` bytes at
// blockOffset. False when the key cannot be derived (nothing is changed).
bool Put(QByteArray& record, qsizetype offset, qsizetype blockOffset, qsizetype blockSize,
         const QByteArray& password, const StrongKey::Params& params);

// Whether the password opens the strong check of the record; the derived key is handed out
// when it does and `key` is given. False also when the key cannot be derived; `notDerived`, when
// given, then tells that case (acceptable limits, but no memory for them) from a wrong password
// or refused limits.
bool Matches(const QByteArray& record, qsizetype offset, const QByteArray& password, StrongKey::Key* key,
             bool* notDerived = nullptr);

} // namespace StrongFolderCheck
