#pragma once

#include <QList>
#include <QString>

class ProgressObserver;
class StoreContext;

// 新しい暗号形式に変換: a logged-in registered folder turned to the strong container format.
// First the folder itself (its record: the password is checked through Argon2id from then on and
// new files are written in the strong format with the folder's salt), then every "001" container
// of it and of the folders below it, each converted in place by the engine (written beside the
// old one, read back whole, renamed over it). The stop button stops before the next file; a
// crash at any moment leaves every file whole in one format or the other; running the command
// again goes on with what is left. Files of another password, unreadable files and links are left
// as they are and counted in the closing message.
class FolderConversion
{
public:
    explicit FolderConversion(StoreContext& store) : m_store(store) {}

    // Shown progress: the bytes of the containers converted of those to convert.
    void setProgressObserver(ProgressObserver* observer) { m_progress = observer; }

    // Asks first; 0 when every container is in the strong format, -1 when refused (not logged in,
    // read-only) or a file failed (its message shown), -9 when the user said no or stopped.
    int Run(const QString& root);

    int converted() const { return m_converted; }
    int skipped() const { return m_skipped; }

private:
    struct Pending
    {
        QString path;
        QString folder;
        qint64 size = 0;
    };
    // The "001" containers of the folder and below, with the folders they lie in.
    int collect(const QString& root, QList<Pending>* pending);

    StoreContext& m_store;
    ProgressObserver* m_progress = nullptr;
    int m_converted = 0;
    int m_skipped = 0;
};
