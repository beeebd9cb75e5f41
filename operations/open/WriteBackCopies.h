#pragma once

#include "res/MessageNames.h"

#include <QString>
#include <QStringList>

class StoreContext;

// Putting decrypted copies back: a copy whose last-write time differs from its container's is
// encrypted over the container (written beside it and renamed, so the old or the new container
// survives any failure), an unchanged copy is erased. A copy is deleted only after it was written
// back or the user chose to drop its changes; one that could not be written back stays.
//
// A copy whose origin was recorded when it was opened (CopyOrigins) is compared by content: an
// unedited copy is erased even when its container changed meanwhile, and an edited one whose
// container changed meanwhile (another device's edit arrived through a sync tool or a shared
// folder) never overwrites it: the edit becomes a new encrypted file beside it, named as a
// conflict copy (ConflictCopyName), and one message names both.
class WriteBackCopies
{
public:
    enum Mode
    {
        NewContainer = 0, // write a new container at the path given
        Existing = 1,     // the container of the copy
    };

    explicit WriteBackCopies(StoreContext& store) : m_store(store) {}

    // The program on a copy has ended: write it back (asking first, Msg::WriteBackChangedQuestion or
    // Msg::NetworkFolderWriteBackQuestion) or erase it.
    int OnWatchedProgramEnded(const QString& copy);
    // One copy; see the class comment. 0 or -1.
    int WriteBackFile(const QString& copy, const QString& container, const QString& root, Mode mode,
                      bool announce, bool ask);
    // Every copy of a registered folder (refused with Msg::WriteBackFileInUse while one is in use: open in a
    // program, or the program watched for it still runs, which is named; Msg::WriteBackSomeFailed when some
    // could not be written back). 0 or -1.
    int WriteBackAll(const QString& root, bool silent);
    // These copies (refused with Msg::WriteBackSelectedInUse while one is in use, as above). 0 or -1.
    int WriteBackSelected(const QStringList& copies);
    // Deletes copies without writing them back (Msg::DiscardSelectedQuestion asked first, then refused with
    // Msg::WriteBackSelectedInUse while one is in use); their containers become read-only again. Copies are
    // wiped, never only unlinked.
    int EraseSelected(const QStringList& copies);

    // Whether a copy differs from its container (or has none), by their times.
    static bool IsChanged(const QString& copy, const QString& container);

private:
    // Whether the copy was edited since it was made: by its recorded origin when there is one,
    // otherwise by IsChanged.
    bool copyEdited(const QString& copy, const QString& container, const QString& root) const;
    // Whether the container is no longer what the copy was made from; false without a record.
    bool containerReplaced(const QString& copy, const QString& container, const QString& root) const;
    // Writes an edited copy whose container changed meanwhile as a new container beside it,
    // under its conflict name, and tells the user. The copy, renamed, stays on failure.
    int writeConflictCopy(const QString& copy, const QString& container, const QString& root);
    // Drops the copy's origin record and the snapshot kept for the copy of container (none when it is
    // empty) once the copy is gone.
    void forgetOrigin(const QString& copy, const QString& container, const QString& root) const;
    int erase(const QString& copy, Msg failureMessage);
    int heldOpen(const QStringList& copies, Msg message);
    int writeBackTree(const QString& area, const QString& folder, const QString& root);

    StoreContext& m_store;
};
