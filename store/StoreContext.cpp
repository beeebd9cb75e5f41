/*
 * Builds the store's process-wide parts in a fixed order and saves the settings and the
 * working-folder choice once at the end. Start starts the engine and the catalogues and reads the
 * settings. It then loads the registered-folder table and the working-folder choice before it
 * builds the areas, copies, metadata, checks, copy paths and guard, each of which takes references
 * to parts made before it. Several parts get a lambda that calls workingFolder() at each use
 * instead of a fixed path. The catalogue exists from construction, but the other owned parts stay
 * null until Start builds them, so their accessors need a started object.
 */
#include "store/StoreContext.h"

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "store/checks/ContainerChecks.h"
#include "store/checks/DecryptedCopyGuard.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "store/metadata/FolderMetadata.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/EarlierWorkingFolder.h"
#include "store/working/StoreAreas.h"
#include "store/working/WorkingCopyPaths.h"
#include "store/working/WorkingFolderLocation.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

StoreContext::StoreContext(const QString& dataFolder, CryptEngine& engine, ContainerCrypt& crypt)
    : m_dataFolder(dataFolder), m_engine(engine), m_crypt(crypt),
      m_catalogue(std::make_unique<MessageCatalogue>(engine))
{
}

StoreContext::~StoreContext() = default;

int StoreContext::Start()
{
    if (StartEngine(m_engine, *m_catalogue) != 0) {
        return Result::Failed;
    }
    // Taken before LoadSettingsAtStartup, so it tells whether the file was on disk before this
    // start; SettingsFileExists gives 0 when the file exists.
    m_hadSettings = SettingsFileExists(m_dataFolder) == 0;
    if (LoadSettingsAtStartup(m_settings, m_dataFolder) != 0) {
        return Result::Failed;
    }
    // The lambda captures this, so every part that holds it must not outlive this object, and each
    // call reads the choice as it stands then.
    auto working = [this] { return workingFolder(); };
    m_workingFolderChoice =
        std::make_unique<WorkingFolderChoiceFile>(m_engine, m_dataFolder, DefaultWorkingFolder());
    m_folders = std::make_unique<RegisteredFolderTable>(m_engine, m_dataFolder, working);
    if (m_folders->LoadRegisteredFolders() != 0 || m_workingFolderChoice->load() != 0) {
        return Result::Failed;
    }
    // Only when the loaded flag is the text "0" is the folder replaced by what
    // WorkingFolderForThisRun gives for it; any other flag keeps the loaded folder.
    if (m_workingFolderChoice->chosenFlag == QLatin1String("0")) {
        m_workingFolderChoice->folder = WorkingFolderForThisRun(m_workingFolderChoice->folder);
    }
    // This comes after the choice is settled, so the crypt object gets the final folder.
    m_crypt.setWorkingFolder(workingFolder());
    m_areas = std::make_unique<StoreAreas>(*m_folders, working);
    m_copies = std::make_unique<DecryptedCopies>(*m_folders, working);
    m_copies->setDataFolder(m_dataFolder);
    m_metadata = std::make_unique<FolderMetadata>(*m_folders, working, m_crypt);
    m_checks = std::make_unique<ContainerChecks>(m_crypt);
    m_copyPaths = std::make_unique<WorkingCopyPaths>(*m_folders, *m_metadata, *m_checks, working);
    m_copyGuard = std::make_unique<DecryptedCopyGuard>(*m_folders, *m_metadata, *m_checks, *m_copyPaths);
    // Runs only after every part exists, and m_started is set last, so a failed Start leaves Save
    // doing nothing.
    m_areas->CleanTakeOutAreas(true);
    m_started = true;
    return Result::Ok;
}

QString StoreContext::workingFolder() const
{
    // Falls back to the default while the choice file is still null, before Start has built it, or
    // when its folder is empty.
    if (m_workingFolderChoice && !m_workingFolderChoice->folder.isEmpty()) {
        return m_workingFolderChoice->folder;
    }
    return DefaultWorkingFolder();
}

void StoreContext::Save()
{
    if (!m_started || m_saved) {
        return;
    }
    // The flag is set before anything is written, so a second call does nothing even after a
    // failed save. The result of saving the settings is not checked, and the choice file is
    // written only when it was loaded.
    m_saved = true;
    SaveSettingsAtExit(m_settings, m_dataFolder);
    if (m_workingFolderChoice->isLoaded() && m_workingFolderChoice->save() != 0) {
        ShowMessage(MsgA(Msg::WorkingFolderChoiceNotSaved), MessageStyle::error());
    }
}
