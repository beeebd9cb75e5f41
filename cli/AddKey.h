#pragma once

#include "cli/FolderIndex.h"
#include "platform/SingleInstance.h"
#include "store/datafiles/RegisteredFolderTable.h"

#include <QString>

#include <memory>

class CliSession;

// The key that files are encrypted with when kbx adds them to a folder (or converts them), and
// the right to write there.
//
// A folder of a folder registered in the window: the window must not be running, and its lock is
// held from here to the end of the command; the password must open the registered folder, a
// folder registered read-only is refused, and the folder's hint goes into every new file.
// Any other folder: the password must open the encrypted files already in it (their hint is
// kept); a folder without any takes a new password, typed twice on a terminal.
class AddKey
{
public:
    explicit AddKey(CliSession& session) : m_session(session) {}

    // Reads the password for `folder`; 0 with the key in the session's one-operation slot, or
    // -1 (reported).
    int Take(const QString& folder);
    // For converting the folder to the strong format: a registered folder's record is made strong
    // once its password is checked, and a folder without encrypted files takes the password as it
    // is instead of a new one.
    void setMakeStrong(bool makeStrong) { m_makeStrong = makeStrong; }
    QString slot() const { return m_slot; }

    // The index of a folder that files are added to: in a registered folder the window's own
    // metadata of that folder (MetadataSync.h), so that the window and the tool read what the
    // other wrote last; elsewhere the tool's index of the folder in the user's cache folder
    // (IndexedListing.h), but for a folder of format 002 (its key derivation is what guards the
    // password). No file when there is none.
    FolderIndexPlace indexOf(const QString& folder) const;

private:
    int takeRegistered(const QString& folder, const QString& root);
    int takeUnregistered(const QString& folder);

    CliSession& m_session;
    std::unique_ptr<SingleInstance> m_windowLock;
    std::unique_ptr<RegisteredFolderTable> m_table;
    QString m_root;          // the registered folder written into, if any
    QString m_workingFolder; // the window's working folder, for a registered folder
    QString m_slot;
    bool m_makeStrong = false;
};
