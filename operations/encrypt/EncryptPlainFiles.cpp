/*
 * Encrypts plain files that already lie in a registered folder. After confirmation, every file's
 * name is checked against the folder's metadata before any of them is touched. Each file is then
 * moved into the folder's working-copy area and brought back through EncryptFilesIn in Move mode,
 * one Run per file. A failure or a stop moves the current file back and ends the operation, while
 * files already converted stay encrypted.
 */
#include "operations/encrypt/EncryptPlainFiles.h"

#include "operations/encrypt/EncryptFilesIn.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/FileChanges.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QFileInfo>

int EncryptPlainFiles(StoreContext& store, const QString& folder, const QStringList& files)
{
    RegisteredFolderTable& table = store.folders();
    if (table.IsReadOnlyFolder(folder, 1)) {
        return Result::Failed;
    }
    if (ShowMessage(MsgA(Msg::EncryptPlainQuestion), MessageStyle::question()) != MsgButton::Yes) {
        return Result::Failed;
    }
    const QString root = table.FindRegisteredRoot(folder, 0);
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        int inUse = 0;
        // A nonzero result refuses the whole operation. inUse of 1 marks a file whose shown name
        // is already taken, which gets its own warning.
        if (store.metadata().IsNameInUse(folder, name, 1, root, &inUse) != 0) {
            if (inUse == 1) {
                ShowMessage(MsgA(Msg::EncryptPlainEncryptedOfSameName) + QStringLiteral("' ") + name,
                            MessageStyle::warning());
            }
            return Result::Failed;
        }
    }
    const QString aside = store.copyPaths().WorkingCopyPathOf(folder);
    QString error;
    // An empty working-copy path also fails, with the same message.
    if (aside.isEmpty() || (!QFileInfo(aside).isDir() && CreateDirectoryTree(aside, &error, 0700) != 0)) {
        ShowMessage(MsgA(Msg::EncryptPlainFolderNotCreated) + error + QStringLiteral("\n\n") + aside,
                    MessageStyle::error());
        return Result::Failed;
    }
    EncryptFilesIn encryptIn(store);
    for (const QString& file : files) {
        // The moved file keeps its name, so the container shows the original name.
        const QString moved = aside + QLatin1Char('/') + QFileInfo(file).fileName();
        if (MovePath(file, moved, &error) != 0) {
            ShowMessage(MsgA(Msg::EncryptPlainNotMoved) + file, MessageStyle::error());
            return Result::Failed;
        }
        // A stop counts as failure here, because Run returns 0 for it.
        if (encryptIn.Run(EncryptFilesIn::Move, folder, {moved}) != 0 || encryptIn.stopped()) {
            // Run may already have deleted the moved copy after writing its container. Only a copy
            // still present goes back.
            if (QFileInfo::exists(moved)) {
                MovePath(moved, file);
            }
            return Result::Failed;
        }
    }
    ShowMessage(MsgA(Msg::EncryptPlainDone), MessageStyle::information());
    return Result::Ok;
}
