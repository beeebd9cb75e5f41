/*
 * Asks the user first, then, in the busy state, scans the folder tree for plain and same-name
 * files and, unless the folder is on an optical disc, checks that its files can be opened; the
 * nothing-found message comes only when both pass.
 */
#include "operations/tools/PlainFileCheck.h"

#include "engine/CryptEngine.h"
#include "operations/tools/FolderProblems.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/checks/FolderAccessCheck.h"
#include "util/BusyState.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>

int CheckFolderForPlainFiles(StoreContext& store, const QString& root, bool* duplicates)
{
    *duplicates = false;
    // A folder with no key slot is not logged in, so this fails without any message.
    if (root.isEmpty() || !store.engine().IsKeySlotSet(root)) {
        return Result::Failed;
    }
    if (ShowMessage(MsgA(Msg::PlainCheckQuestion) + QDir::toNativeSeparators(root),
                    MessageStyle::question()) != MsgButton::Yes) {
        return Result::Cancelled;
    }
    BusyState& services = BusyState::instance();
    BusyScope busy;
    services.SetBusyText(MsgA(Msg::PlainCheckSearching));
    FolderProblemReport report;
    // The false arguments pick the check's wording and show findings as warnings; duplicates is
    // copied before the result check so the caller learns it even on failure.
    const int scanned = ScanFolderForProblems(store, root, false, false, &report);
    *duplicates = report.duplicates;
    if (scanned != Result::Ok) {
        services.ClearBusyText();
        return Result::Failed;
    }
    // An optical disc cannot hold files another program keeps to itself.
    int driveType = DriveUnknown;
    // When the drive type cannot be read, the access check still runs.
    if (DriveType(root, &driveType) != Result::Ok || driveType != DriveOptical) {
        services.SetBusyText(MsgA(Msg::PlainCheckAccess));
        QString refusal;
        if (CheckFolderAccess(root, 1, &refusal) != Result::Ok) {
            services.ClearBusyText();
            return Result::Failed;
        }
    }
    services.ClearBusyText();
    ShowMessage(MsgA(Msg::PlainCheckNoneFound), MessageStyle::information());
    return Result::Ok;
}
