/*
 * Checks a folder inside a registered folder for plain files and duplicate names using one
 * metadata scan. Each problem found becomes a text built from its count and list. That text is
 * either shown as a warning or, when collect is set, appended to report->text. Any problem, a
 * missing root or a failed scan gives -1.
 */
#include "operations/tools/FolderProblems.h"

#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

int ScanFolderForProblems(StoreContext& store, const QString& folder, bool takeOutWording, bool collect,
                          FolderProblemReport* report)
{
    *report = FolderProblemReport();
    const QString root = store.folders().FindRegisteredRoot(folder, 0);
    FolderMetadata::PlainScan scan;
    if (root.isEmpty() || store.metadata().ScanPlainAndDuplicates(folder, true, root, &scan) != 0) {
        return Result::Failed;
    }
    int result = Result::Ok;
    // Every call marks the result as failed, whether the text is shown or collected.
    auto report_ = [&](const QString& text) {
        if (collect) {
            report->text += text;
        } else {
            ShowMessage(text, MessageStyle::warning());
        }
        result = Result::Failed;
    };
    if (scan.plainCount > 0) {
        report_(MsgA(takeOutWording ? Msg::TakeOutPlainFilesRefused : Msg::FolderHoldsPlainFiles) +
                QString::number(scan.plainCount) + MsgA(Msg::FolderProblemsListGap) + scan.plainList);
    }
    if (scan.duplicateCount > 0) {
        // Set even when the text is shown rather than collected.
        report->duplicates = true;
        report_(MsgA(takeOutWording ? Msg::TakeOutSameNamesRefused : Msg::FolderHoldsSameNames) +
                QString::number(scan.duplicateCount) + MsgA(Msg::FolderProblemsListEnd) + scan.duplicateList);
    }
    return result;
}
