/*
 * Creates new entries inside a folder of a registered folder. NewFolder makes a subdirectory under
 * the name NewFolderName gives and refreshes the folder's metadata. NewFile writes the plain file
 * under its unique display name into a subfolder of its own in the folder's scratch area. It then
 * encrypts that file into the folder under a generated container name, marks the container
 * read-only and refreshes the metadata. Once the scratch subfolder exists, it is wiped on every
 * return.
 */
#include "operations/inside/NewEntries.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "operations/common/StoreEntries.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/StoreAreas.h"
#include "util/ErrorText.h"
#include "util/FileChanges.h"
#include "util/LanguageText.h"
#include "util/MessageText.h"
#include "util/NamingRules.h"
#include "util/ResultCodes.h"
#include "util/WipeDelete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

int NewEntries::NewFolder(const QString& folder, QString* created)
{
    if (m_store.folders().IsReadOnlyFolder(folder, 1)) {
        return Result::Failed;
    }
    const QString path = folder + QLatin1Char('/') + NewFolderName(folder);
    // mkdir is given only the last component, relative to folder, and fails when an entry of that
    // name already exists.
    if (!QDir(folder).mkdir(QFileInfo(path).fileName())) {
        ShowError(MsgA(Msg::NewFolderNotCreated) + QStringLiteral("\n\n") + ErrnoText(errno) +
                  QStringLiteral("\n") + path);
        return Result::Failed;
    }
    m_store.metadata().SyncFolderMetadata(folder, m_store.folders().FindRegisteredRoot(folder, 0));
    *created = path;
    return Result::Ok;
}

int NewEntries::NewFile(const QString& folder, const QString& base, const QString& extension,
                        const NewFileContent& content, QString* container)
{
    if (m_store.folders().IsReadOnlyFolder(folder, 1)) {
        return Result::Failed;
    }
    const QString root = m_store.folders().FindRegisteredRoot(folder, 0);
    QString name;
    QString fresh;
    // Both names are settled before anything is written: name is what the user sees (base plus
    // extension, numbered when taken), and fresh is the container's file name on disk.
    if (m_store.metadata().MakeUniqueDisplayName(folder, base, extension, root, &name) != 0 ||
        ContainerName(folder, &fresh) != 0) {
        return Result::Failed;
    }
    QString scratch;
    if (m_store.areas().ScratchAreaOf(folder, &scratch) != 0) {
        return Result::Failed;
    }
    // A folder of its own, so that the plain file can take the name it is to show.
    const QString place = scratch + QStringLiteral("/N") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    if (!QDir().mkpath(place)) {
        ShowError(MsgA(Msg::NewFileFolderNotCreated) + ErrnoText(errno) + Tr("\n\n", "　\n\n") + place);
        return Result::Failed;
    }
    // Its destructor runs on every return below, so the plain file and its folder are wiped
    // whether encryption succeeds or fails.
    struct Wipe
    {
        QString path;
        ~Wipe() { WipeDelete(path, true); }
    } wipe{place};

    const QString plain = place + QLatin1Char('/') + name;
    QFile file(plain);
    bool written = false;
    Msg failure = Msg::NewFileNotCreated;
    switch (content.kind) {
    case NewFileContent::Empty:
        written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        break;
    case NewFileContent::TemplateFile:
        failure = Msg::NewFileTemplateNotCopied;
        written = QFile::copy(content.templateFile, plain);
        if (!written) {
            file.setFileName(content.templateFile);
            // QFile::copy is static and leaves file's error untouched; opening the template on
            // file lets errorString name the cause when the template itself cannot be read.
            file.open(QIODevice::ReadOnly); // for the reason below
        }
        break;
    case NewFileContent::Bytes:
        failure = Msg::NewFileNotWritten;
        written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                  file.write(content.bytes) == content.bytes.size() && file.flush();
        break;
    }
    if (!written) {
        ShowError(MsgA(failure) + file.errorString() + QStringLiteral("\n") + plain);
        return Result::Failed;
    }
    // Closed before encryption so the whole content is on disk and no handle is held.
    file.close();
    const QString target = folder + QLatin1Char('/') + fresh;
    if (m_store.crypt().EncryptIntoFolder(plain, target, root) != 0) {
        return Result::Failed;
    }
    SetAttributeBits(target, FileAttribute::ReadOnly, false);
    m_store.metadata().SyncFolderMetadata(folder, root);
    *container = target;
    return Result::Ok;
}
