/*
 * Keeps a fixed table of named key slots whose AES-256 keys and IVs come from SHA-256 of a padded
 * password joined to a fixed derivation text, and runs CBC without padding through two long-lived
 * OpenSSL contexts, one per direction. SetKeySlot derives and stores a key under a name. SelectKey
 * or BeginChain loads that key into a context, and ContinueChain carries one chain across
 * successive buffers. EncipherBuffer and DecipherBuffer wrap those steps under the engine lock.
 * Freeing a slot wipes its key, IV, password and derived keys before resetting it to the free-slot
 * constants.
 */
#include "engine/CryptEngine.h"

#include "engine/EngineLock.h"
#include "engine/FormatConstants.h"
#include "util/AnsiText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

const QString CryptEngine::IntrinsicSlotName = QStringLiteral("<koyu>");
const QString CryptEngine::TemporarySlotName = QStringLiteral("<temp>");

namespace {

QByteArray keyDerivationText()
{
    using namespace FormatConstants;
    const QString first = QString::fromUtf16(kConstantTextFirst);
    const QString second = QString::fromUtf16(kConstantTextSecond);
    const QString third = QString::fromUtf16(kConstantTextThird);
    // The three texts are joined in the order first, second, third, second, first, third, then cut
    // to MaxPasswordBytes, so the derivation text is at most 32 bytes.
    QByteArray text = CryptEngine::PasswordToBytes(first + second + third + second + first + third);
    text.truncate(CryptEngine::MaxPasswordBytes);
    return text;
}

// SHA-256 of a ‖ b into out.
bool sha256(const QByteArray& a, const QByteArray& b, std::uint8_t (&out)[32])
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    unsigned int length = 0;
    // Succeeds only when every step succeeds and the digest is exactly 32 bytes; the context is
    // freed on both paths.
    const bool ok = md && EVP_DigestInit_ex(md, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(md, a.constData(), static_cast<size_t>(a.size())) == 1 &&
                    EVP_DigestUpdate(md, b.constData(), static_cast<size_t>(b.size())) == 1 &&
                    EVP_DigestFinal_ex(md, out, &length) == 1 && length == 32;
    EVP_MD_CTX_free(md);
    return ok;
}

void showError(Msg message)
{
    ShowMessage(MsgA(message), MessageStyle::error());
}

} // namespace

CryptEngine::CryptEngine()
    : m_derivationText(keyDerivationText()), m_encipher(EVP_CIPHER_CTX_new()),
      m_decipher(EVP_CIPHER_CTX_new())
{
    ResetKeySlots();
}

CryptEngine::~CryptEngine()
{
    for (KeySlot& s : m_slots) {
        freeSlot(s);
    }
    EVP_CIPHER_CTX_free(m_encipher); // cleans the key schedule as well
    EVP_CIPHER_CTX_free(m_decipher);
}

CryptEngine& CryptEngine::instance()
{
    // Constructed on the first call and shared by every later caller in the process.
    static CryptEngine engine;
    return engine;
}

void CryptEngine::ResetKeySlots()
{
    for (KeySlot& s : m_slots) {
        freeSlot(s);
    }
    // Resetting also clears the busy flag, so any lock state is dropped along with the keys.
    m_engineBusy = false;
}

void CryptEngine::freeSlot(KeySlot& s)
{
    SecureWipe(s.key.data(), s.key.size());
    SecureWipe(s.iv.data(), s.iv.size());
    s.name.clear();
    s.hint.clear();
    // The free-slot constants are what a free slot holds after this reset, so they are written
    // only after the old bytes are wiped.
    s.key = FormatConstants::kFreeSlotKey;
    s.iv = FormatConstants::kFreeSlotIv;
    // What other key tables of the process derived from this password goes with it.
    StrongKey::ForgetShared(s.password.data(), std::size_t(s.passwordLength));
    SecureWipe(s.password.data(), s.password.size());
    s.passwordLength = 0;
    for (KeySlot::DerivedKey& derived : s.derived) {
        SecureWipe(derived.key.data(), derived.key.size());
    }
    s.derived.clear();
    s.strongWriting.reset();
}

int CryptEngine::SetIntrinsicKey()
{
    QString passphrase = MsgB(FixedText::IntrinsicPassphrase);
    const int rc = SetIntrinsicKey(passphrase);
    SecureWipe(passphrase);
    return rc;
}

