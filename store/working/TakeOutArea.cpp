/*
 * Switches a store folder's take-out area between a real folder, used while a take-out runs, and
 * an empty placeholder file between take-outs. Each direction first wipes whatever is of the wrong
 * kind at that name, or any symbolic link, then pumps events for a short wait. It creates the
 * right kind only if it is still absent after the wait. On failure, the cause text and the native
 * path are either shown or handed back to the caller.
 */
#include "store/working/TakeOutArea.h"

#include "store/working/AreaFolders.h"
#include "store/working/WorkingAreaNames.h"
#include "util/ErrorText.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {
// Milliseconds of event pumping after a possible wipe, before the name is checked again.
constexpr int SettleMs = 100;

} // namespace

int PrepareTakeOutArea(TakeOutAreaKind kind, const QString& storeFolder, bool show, QString* errorText)
{
    const QString area = storeFolder + QLatin1Char('/') + WorkingArea::TakeOut;
    const bool isLink = QFileInfo(area).isSymLink();
    QString error;
    int rc = 0;
    if (!QDir::isAbsolutePath(storeFolder)) {
        // The no-location marker or nothing at all: no place to make the area in.
        error = SystemErrorText(ENOENT);
        rc = -1;
    } else if (kind == TakeOutAreaKind::Open) {
        if (isLink || FileExists(area) == 0) {
            rc = WipeArea(area, true, &error);
        }
        // Runs whether or not a wipe happened, ahead of the existence check that decides whether
        // to create the folder.
        WaitPumping(SettleMs);
        if (rc == 0 && DirectoryExists(area) != 0) {
            rc = CreatePrivateFolderTree(area, &error);
        }
    } else {
        if (isLink || DirectoryExists(area) == 0) {
            rc = WipeArea(area, true, &error);
        }
        WaitPumping(SettleMs);
        if (rc == 0 && FileExists(area) != 0) {
            rc = CreateEmptyFile(area, &error);
        }
    }
    if (rc == 0) {
        return 0;
    }
    // The message depends only on the direction; the cause comes from the failing wipe or create
    // step.
    const Msg message =
        kind == TakeOutAreaKind::Open ? Msg::TakeOutScratchNotCreated : Msg::TakeOutScratchNotCleaned;
    const QString text = MsgA(message) + error + QLatin1Char('\n') + QDir::toNativeSeparators(area);
    // With show set, the text goes to a message box and errorText is left alone. With show off and
    // a null errorText, the text is dropped.
    if (show) {
        ShowMessage(text, MessageStyle::error());
    } else if (errorText) {
        *errorText = text;
    }
    return Result::Failed;
}
