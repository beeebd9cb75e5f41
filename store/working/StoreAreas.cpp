/*
 * Finds and cleans the store folders that registered folders keep inside the working folder. Each
 * method asks the injected callback for the current working folder at the time of the call. It
 * then walks the registered-folder table and builds each store path as working folder + '/' + the
 * slot's store name. IsStoreFolderIn decides which of those store paths count. The scratch area
 * can be found from a path inside a registered root or inside its store folder, and cleaning wipes
 * the take-out and scratch areas of every store folder. Failures become error messages built from
 * a message text and the native path.
 */
#include "store/working/StoreAreas.h"

#include "store/datafiles/RegisteredFolderTable.h"
#include "store/working/AreaFolders.h"
#include "store/working/WorkingAreaNames.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QString shown(const QString& path)
{
    // Converts slashes to the platform's separators so that paths in messages read natively.
    return QDir::toNativeSeparators(path);
}

int fail(Msg message, const QString& path)
{
    // The path follows the message text directly, and callers return the Result::Failed value as
    // their own result.
    ShowMessage(MsgA(message) + shown(path), MessageStyle::error());
    return Result::Failed;
}

} // namespace

StoreAreas::StoreAreas(const RegisteredFolderTable& table, std::function<QString()> workingFolder)
    : m_table(table), m_workingFolder(std::move(workingFolder))
{
}

QStringList StoreAreas::storeFolders() const
{
    // A missing callback gives an empty working folder, so every store path then starts with '/'
    // and is left to IsStoreFolderIn.
    const QString working = m_workingFolder ? m_workingFolder() : QString();
    QStringList folders;
    // Visits every slot index below MaxFolders, including unused slots. An empty rootPath marks a
    // free slot and is skipped, so the result keeps slot order with the gaps removed.
    for (int i = 0; i < RegisteredFolderTable::MaxFolders; ++i) {
        const RegisteredFolderTable::Slot& slot = m_table.slot(i);
        const QString store = working + QLatin1Char('/') + slot.storeName;
        if (!slot.rootPath.isEmpty() && IsStoreFolderIn(working, store)) {
            folders.append(store);
        }
    }
    return folders;
}

int StoreAreas::ScratchAreaOf(const QString& path, QString* folder) const
{
    const QString working = m_workingFolder ? m_workingFolder() : QString();
    const QString marker = MsgB(FixedText::NoLocationMarker);
    // First treats the path as lying inside a registered root. The FixedText::NoLocationMarker
    // text means no root owns it.
    QString store = m_table.StoreFolderOf(path, 0);
    if (store == marker) {
        // Not in a registered folder: perhaps in the store folder of one.
        const QString root = m_table.RootOfStorePath(path, 0);
        if (root == marker) {
            return fail(Msg::NoRegisteredFolderForPath, path);
        }
        // Maps the store path back to its root and asks that root for its store folder, so both
        // routes end on the same store path.
        store = m_table.StoreFolderOf(root, 0);
    }
    if (!IsStoreFolderIn(working, store)) {
        return fail(Msg::NoStoreFolderForPath, path);
    }
    *folder = store + QLatin1Char('/') + WorkingArea::Scratch;
    // The folder is written only on success, so the caller's string is untouched after a failure.
    return 0;
}

int StoreAreas::RemoveStoreFolder(const QString& root) const
{
    const QString store = m_table.StoreFolderOf(root, 0);
    // Having nothing to remove counts as success: a store folder that is not in the working folder
    // gives 0 and no message.
    if (!IsStoreFolderIn(m_workingFolder ? m_workingFolder() : QString(), store)) {
        return 0;
    }
    return WipeArea(store, true);
}

int StoreAreas::CleanTakeOutAreas(bool report) const
{
    QStringList failed;
    for (const QString& store : storeFolders()) {
        const QString area = store + QLatin1Char('/') + WorkingArea::TakeOut;
        // The empty file that stands in for the area between take-outs stays.
        if ((QFileInfo(area).isSymLink() || DirectoryExists(area) == 0) && WipeArea(area, true) != 0) {
            failed.append(shown(area));
        }
    }
    // Failures are collected and shown together in one message, separated by blank lines, instead
    // of one box per folder.
    if (failed.isEmpty()) {
        return 0;
    }
    if (report) {
        ShowMessage(MsgA(Msg::ScratchAreaNotDeleted) + failed.join(QStringLiteral("\n\n")),
                    MessageStyle::error());
    }
    return Result::Failed;
}

int StoreAreas::CleanScratchAreas(bool report) const
{
    // Keeps going after a failure so that every store folder gets its attempt, and rc stays -1
    // once any wipe fails.
    int rc = 0;
    for (const QString& store : storeFolders()) {
        const QString area = store + QLatin1Char('/') + WorkingArea::Scratch;
        if (WipeArea(area, true) != 0) {
            rc = -1;
            if (report) {
                fail(Msg::ScratchFolderNotDeleted, area);
            }
        }
    }
    return rc;
}

int StoreAreas::CleanTemporaryAreas(bool report) const
{
    // Both cleanings always run, because each result is stored before the two are combined.
    const int takeOut = CleanTakeOutAreas(report);
    const int scratch = CleanScratchAreas(report);
    return takeOut == 0 && scratch == 0 ? 0 : -1;
}