int CryptEngine::SetIntrinsicKey(const QString& passphrase)
{
    QByteArray bytes = PasswordToBytes(passphrase);
    const int rc = SetKeySlot(bytes, IntrinsicSlotName, QString());
    SecureWipe(bytes);
    return rc;
}

QByteArray CryptEngine::PasswordToBytes(const QString& password)
{
    return ToAnsiBytes(password);
}

int CryptEngine::DeriveKeyAndIv(const QByteArray& password, AesKey& key, AesIv& iv)
{
    if (password.size() > MaxPasswordBytes) {
        ShowMessage(MsgA(Msg::PasswordTooLong), MessageStyle::warning());
        return Result::Failed;
    }
    QByteArray padded = password;
    // The password is padded to exactly 32 bytes with the filler: a 5-byte password gets 27 filler
    // bytes, and an empty one gets 32.
    padded.append(QByteArray(MaxPasswordBytes - password.size(), FormatConstants::kPasswordFiller));

    std::uint8_t digest[32];
    if (!sha256(padded, m_derivationText, digest)) {
        SecureWipe(padded);
        SecureWipe(digest, sizeof digest);
        showError(Msg::KeyNotDerived);
        return Result::Failed;
    }
    SecureWipe(padded);
    // The key is the first key.size() bytes of SHA-256(padded password ‖ derivation text).
    std::memcpy(key.data(), digest, key.size());

    // The IV comes from the key with its last three bytes replaced by the salt.
    QByteArray ivInput(reinterpret_cast<const char*>(digest), 32);
    // digest still holds the key hash here; its last kIvSaltLength bytes are overwritten before
    // hashing again with the derivation text.
    std::memcpy(ivInput.data() + 32 - FormatConstants::kIvSaltLength, FormatConstants::kIvSaltText,
                FormatConstants::kIvSaltLength);
    const bool ok = sha256(ivInput, m_derivationText, digest);
    SecureWipe(ivInput);
    if (!ok) {
        SecureWipe(digest, sizeof digest);
        // On an IV failure the key already copied out is wiped too, so the caller never keeps half
        // a result.
        SecureWipe(key.data(), key.size());
        showError(Msg::KeyIvNotDerived);
        return Result::Failed;
    }
    std::memcpy(iv.data(), digest, iv.size());
    SecureWipe(digest, sizeof digest);
    return 0;
}

int CryptEngine::chooseSlot(const QString& name) const
{
    // The two reserved names always map to their fixed slots, even when those slots are occupied,
    // so the caller overwrites them.
    if (name == IntrinsicSlotName) {
        return IntrinsicSlot;
    }
    if (name == TemporarySlotName) {
        return TemporarySlot;
    }
    // Other names take the first free slot from 5 to 104, so slots 2 to 4 are never handed out
    // here; -1 means all 100 folder slots are taken.
    for (int i = FirstFolderSlot; i < SlotCount; ++i) {
        if (m_slots[i].isFree()) {
            return i;
        }
    }
    return -1;
}

int CryptEngine::SetKeySlot(const QByteArray& password, const QString& name, const QString& hint)
{
    // Both checks run before any derivation, so a refusal leaves the table untouched and derives
    // nothing.
    if (password.size() > MaxPasswordBytes) {
        ShowMessage(MsgA(Msg::PasswordTooLong), MessageStyle::warning());
        return Result::Failed;
    }
    if (hint.size() > KeySlot::HintLength) {
        // Callers keep hints within the header field; a longer one is refused, not cut.
        ShowMessage(MsgA(Msg::HintLengthBefore) + QString::number(KeySlot::HintLength) +
                        MsgA(Msg::HintLengthAfter),
                    MessageStyle::warning());
        return Result::Failed;
    }
    AesKey key{};
    AesIv iv{};
    if (DeriveKeyAndIv(password, key, iv) != 0) {
        return Result::Failed;
    }
    // A name already in a folder slot keeps that slot: a second login replaces the key
    // instead of leaving a second copy behind that a logout would not free.
    int index = name == IntrinsicSlotName || name == TemporarySlotName ? chooseSlot(name) : findSlot(name);
    if (index < 0) {
        index = chooseSlot(name);
    }
    if (index < 0) {
        SecureWipe(key.data(), key.size());
        SecureWipe(iv.data(), iv.size());
        showError(Msg::TooManyLoggedIn);
        return Result::Failed;
    }
    // freeSlot wipes the previous occupant, including its derived keys and any shared key tables,
    // before the new key is stored.
    KeySlot& s = m_slots[static_cast<std::size_t>(index)];
    freeSlot(s);
    s.name = name;
    s.key = key;
    s.iv = iv;
    s.hint = hint;
    // Safe in length only because of the MaxPasswordBytes check above; the raw bytes are kept so
    // that strong-format keys can be derived later.
    std::copy(password.cbegin(), password.cend(), s.password.begin());
    s.passwordLength = int(password.size());
    SecureWipe(key.data(), key.size());
    SecureWipe(iv.data(), iv.size());
    return 0;
}

