/*
 * Connects the contents list's commands to the operations that carry them out: opening,
 * decrypt-only, taking out, encrypting files in and navigating. The constructor hooks callbacks
 * and signals on the contents view and the tree, then registers handlers with the CommandRouter.
 * Most handlers collect the selected paths and run an operation inside a BusyScope. The take-out,
 * encrypt and watched-program paths then ask the decrypted list and the contents list to refresh,
 * and ask the tree to rebuild when folders changed. The m_takeOutOnly flag, set by
 * checkTakeOutOnly, goes into every OpenFiles built here and is read live by the view. A drag-out
 * keeps an OpenFiles and a TakeOut pair alive between the view's prepare and finish callbacks.
 */
#include "frame/panes/ContentsCommands.h"

#include "dialogs/confirmation/WaitWindow.h"
#include "frame/commands/CommandRouter.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/common/StoreEntries.h"
#include "operations/encrypt/DroppedFiles.h"
#include "operations/encrypt/EncryptFilesIn.h"
#include "operations/encrypt/EncryptPlainFiles.h"
#include "operations/open/WriteBackCopies.h"
#include "operations/tools/FolderProblems.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

ContentsCommands::ContentsCommands(StoreContext& store, CommandRouter& router, FolderTreeView* tree,
                                   ContentsView* contents, DecryptedFilesView* decrypted, QWidget* window)
    : QObject(window), m_store(store), m_router(router), m_tree(tree), m_contents(contents),
      m_decrypted(decrypted), m_window(window)
{
    // When a watched program ends, its copy is written back and both lists refresh; the tree is
    // left alone.
    m_monitor.programEnded = [this](const QString& copy) {
        const int result = WriteBackCopies(m_store).OnWatchedProgramEnded(copy);
        refreshAfter(false);
        return result;
    };
    // The view asks through this lambda each time, so it always sees the current flag.
    m_contents->takeOutOnly = [this] { return m_takeOutOnly; };
    // Shared by drops on both panes: DropEncryptMove moves, and any other command copies. The
    // result of encryptInto is discarded.
    const auto encryptDropped = [this](Command command, const QString& destination,
                                       const QStringList& paths) {
        encryptInto(command == Command::DropEncryptMove ? EncryptFilesIn::Move : EncryptFilesIn::Copy,
                    destination, paths);
    };
    connect(m_contents, &ContentsView::filesDropped, this, encryptDropped);
    connect(m_tree, &FolderTreeView::filesDropped, this, encryptDropped);
    connect(m_contents, &ContentsView::openFolderRequested, this,
            [this](const QString& path) { m_tree->SelectFolder(path); });
    connect(m_contents, &ContentsView::subfoldersChanged, m_tree, &FolderTreeView::RebuildFolderItems);
    // The routes come after the hooks; connectDragOut runs inside routeTakeOut.
    routeOpen();
    routeTakeOut();
    routeEncrypt();
    routeNavigation();
}

ContentsCommands::~ContentsCommands() = default;

void ContentsCommands::stop()
{
    m_monitor.stop();
}

void ContentsCommands::checkTakeOutOnly(const QString& folder, bool withMessages)
{
    FolderProblemReport report;
    // Only the duplicates field of the report is used; it switches the take-out-only state on or
    // off.
    ScanFolderForProblems(m_store, folder, false, withMessages, &report);
    m_takeOutOnly = report.duplicates;
}

void ContentsCommands::refreshAfter(bool foldersRemoved)
{
    // Both lists always refresh; the tree is rebuilt only when originals were removed.
    m_decrypted->RequestDecryptedRefresh();
    m_contents->RequestContentsRefresh();
    if (foldersRemoved) {
        m_tree->RebuildFolderItems();
    }
}

QStringList ContentsCommands::selectedContents(bool filesOnly) const
{
    QStringList paths;
    const ContentsModel* model = m_contents->contentsModel();
    // Rows are taken in selection order; with `filesOnly`, folder rows are skipped without a
    // message.
    for (int row : m_contents->selectedRowsInOrder()) {
        if (filesOnly && model->isFolderRow(row)) {
            continue;
        }
        const QString path = model->text(row, ContentsModel::FullPath);
        if (!ExistsAsEntry(path)) {
            // Listed, but not to be reached by its name: its bytes are no valid text (or it went).
            ShowMessage(model->text(row, ContentsModel::Name) +
                            WindowText("\n\nこの項目の名前は文字として読めないか、項目がなくなったため、"
                                       "操作できません。ファイルマネージャーで名前を変更してください。"),
                        MessageStyle::warning());
            // One unreachable row aborts the whole selection after a single warning; callers treat
            // the empty list as failure.
            return {};
        }
        paths.append(path);
    }
    return paths;
}

