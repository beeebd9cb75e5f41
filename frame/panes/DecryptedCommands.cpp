/*
 * Routes the decrypted-files list's commands onto the window's router and carries them out with
 * the store's write-back and copy objects. Each write-back or erase acts on the copies selected in
 * the decrypted list, or on every copy of the registered folder selected in the contents list, and
 * then asks the lists to read themselves again. A read-only registered folder never gets a
 * write-back: writeBackOrDiscard sends its copies to DiscardDecryptedFiles instead, and
 * WriteBackEveryFolder makes the same choice for each folder that still has copies.
 */
#include "frame/panes/DecryptedCommands.h"

#include "frame/commands/CommandRouter.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/open/WriteBackCopies.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "views/contents/ContentsView.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QFileInfo>

DecryptedCommands::DecryptedCommands(StoreContext& store, CommandRouter& router, FolderTreeView* tree,
                                     ContentsView* contents, DecryptedFilesView* decrypted, QObject* parent)
    : QObject(parent), m_store(store), m_tree(tree), m_contents(contents), m_decrypted(decrypted)
{
    // Shared by the two entries routed below. A selected read-only folder stops it before the
    // notice; with no folder selected, the check is skipped and the write-back still runs on the
    // selected copies.
    auto writeBackSelected = [this] {
        const QString root = m_contents->selectedRootPath();
        if (!root.isEmpty() && m_store.folders().IsReadOnlyFolder(root, 1)) {
            return Result::Failed;
        }
        // The notice can be turned off through the confirmWriteBack setting; any nonzero answer
        // ends the command with nothing written.
        if (ShowSettingNotice(&m_store.settings().confirmWriteBack, MsgA(Msg::WriteBackSelectedNotice),
                              MsgA(Msg::WriteBackSelectedDontShowAgain)) != 0) {
            return Result::Failed;
        }
        int result = Result::Failed;
        {
            BusyScope busy;
            result = WriteBackCopies(m_store).WriteBackSelected(m_decrypted->selectedCopies());
        }
        // Runs on failure too, so the lists show whatever state the write-back left.
        refreshLists();
        return result;
    };
    router.route(Command::WriteBackSelected, writeBackSelected);
    router.route(Command::CopiesWriteBackSelected, writeBackSelected);
    auto writeBackAll = [this] {
        const QString root = m_contents->selectedRootPath();
        // Unlike the selected variant, writing back all copies needs a folder: with none selected,
        // nothing is done.
        if (root.isEmpty()) {
            return Result::Failed;
        }
        int result = Result::Failed;
        {
            BusyScope busy;
            result = writeBackOrDiscard(root, false);
        }
        refreshLists();
        return result;
    };
    router.route(Command::WriteBackAll, writeBackAll);
    router.route(Command::CopiesWriteBackAll, writeBackAll);
    router.route(Command::EraseSelected, [this] {
        const int result = WriteBackCopies(m_store).EraseSelected(m_decrypted->selectedCopies());
        m_decrypted->RequestDecryptedRefresh();
        return result;
    });
    router.route(Command::CopiesGoToLocation, [this] {
        const QStringList copies = m_decrypted->selectedCopies();
        if (copies.size() != 1) {
            return Result::Failed;
        }
        QString proposal;
        // An empty container path means the proposal gives the path instead; the no-location
        // marker means neither can be used. Example: a container at /store/docs/a.dat selects the
        // tree folder /store/docs.
        const QString container = m_store.copyPaths().ContainerPathOf(copies.first(), true, &proposal);
        if (MetadataLocation::IsNoLocation(container)) {
            return Result::Failed;
        }
        const QString folder = QFileInfo(container.isEmpty() ? proposal : container).path();
        return m_tree->SelectFolder(folder) ? Result::Ok : Result::Failed;
    });
}

void DecryptedCommands::refreshLists()
{
    m_decrypted->RequestDecryptedRefresh();
    m_contents->RequestContentsRefresh();
}

int DecryptedCommands::writeBackOrDiscard(const QString& root, bool silent)
{
    return m_store.folders().IsReadOnlyFolder(root, 0)
               ? m_store.copies().DiscardDecryptedFiles(root, DecryptedCopies::AnnounceLoss)
               : WriteBackCopies(m_store).WriteBackAll(root, silent);
}

int DecryptedCommands::WriteBackEveryFolder()
{
    QString list;
    QStringList roots;
    // No folder with copies means nothing to do, which counts as success.
    if (m_store.copies().ListFoldersWithDecryptedFiles(&list, &roots) == 0) {
        return Result::Ok;
    }
    int result = Result::Ok;
    BusyScope busy;
    // A failing folder does not stop the loop, and the result is Failed if any folder failed; the
    // lists are not refreshed here.
    for (const QString& root : std::as_const(roots)) {
        if (writeBackOrDiscard(root, true) != 0) {
            result = Result::Failed;
        }
    }
    return result;
}