QString CryptEngine::SetTemporaryKey(const QString& password, const QString& hint)
{
    QByteArray bytes = PasswordToBytes(password);
    const int rc = SetKeySlot(bytes, TemporarySlotName, hint);
    SecureWipe(bytes);
    // The empty text on failure lets callers test the result without a separate return code.
    return rc == 0 ? TemporarySlotName : QString();
}

QString CryptEngine::SetTemporaryKeyRaw(const QByteArray& password)
{
    return SetKeySlot(password, TemporarySlotName, QString()) == 0 ? TemporarySlotName : QString();
}

QString CryptEngine::SetTemporaryKeyFrom(const KeySlot& source)
{
    if (source.isFree()) {
        return QString();
    }
    // No derivation runs here: password, derived keys and strong-writing settings are copied as
    // well, so the copy behaves like the source slot.
    KeySlot& s = m_slots[TemporarySlot];
    freeSlot(s);
    s.name = TemporarySlotName;
    s.key = source.key;
    s.iv = source.iv;
    s.hint = source.hint;
    s.password = source.password;
    s.passwordLength = source.passwordLength;
    s.derived = source.derived;
    s.strongWriting = source.strongWriting;
    return TemporarySlotName;
}

int CryptEngine::findSlot(const QString& name) const
{
    // Freed slots have empty names, so an empty name must not match them.
    if (name.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < SlotCount; ++i) {
        if (m_slots[static_cast<std::size_t>(i)].name == name) {
            return i;
        }
    }
    return -1;
}

bool CryptEngine::IsKeySlotSet(const QString& name) const
{
    return findSlot(name) >= 0;
}

void CryptEngine::ClearKeySlot(const QString& name)
{
    if (name.isEmpty()) {
        return;
    }
    // Every slot of the name is freed, not only the first, in case the table holds more than one.
    for (KeySlot& s : m_slots) {
        if (s.name == name) {
            freeSlot(s);
        }
    }
}

EVP_CIPHER_CTX* CryptEngine::context(Direction direction) const
{
    return direction == Direction::Encipher ? m_encipher : m_decipher;
}

namespace {

// The cipher fetched once from the default provider: a cipher named by EVP_aes_256_cbc() is
// fetched again on every initialisation, which a folder of many headers pays per header.
const EVP_CIPHER* aes256Cbc()
{
    // Fetched once per process; if the fetch fails, the legacy built-in cipher object is used
    // instead.
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return fetched ? fetched : EVP_aes_256_cbc();
}

} // namespace

int CryptEngine::SelectKey(Direction direction, const QString& name, AesIv* iv, QString* hint)
{
    const int index = findSlot(name);
    if (index < 0) {
        showError(Msg::KeyMissing);
        return Result::Failed;
    }
    const KeySlot& s = m_slots[static_cast<std::size_t>(index)];
    EVP_CIPHER_CTX* ctx = context(direction);
    const int enc = direction == Direction::Encipher ? 1 : 0;
    // Padding is turned off, so every later update must be a whole number of 16-byte blocks.
    if (!ctx || EVP_CipherInit_ex(ctx, aes256Cbc(), nullptr, s.key.data(), s.iv.data(), enc) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
        showError(Msg::KeyNotPrepared);
        return Result::Failed;
    }
    if (iv) {
        *iv = s.iv;
    }
    if (hint) {
        *hint = s.hint;
    }
    return 0;
}