OpenFiles ContentsCommands::openFiles()
{
    OpenFiles open(m_store);
    open.takeOutOnly = m_takeOutOnly;
    // The image viewer is expected beside the program's own executable.
    open.imageViewer = QCoreApplication::applicationDirPath() + QStringLiteral("/kurabox");
    open.programStarted = [this](const QString& copy, qint64 pid, const QString& program) {
        // Registering the launched program with the monitor is what lets programEnded fire later
        // for this copy.
        m_monitor.RegisterLaunchedProgram(copy, pid, program);
    };
    open.copiesChanged = [this] { m_decrypted->RequestDecryptedRefresh(); };
    return open;
}

int ContentsCommands::openSelection(const QString& program)
{
    const QStringList files = selectedContents(true);
    if (files.isEmpty()) {
        return Result::Failed;
    }
    // The scope's destructor ends the busy state at whichever return is taken.
    BusyScope busy;
    OpenFiles open = openFiles();
    // The open notice is shown only for the default program.
    if (program.isEmpty()) {
        open.ShowOpenNotice();
    }
    for (const QString& file : files) {
        OpenFiles::Request request;
        request.path = file;
        request.program = program;
        // A chosen program goes on with the next file after a failure; the default stops.
        if (open.OpenEncryptedFile(request) != 0 && program.isEmpty()) {
            return Result::Failed;
        }
    }
    return Result::Ok;
}

void ContentsCommands::routeOpen()
{
    m_router.route(Command::ListOpen, [this] { return openSelection(QString()); });
    m_router.route(Command::Open, [this] { return openSelection(QString()); });
    // Each of the OpenWithCount commands maps to the program at the same index. value(i) yields an
    // empty string past the end of the list, which opens with the default program.
    for (int i = 0; i < OpenWithCount; ++i) {
        m_router.route(OpenWithCommand(i),
                       [this, i] { return openSelection(m_contents->openWithPrograms().value(i)); });
    }
    auto decryptOnly = [this] {
        BusyScope busy;
        // Unlike open, decrypt-only passes folder rows as well.
        return openFiles().DecryptSelection(selectedContents(false), true, true, true, false);
    };
    m_router.route(Command::ListDecryptOnly, decryptOnly);
    m_router.route(Command::DecryptOnly, decryptOnly);
}

int ContentsCommands::takeOut(TakeOut::Type type)
{
    const QStringList items = selectedContents(false);
    if (items.isEmpty()) {
        return Result::Failed;
    }
    int result = Result::Failed;
    bool removed = false;
    {
        BusyScope busy;
        OpenFiles open = openFiles();
        TakeOut operation(m_store, open);
        operation.writeBack = [this](const QStringList& copies) {
            return WriteBackCopies(m_store).WriteBackSelected(copies);
        };
        result = operation.Run(type, items);
        // removedOriginals is read while the operation still exists; it decides whether the tree
        // is rebuilt.
        removed = operation.removedOriginals();
    }
    refreshAfter(removed);
    return result;
}

void ContentsCommands::connectDragOut()
{
    m_contents->prepareDragOut = [this](const QStringList& items) {
        // Both objects live in members because the drag outlasts this callback; finishDragOut
        // resets them, TakeOut first.
        m_dragOpen = std::make_unique<OpenFiles>(openFiles());
        m_dragTakeOut = std::make_unique<TakeOut>(m_store, *m_dragOpen);
        m_dragTakeOut->writeBack = [this](const QStringList& copies) {
            return WriteBackCopies(m_store).WriteBackSelected(copies);
        };
        BusyScope busy;
        WaitWindow wait(m_window); // shows itself only when the copies take a while
        QStringList copies;
        // On failure the view gets no copies, and any message waits in m_dragError until the
        // finish callback.
        if (m_dragTakeOut->PrepareDragOut(items, &copies, &m_dragError) != 0) {
            return QStringList();
        }
        return copies;
    };
    m_contents->finishDragOut = [this](const QStringList& items, const QStringList& copies, bool prepared) {
        // A drag that was never prepared skips both steps. An empty copy list abandons the
        // prepared drag; otherwise the drag is completed.
        if (prepared && m_dragTakeOut) {
            BusyScope busy;
            if (copies.isEmpty()) {
                m_dragTakeOut->AbandonDragOut();
            } else {
                m_dragTakeOut->FinishDragOut(items, copies);
            }
        }
        // This is read before the reset below, which would otherwise lose it.
        const bool removed = m_dragTakeOut && m_dragTakeOut->removedOriginals();
        m_dragTakeOut.reset();
        m_dragOpen.reset();
        // The message is shown after the cleanup and then cleared, so the next drag starts without
        // a stale error.
        if (!m_dragError.isEmpty()) {
            ShowMessage(m_dragError, MessageStyle::warning());
            m_dragError.clear();
        }
        refreshAfter(removed);
    };
}

