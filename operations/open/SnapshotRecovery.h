#pragma once

#include <QString>

class StoreContext;

// Bringing back the copies whose working folder was lost (a power cut, a crash of the session
// or a restart emptied a memory-backed folder) from their encrypted snapshots (SnapshotPaths,
// written by CopySnapshots). Runs when a folder is logged in, with its key: each snapshot whose
// copy is missing is decrypted back to the copy's place below "Ac", and its origin record into
// "Or", so the copy is a leftover copy like any other and its write-back tells whether the
// container changed meanwhile (a conflict copy then, never an overwrite). A snapshot whose copy
// exists is left alone: the copy is as new as it or newer. The snapshots stay until their
// copies are written back or discarded, so a second loss before that loses nothing either.
// What interrupted writes left among the snapshots is removed first.
//
// Returns how many copies were restored. A snapshot that cannot be restored stays for the next
// login; the engine's message says why.
int RestoreSnapshotCopies(StoreContext& store, const QString& root);
