/*
 * Runs the settings dialog on copies of the store's records and applies what OK returns. Only
 * after OK are the settings record and the working-folder choice compared with the store's. Each
 * one that changed is copied into the store, saved, and flagged in the outcome. A failed save
 * makes the result Result::Failed but keeps the changes in memory.
 */
#include "dialogs/settings/SettingsSheet.h"

#include "dialogs/settings/SettingsDialog.h"
#include "engine/ContainerCrypt.h"
#include "store/StoreContext.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "util/ResultCodes.h"

int RunSettingsSheet(QWidget* parent, StoreContext& store, int* firstPage, SettingsSheetOutcome* outcome)
{
    SettingsSheetOutcome ignored;
    // When the caller passes null, a local outcome takes the writes. It is reset first, so every
    // flag starts false, even when the sheet is cancelled.
    SettingsSheetOutcome& changes = outcome ? *outcome : ignored;
    changes = SettingsSheetOutcome();
    WorkingFolderChoiceFile& common = store.workingFolderChoice();
    SettingsDialog sheet(store.folders(), parent);
    sheet.values.settings = store.settings();
    sheet.values.workingFolder = {common.chosenFlag, common.folder};
    sheet.firstPage = firstPage ? *firstPage : SettingsDialog::DisplayPage;
    if (sheet.exec() != QDialog::Accepted) {
        return Result::Cancelled;
    }
    changes.accepted = true;
    if (firstPage) {
        *firstPage = sheet.firstPage;
    }
    int result = Result::Ok;
    SettingsRecord& settings = store.settings();
    if (!(sheet.values.settings == settings)) {
        // Worked out before the assignment below, which would make the two values equal.
        changes.extensionsChanged = sheet.values.settings.showAllExtensions != settings.showAllExtensions;
        settings = sheet.values.settings;
        // The same save as at exit, Msg::SettingsNotSaved included; the record keeps the changes for that
        // save.
        if (SaveSettingsAtExit(settings, store.dataFolder()) != 0) {
            result = Result::Failed;
        }
    }
    const WorkingFolderChoice& chosen = sheet.values.workingFolder;
    if (chosen.chosenFlag != common.chosenFlag || chosen.folder != common.folder) {
        changes.workingFolderChanged = true;
        common.chosenFlag = chosen.chosenFlag;
        common.folder = chosen.folder;
        // Called after `common` is updated and before its save is tried, so a failed save does not
        // hold the engine back.
        store.crypt().setWorkingFolder(store.workingFolder());
        if (common.save() != 0) {
            result = Result::Failed;
        }
    }
    return result;
}