void ContentsCommands::routeTakeOut()
{
    connectDragOut();
    // Each menu command and its list-menu twin run the same take-out type.
    const struct
    {
        Command menu;
        Command list;
        TakeOut::Type type;
    } routes[] = {
        {Command::TakeOut, Command::ListTakeOut, TakeOut::Decrypted},
        {Command::Mail, Command::ListMail, TakeOut::DecryptedForMail},
        {Command::TakeOutEncrypted, Command::ListTakeOutEncrypted, TakeOut::Encrypted},
        {Command::TakeOutNewPassword, Command::ListTakeOutNewPassword, TakeOut::NewPassword},
        {Command::MailNewPassword, Command::ListMailNewPassword, TakeOut::NewPasswordForMail},
    };
    for (const auto& route : routes) {
        // `type` is captured by value, so each handler keeps its own row's type.
        m_router.route(route.menu, [this, type = route.type] { return takeOut(type); });
        m_router.route(route.list, [this, type = route.type] { return takeOut(type); });
    }
    m_router.route(Command::ListTakeOutAsIs, [this] { return takeOut(TakeOut::Unchanged); });
    // In the take-out-only state: hand the entries out, then look again whether it still holds.
    m_router.route(Command::ListTakeOutAsIsOnly, [this] {
        const int result = takeOut(TakeOut::Unchanged);
        // After handing the entries out, the shown folder is checked again without messages and
        // shown anew, so the view picks up a changed state.
        const QString shown = m_contents->shownFolderPath();
        if (!shown.isEmpty()) {
            checkTakeOutOnly(shown, false);
            m_contents->ShowFolder(shown, m_contents->selectedRootPath());
        }
        return result;
    });
}

int ContentsCommands::encryptInto(EncryptFilesIn::Mode mode, const QString& destination,
                                  const QStringList& paths)
{
    EncryptFilesIn encryptIn(m_store);
    int result = Result::Failed;
    {
        BusyScope busy(true);
        result = encryptIn.Run(mode, destination, paths);
    }
    // The tree is rebuilt only when the operation reports changed folders. The contents refresh
    // and the signal happen whatever the result.
    if (encryptIn.foldersChanged()) {
        m_tree->RebuildFolderItems();
    }
    m_contents->RequestContentsRefresh();
    emit filesEncryptedIn();
    return result;
}

int ContentsCommands::PasteSystemFiles(const QString& destination)
{
    // An empty or read-only destination fails before the clipboard is read.
    if (destination.isEmpty() || m_store.folders().IsReadOnlyFolder(destination, 1)) {
        return Result::Failed;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    DroppedFiles files;
    // Missing or unreadable clipboard data gets an error message and Failed.
    if (!data || !ReadDroppedFiles(*data, &files)) {
        ShowMessage(MsgA(Msg::ClipboardFileListUnreadable), MessageStyle::error());
        return Result::Failed;
    }
    const int result =
        encryptInto(files.cut ? EncryptFilesIn::Move : EncryptFilesIn::Copy, destination, files.paths);
    if (files.cut) {
        // The clipboard is cleared after any cut paste, whatever `result` is.
        clipboard->clear(); // the files have moved: a second paste has nothing to bring
    }
    return result;
}

void ContentsCommands::routeEncrypt()
{
    m_router.route(Command::ListEncrypt, [this] {
        int result = Result::Failed;
        {
            BusyScope busy(true);
            // The selected entries, folders included, are encrypted in place in the shown folder;
            // the contents list refreshes after the busy state ends.
            result = EncryptPlainFiles(m_store, m_contents->shownFolderPath(), selectedContents(false));
        }
        m_contents->RequestContentsRefresh();
        emit filesEncryptedIn();
        return result;
    });
}

void ContentsCommands::routeNavigation()
{
    m_router.route(Command::Refresh, [this] {
        const QString shown = m_contents->shownFolderPath();
        // Without a shown folder there is nothing to refresh; otherwise FillContents's result is
        // returned.
        return shown.isEmpty() ? Result::Failed : m_contents->FillContents(shown);
    });
    m_router.route(Command::UpFolder, [this] {
        const QString shown = m_contents->shownFolderPath();
        // This stops at the registered folder; otherwise it selects the parent, for example
        // "/a/b/c" → "/a/b".
        if (shown.isEmpty() || shown == m_contents->selectedRootPath()) {
            return Result::Failed;
        }
        return m_tree->SelectFolder(QFileInfo(shown).path()) ? Result::Ok : Result::Failed;
    });
    m_router.route(Command::SelectAll, [this] {
        m_contents->selectAll();
        return Result::Ok;
    });
    m_router.route(Command::ListOpenFolder, [this] {
        // Folders only; files are opened by the open command.
        const ContentsModel* model = m_contents->contentsModel();
        // Only the first folder row in selection order is opened; with no folder row, the command
        // fails.
        for (int row : m_contents->selectedRowsInOrder()) {
            if (model->isFolderRow(row)) {
                return m_tree->SelectFolder(model->text(row, ContentsModel::FullPath)) ? Result::Ok
                                                                                       : Result::Failed;
            }
        }
        return Result::Failed;
    });
}
