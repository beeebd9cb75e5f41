#pragma once

#include <QString>

#include <functional>

class StoreContext;

// Logging a registered folder in and out. A folder is logged in while the engine holds its key
// under the root path; the window keeps the tree and the lists in step with what these return.
class FolderLogin
{
public:
    // Writes the decrypted copies of one registered folder back into it: 0, or -1 when a copy
    // could not be written back (its message has been shown).
    using WriteBackFolder = std::function<int(const QString& root)>;

    explicit FolderLogin(StoreContext& store) : m_store(store) {}

    // Derives the folder's key from the password. An empty password is asked for (cancel: -1;
    // an invalid entry: Msg::LoginPasswordInvalid). A password that does not open the folder's check block
    // shows Msg::LoginPasswordWrongHintBefore with the hint and derives nothing. Once the key is held, the
    // copies the working folder lost are restored from their snapshots (RestoreSnapshotCopies). 0 or -1.
    int LoginFolder(const QString& root, const QString& password);

    // Creates what is missing of the folder's store folder and its areas in the working folder.
    // A failure shows Msg::StoreFolderNotCreated to Msg::ScratchAreaNotCreated (error icon, the cause and the
    // path) and returns -1: the program cannot work with the folder and closes.
    int PrepareWorkingAreas(const QString& root);

    // Everything of a logout but the tree: the copies written back first
    // (Msg::LogoutWriteBackNotice/Msg::LogoutWriteBackButton with the root; a failure, or no way to write
    // them back, shows Msg::LogoutWriteBackFailed and ends), or the question Msg::LogoutQuestion; a read-only
    // folder's copies erased (Msg::LogoutEraseFailed on failure); the key forgotten. 0 or -1 (also when the
    // user declined).
    int LogoutFolder(const QString& root, const WriteBackFolder& writeBack);

private:
    StoreContext& m_store;
};
