#pragma once

#include <QString>

class StoreContext;
class UndoHistory;

// Renaming an item of a registered folder in place (the contents list's label editing). A
// container keeps its generated file name: the new name is written into it as its original
// name. A sync tool's conflict copy is written under a fresh generated name instead (its own
// is removed once the new one is whole), which ends the conflict. A folder gets the new name
// on disk. The folder's metadata follows either way.
class RenameEntry
{
public:
    explicit RenameEntry(StoreContext& store) : m_store(store) {}

    // Renames the container or folder at `path` to `newName`. 0 renamed; -1 refused or failed,
    // with its message shown: Msg::FolderIsReadOnly in a folder registered read-only; Msg::RenameItemMissing
    // (warning) when nothing is at the path any more; the access check's refusal;
    // Msg::NameHasForbiddenCharacters for a name that cannot be a file name. A container:
    // Msg::RenameFileHasCopy (warning) while its working copy exists, Msg::RenameNotDecryptableFile when the
    // folder's key does not open it, Msg::RenameFileFailed when it cannot be rewritten,
    // Msg::RenameContainerNotSaved when it cannot be made read-only again, Msg::RenameFileNotRecorded when
    // the metadata cannot follow. A folder: Msg::RenameFolderHasCopies (warning) while a decrypted copy lies
    // below it, Msg::RenameFolderFailed when it cannot be renamed, Msg::RenameFolderNotRecorded when the
    // metadata cannot follow. With a history, a rename that went through is recorded there.
    int Run(const QString& path, const QString& newName, UndoHistory* history = nullptr);

private:
    // *renamed: where the container is afterwards (path itself, or a conflict copy's new name).
    int renameContainer(const QString& path, const QString& newName, const QString& root, QString* renamed);
    int renameFolder(const QString& path, const QString& newName, const QString& root);
    bool decryptedCopyBelow(const QString& folder) const;

    StoreContext& m_store;
};