int CryptEngine::BeginChain(Direction direction, const QString& name, const AesIv* iv, QString* hint)
{
    AesIv slotIv{};
    if (SelectKey(direction, name, &slotIv, hint) != 0) {
        return Result::Failed;
    }
    const AesIv& start = iv ? *iv : slotIv;
    const int enc = direction == Direction::Encipher ? 1 : 0;
    // Passing null for the cipher and key keeps the key loaded by SelectKey and only restarts the
    // chain from the chosen IV.
    const int rc = EVP_CipherInit_ex(context(direction), nullptr, nullptr, nullptr, start.data(), enc);
    SecureWipe(slotIv.data(), slotIv.size());
    if (rc != 1) {
        showError(direction == Direction::Encipher ? Msg::EncipherFailed : Msg::DecipherFailed);
        return Result::Failed;
    }
    return 0;
}

int CryptEngine::ContinueChain(Direction direction, void* buffer, qint64 length)
{
    if (length <= 0 || length % BlockSize != 0) {
        // Lengths of zero or below, or lengths that are not multiples of 16, go straight to the
        // two-buffer form: a wrong length is reported there, and zero returns 0 without changing
        // anything.
        return ContinueChain(direction, buffer, buffer, length); // refuses or does nothing
    }
    // The result goes to a buffer of its own and is copied back only when every block
    // succeeded, so a failure leaves the caller's buffer as it was.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    const int rc = ContinueChain(direction, buffer, out.data(), length);
    if (rc == 0) {
        std::memcpy(buffer, out.data(), out.size());
    }
    SecureWipe(out);
    return rc;
}

int CryptEngine::ContinueChain(Direction direction, const void* in, void* out, qint64 length)
{
    const bool encipher = direction == Direction::Encipher;
    if (length < 0 || length % BlockSize != 0) {
        showError(encipher ? Msg::EncipherLengthWrong : Msg::DecipherLengthWrong);
        return Result::Failed;
    }
    auto* source = static_cast<const std::uint8_t*>(in);
    auto* target = static_cast<std::uint8_t*>(out);
    // EVP_CipherUpdate takes an int length, so the work goes in 1 MiB slices: a 3 MiB + 16 byte
    // buffer needs four calls, the last of 16 bytes.
    constexpr qint64 slice = 1 << 20;
    for (qint64 done = 0; done < length;) {
        const int part = static_cast<int>(std::min(slice, length - done));
        int written = 0;
        // Without padding, each update must output exactly as many bytes as it took in; anything
        // else counts as a failure.
        if (EVP_CipherUpdate(context(direction), target + done, &written, source + done, part) != 1 ||
            written != part) {
            showError(encipher ? Msg::EncipherFailed : Msg::DecipherFailed);
            return Result::Failed;
        }
        done += part;
    }
    return 0;
}

int CryptEngine::cipherBuffer(Direction direction, void* buffer, qint64 length, const QString& name,
                              const AesIv* iv)
{
    const bool encipher = direction == Direction::Encipher;
    // The lock is taken before the length check and released when the function returns, on both
    // the success and failure paths.
    EngineLock lock(*this, encipher ? Msg::EncipherBusy : Msg::DecipherBusy);
    if (!lock.acquired()) {
        return Result::Failed;
    }
    if (length < 0 || length % BlockSize != 0) {
        showError(encipher ? Msg::EncipherLengthWrong : Msg::DecipherLengthWrong);
        return Result::Failed;
    }
    if (BeginChain(direction, name, iv) != 0) {
        return Result::Failed;
    }
    return ContinueChain(direction, buffer, length);
}

int CryptEngine::EncipherBuffer(void* buffer, qint64 length, const QString& name)
{
    // Enciphering always starts from the slot's own IV; only DecipherBuffer accepts an IV from the
    // caller.
    return cipherBuffer(Direction::Encipher, buffer, length, name, nullptr);
}

int CryptEngine::DecipherBuffer(void* buffer, qint64 length, const QString& name, const AesIv* iv)
{
    return cipherBuffer(Direction::Decipher, buffer, length, name, iv);
}

int CryptEngine::EncipherWithIntrinsicKey(void* buffer, qint64 length)
{
    return EncipherBuffer(buffer, length, IntrinsicSlotName);
}

int CryptEngine::DecipherWithIntrinsicKey(void* buffer, qint64 length)
{
    return DecipherBuffer(buffer, length, IntrinsicSlotName);
}
