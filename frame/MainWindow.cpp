/*
 * Builds the main window and carries it through its life. The constructor lays out three panes in
 * a splitter, builds the bars, routes the window's own commands into m_router and starts the
 * store. Only if the store starts does it connect the panes and create the command groups that
 * route everything else. Every menu, toolbar or pane request ends in runCommand, which runs the
 * routed handler and then re-evaluates each action's enabled state from a PaneState snapshot.
 * Splitter widths are kept in the store's settings. Closing is refused while busy, asks about
 * decrypted copies still out, stops background work and cleans the working areas.
 */
#include "frame/MainWindow.h"

#include "dialogs/common/AboutDialog.h"
#include "dialogs/confirmation/StillDecryptedDialog.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "frame/BusyInputFilter.h"
#include "frame/HelpOpening.h"
#include "frame/IdleUpdates.h"
#include "frame/ManualLocation.h"
#include "frame/PaneCycling.h"
#include "frame/PaneFocus.h"
#include "frame/commands/CommandRules.h"
#include "frame/commands/CommandTable.h"
#include "frame/panes/ContentsCommands.h"
#include "frame/panes/DecryptedCommands.h"
#include "frame/panes/InsideCommands.h"
#include "frame/panes/ToolCommands.h"
#include "frame/panes/TreeCommands.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/open/CopySnapshots.h"
#include "store/datafiles/DataFolder.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/working/DecryptedCopies.h"
#include "store/working/StoreAreas.h"
#include "util/BusyState.h"
#include "util/EventPump.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/StringTable.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsView.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The single window, set by the constructor and cleared by the destructor, so instance() is null
// before construction and after destruction.
MainWindow* g_frame = nullptr;

// Window size used when the store held no saved settings.
constexpr int DefaultWidth = 775;
constexpr int DefaultHeight = 520;
// Floor for any splitter column; MinimumTree and MinimumDecrypted are the floors for widths
// written back into the settings.
constexpr int MinimumColumn = 10;
constexpr int SplitterBar = 4;
constexpr int MinimumTree = 50;
constexpr int MinimumDecrypted = 32;

} // namespace

MainWindow* MainWindow::instance()
{
    return g_frame;
}

// An empty dataFolder makes the store use DataFolderPath().
MainWindow::MainWindow(const QString& dataFolder, QWidget* parent)
    : QMainWindow(parent), m_store(dataFolder.isEmpty() ? DataFolderPath() : dataFolder,
                                   CryptEngine::instance(), ContainerCrypt::instance())
{
    g_frame = this;
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(LoadText(57344));
    BusyState::instance().reset();
    buildPanes();
    // The toolbar reuses the actions buildMenus puts into m_actions, so the menus must be built
    // first.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    routeWindowCommands();
    // When the store fails to start, construction stops here with m_created false: the panes get
    // no store, no command groups are created, and the destructor saves nothing.
    if (m_store.Start() != 0) {
        return;
    }
    connectPanes();
    // Edited copies are kept as encrypted snapshots in the data folder while they are out.
    m_snapshots = new CopySnapshots(m_store, this);
    m_snapshots->start();
    const SettingsRecord& settings = m_store.settings();
    // The saved size is used only when the settings came from disk.
    resize(m_store.hadSettings() ? settings.windowWidth : DefaultWidth,
           m_store.hadSettings() ? settings.windowHeight : DefaultHeight);
    const int tree = qMax(MinimumColumn, settings.treePaneWidth);
    // Example: a 775-wide window with a 200 tree and a 194 decrypted pane leaves 775 - 200 - 194 =
    // 381 for the contents list.
    const int list = qMax(MinimumColumn, width() - settings.treePaneWidth - decryptedPaneWidth());
    m_splitter->setSizes({tree, list, qMax(MinimumColumn, decryptedPaneWidth())});

    connect(&BusyState::instance(), &BusyState::busyChanged, this, &MainWindow::onBusyChanged);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        // The session is ending: nothing is asked and nothing is written back.
        StopBackgroundWork();
        // false: the areas are cleaned without messages while the session ends.
        closingHousekeeping(false);
        saveOnExit();
    });
    // Installed on the whole application, so it sees the events of every widget; it is handed the
    // toolbar's Stop button.
    m_inputFilter = new BusyInputFilter(this, this);
    m_inputFilter->setStopButton(m_toolbar->widgetForAction(m_actions.value(Command::Stop)));
    qApp->installEventFilter(m_inputFilter);
    // The callback runs idleUpdate; the three item views are handed to it with follow, and
    // schedule asks for a first run.
    m_idle = new IdleUpdates([this] { idleUpdate(); }, this);
    for (QAbstractItemView* pane :
         std::initializer_list<QAbstractItemView*>{m_tree, m_contents, m_decrypted}) {
        m_idle->follow(pane);
    }
    m_idle->schedule();
    // Set last, so resizeEvent and the destructor's save act only on a window whose store started.
    m_created = true;
}

MainWindow::~MainWindow()
{
    // A window whose store never started has nothing to save.
    if (m_created) {
        saveOnExit();
    }
    // Cleared only when it still points at this window.
    if (g_frame == this) {
        g_frame = nullptr;
    }
}

int MainWindow::StartUpWork()
{
    // Scratch areas are emptied at startup, with messages allowed.
    m_store.areas().CleanScratchAreas(true);
    QString list;
    // A folder with snapshots lost its copies with the working folder: they come back at its login.
    if (m_store.copies().ListFoldersWithDecryptedFiles(&list, nullptr, true) != 0) {
        ShowMessage(MsgA(Msg::LeftoverCopiesNotice) + list, MessageStyle::information());
    }
    m_tree->FillFolderTree();
    int count = 0;
    m_store.folders().CountRegisteredFolders(&count);
    if (count == 0) {
        // Nothing registered yet: the guidance of a first registration.
        m_tree->RunGuidance();
    }
    updateCommandStates();
    return 0;
}

// Runs only after the store has started. Each pane gets the store and a shared predicate, so it
// can ask whether a command is routed.
void MainWindow::connectPanes()
{
    m_decrypted->attach(m_store);
    m_contents->attach(m_store);
    m_tree->attach(m_store, m_contents);
    auto available = [this](Command id) { return m_router.isRouted(id); };
    m_decrypted->commandAvailable = available;
    m_contents->commandAvailable = available;
    m_tree->availableCommand = available;
    // Requests from a pane for commands that nobody routed are dropped before they reach
    // runCommand.
    auto run = [this](Command id) {
        if (m_router.isRouted(id)) {
            runCommand(id);
        }
    };
    connect(m_decrypted, &DecryptedFilesView::commandRequested, this, run);
    connect(m_contents, &ContentsView::commandRequested, this, run);
    connect(m_tree, &FolderTreeView::commandRequested, this, run);
    // Queued, so the close happens after the tree's signal handler has returned rather than inside
    // it.
    connect(m_tree, &FolderTreeView::closeRequested, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    connect(m_tree, &FolderTreeView::folderShown, this, [this] {
        updateCommandStates();
        if (m_snapshots) {
            m_snapshots->refreshAreas(); // a login, perhaps with copies restored from their snapshots
        }
    });

    // ContentsCommands is created first because the tree, inside and tool groups take it. All
    // groups are parented to the window; the two whose pointers are not kept live only as its
    // children.
    m_contentsCommands = new ContentsCommands(m_store, m_router, m_tree, m_contents, m_decrypted, this);
    m_decryptedCommands = new DecryptedCommands(m_store, m_router, m_tree, m_contents, m_decrypted, this);
    new TreeCommands(m_store, m_router, m_tree, m_decrypted, m_contentsCommands, this);
    m_insideCommands =
        new InsideCommands(m_store, m_router, m_tree, m_contents, m_contentsCommands, *m_paneFocus, this);
    // Delete acts on the pane that has the focus.
    m_router.route(Command::Delete, [this] {
        if (m_paneFocus->is(m_tree)) {
            return m_router.run(Command::TreeDelete);
        }
        if (m_paneFocus->is(m_contents) && m_router.isRouted(Command::ListDelete)) {
            return m_router.run(Command::ListDelete);
        }
        // With the focus on the decrypted-files list, or on the list when ListDelete is not
        // routed, Delete does nothing and reports failure.
        return Result::Failed;
    });
    new ToolCommands(m_store, m_router, m_tree, m_contents, m_decrypted, m_contentsCommands, this);
}

void MainWindow::buildPanes()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("CUSplitterWnd"));
    m_tree = new FolderTreeView(m_splitter);
    // The list sits in a holder of its own, which also takes the box of an in-place rename.
    auto* contentsHolder = new QWidget(m_splitter);
    contentsHolder->setObjectName(QStringLiteral("contentsHolder"));
    auto* holderLayout = new QVBoxLayout(contentsHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_contents = new ContentsView(contentsHolder);
    holderLayout->addWidget(m_contents);
    m_decrypted = new DecryptedFilesView(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    // These are provisional proportions; the constructor sets the real widths from the settings
    // once the store has started.
    m_splitter->setSizes({100, 200, 100});
    setCentralWidget(m_splitter);
    m_splitter->setHandleWidth(SplitterBar);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        // The widths the user gives the tree and the decrypted-files list are kept; the
        // contents list takes what is left.
        const QList<int> sizes = m_splitter->sizes();
        settings().treePaneWidth = qMax(MinimumTree, sizes.at(0));
        settings().decryptedPaneWidth = qMax(MinimumDecrypted, sizes.at(2));
    });
    // The list, in tree, contents, decrypted order, goes to both InstallPaneCycling and PaneFocus.
    QList<QWidget*> order;
    for (QAbstractScrollArea* pane : panes()) {
        pane->setMinimumWidth(MinimumColumn); // the user may narrow any column almost away
        // These viewport filters feed the wheel redirection in eventFilter.
        pane->viewport()->installEventFilter(this);
        order.append(pane);
    }
    InstallPaneCycling(this, order);
    m_paneFocus = new PaneFocus(order, this);
}

QList<QAbstractScrollArea*> MainWindow::panes() const
{
    return {m_tree, m_contents, m_decrypted};
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Until the constructor has finished, the splitter keeps whatever sizes it has.
    if (!m_created) {
        return;
    }
    // The tree keeps its width, the decrypted copies' list its own; the contents list takes the rest.
    constexpr int Margin = 14;
    constexpr int MinimumContents = 100;
    const SettingsRecord& settings = m_store.settings();
    const int tree = qMax(MinimumColumn, settings.treePaneWidth);
    // Example: at width 800, with tree 150 and decrypted pane 200, the contents list gets 800 -
    // 150 - 200 - 14 = 436; at width 400 it gets max(100, 36) = 100.
    const int contents = qMax(MinimumContents, width() - tree - decryptedPaneWidth() - Margin);
    m_splitter->setSizes({tree, contents, qMax(MinimumColumn, decryptedPaneWidth())});
}

int MainWindow::decryptedPaneWidth() const
{
    // The width the user gave the pane is kept. Until there is one (the settings still hold the
    // first default, far too narrow for its names), the pane takes a quarter of the window.
    const int stored = m_store.settings().decryptedPaneWidth;
    // A stored width equal to SettingsRecord's default counts as never set. For example, if the
    // default is below 200, an 800-wide window gives the pane 200 until the user drags the bar. A
    // user-set width is returned unchanged, however narrow the window.
    return stored == SettingsRecord().decryptedPaneWidth ? qMax(stored, width() / 4) : stored;
}

// A wheel turned over one pane while another has the focus scrolls the pane under the cursor.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* under = QApplication::widgetAt(wheel->globalPosition().toPoint());
        for (QAbstractScrollArea* pane : panes()) {
            // Only a pane other than the one whose viewport got the event is a target, so an event
            // already on the right viewport goes to the default handling. The copy is remapped to
            // the target viewport's coordinates, and the original is consumed.
            if (under && pane->viewport() != watched &&
                (pane->viewport() == under || pane->isAncestorOf(under))) {
                QWheelEvent copy(pane->viewport()->mapFromGlobal(wheel->globalPosition()),
                                 wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                 wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
                QApplication::sendEvent(pane->viewport(), &copy);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

PaneState MainWindow::paneState() const
{
    const BusyState& services = BusyState::instance();
    PaneState state;
    state.busy = services.IsBusy();
    state.abortable = services.isAbortable();
    // The null checks on the command groups cover calls made before connectPanes has created them.
    state.takeOutOnly = m_contentsCommands && m_contentsCommands->takeOutOnly();
    const QWidget* pane = m_paneFocus->pane();
    if (pane == m_tree) {
        state.focus = PaneState::Tree;
    } else if (pane == m_contents) {
        state.focus = PaneState::Contents;
    } else if (pane == m_decrypted) {
        state.focus = PaneState::Decrypted;
    }
    state.contentsSelected = m_contents->selectedRowCount();
    const QModelIndex item = m_tree->itemConcerned();
    state.treeItem = item.isValid();
    state.treeItemIsRoot = item.isValid() && !item.parent().isValid();
    state.rootShown = !m_contents->selectedRootPath().isEmpty();
    // When nothing is shown, both paths can be empty and compare equal, which reports the shown
    // folder as the root.
    state.shownFolderIsRoot = m_contents->shownFolderPath() == m_contents->selectedRootPath();
    state.decryptedRows = m_decrypted->rowCount();
    state.decryptedSelected = m_decrypted->selectedRowCount();
    state.undoAvailable = m_insideCommands && m_insideCommands->undoAvailable();
    return state;
}

void MainWindow::updateCommandStates()
{
    const PaneState state = paneState();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        it.value()->setEnabled(CommandEnabled(it.key(), state));
    }
    const SettingsRecord& values = m_store.settings();
    if (QAction* icon = m_actions.value(Command::IconView)) {
        icon->setChecked(values.contentsView == ContentsViewMode::LargeIcons);
    }
    if (QAction* detail = m_actions.value(Command::DetailView)) {
        detail->setChecked(values.contentsView == ContentsViewMode::Details);
    }
    if (QAction* watch = m_actions.value(Command::ToggleWatch)) {
        // The watch and drag items are checked when their settings are off.
        watch->setChecked(!values.watchOpenedPrograms);
    }
    if (QAction* drag = m_actions.value(Command::ToggleDragEncrypted)) {
        drag->setChecked(!values.dragOutDecrypted);
    }
    // The paste and undo texts need the inside commands, which exist only once the store has
    // started.
    if (!m_insideCommands) {
        return;
    }
    if (QAction* paste = m_actions.value(Command::Paste)) {
        // Files on the system clipboard are encrypted in; the store's own items are pasted.
        const QString text = m_insideCommands->pasteText();
        paste->setText(text.isEmpty() ? WindowText("貼り付け(&P)") : text);
        // An empty paste text disables Paste even when CommandEnabled allowed it.
        if (text.isEmpty()) {
            paste->setEnabled(false);
        }
    }
    if (QAction* undo = m_actions.value(Command::Undo)) {
        const UndoRecord* newest = state.undoAvailable ? m_insideCommands->history().newest() : nullptr;
        // Only the part before a tab becomes the label, which drops any shortcut text.
        undo->setText(UndoHistory::MenuText(newest).section(QLatin1Char('\t'), 0, 0));
        undo->setStatusTip(UndoHistory::StatusPrompt(newest));
    }
}

int MainWindow::runCommand(Command id)
{
    const int result = m_router.run(id);
    updateCommandStates();
    // A command may have made copies in an area that was not there before.
    if (m_snapshots) {
        m_snapshots->refreshAreas();
    }
    return result;
}

// Flips a boolean setting in place; the check mark follows on the next updateCommandStates, which
// runCommand calls.
int MainWindow::toggleSetting(bool* field)
{
    *field = !*field;
    return Result::Ok;
}

// The commands the window carries out itself; the panes and operations route their own.
void MainWindow::routeWindowCommands()
{
    // Exit succeeds only if closeEvent accepted the close.
    m_router.route(Command::Exit, [this] { return close() ? Result::Ok : Result::Failed; });
    m_router.route(Command::Stop, [] {
        BusyState::instance().RequestCancel();
        return Result::Ok;
    });
    // Builds one handler per view mode; each stores its mode in the settings and applies it to the
    // contents list.
    auto viewMode = [this](ContentsViewMode mode) {
        return [this, mode] {
            settings().contentsView = mode;
            m_contents->SetContentsViewMode(mode);
            return Result::Ok;
        };
    };
    m_router.route(Command::IconView, viewMode(ContentsViewMode::LargeIcons));
    m_router.route(Command::ListView, viewMode(ContentsViewMode::List));
    m_router.route(Command::DetailView, viewMode(ContentsViewMode::Details));
    m_router.route(Command::SwitchView, [this] {
        // Switch alternates with large icons: from any other mode, the list view included, it goes
        // to large icons, and from large icons to details.
        settings().contentsView = settings().contentsView != ContentsViewMode::LargeIcons
                                      ? ContentsViewMode::LargeIcons
                                      : ContentsViewMode::Details;
        m_contents->SetContentsViewMode(settings().contentsView);
        return Result::Ok;
    });
    m_router.route(Command::ToggleWatch, [this] { return toggleSetting(&settings().watchOpenedPrograms); });
    m_router.route(Command::ToggleDragEncrypted,
                   [this] { return toggleSetting(&settings().dragOutDecrypted); });
    m_router.route(Command::HomePage, [] { return OpenHomePage(AboutDialog::HomePage); });
    m_router.route(Command::About, [this] {
        AboutDialog about(this);
        about.exec();
        return Result::Ok;
    });
    m_router.route(Command::Help, [] {
        return OpenManual(ManualPath(QCoreApplication::applicationDirPath(), LanguageInUse()));
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // No close while an operation runs; the user is told, and the window stays.
    if (BusyState::instance().IsBusy()) {
        ShowMessage(MsgA(Msg::QuitWhileBusy), MessageStyle::information());
        event->ignore();
        return;
    }
    QString list;
    // Skipped entirely when the store never started.
    if (m_store.isStarted() && m_store.copies().ListFoldersWithDecryptedFiles(&list) != 0) {
        // Decrypted copies are still out: the user decides before anything goes.
        StillDecryptedDialog confirm(this);
        confirm.title = WindowText("終了確認");
        confirm.text = MsgA(Msg::QuitWriteBackNotice);
        confirm.listText = list;
        confirm.buttonText = MsgA(Msg::QuitWriteBackButton);
        if (confirm.exec() != QDialog::Accepted) {
            event->ignore();
            return;
        }
        // Every folder's copies are written back by the decrypted-files operations once they
        // are routed; a failure leaves the choice to the user.
        if (m_decryptedCommands->WriteBackEveryFolder() != Result::Ok &&
            ShowMessage(MsgA(Msg::QuitWriteBackFailedQuestion), MessageStyle::question(MsgButton::No)) !=
                MsgButton::Yes) {
            event->ignore();
            return;
        }
    }
    // The guard makes the stop and cleanup run once, even if another close event arrives.
    if (!m_closing) {
        m_closing = true;
        StopBackgroundWork();
        closingHousekeeping(true);
    }
    event->accept();
}

void MainWindow::StopBackgroundWork()
{
    BusyState& services = BusyState::instance();
    services.RequestShutdown();
    if (m_snapshots) {
        m_snapshots->stop();
    }
    m_contents->StopContentsWatcher();
    m_decrypted->StopDecryptedWatcher();
    if (m_contentsCommands) {
        m_contentsCommands->stop();
    }
    // Pending events are processed before the status timer is stopped, and again after it.
    WaitPumping(20);
    m_statusTimer.stop();
    WaitPumping(20);
    // Waits while a status-timer handler is still inside timerEvent (counted by enterTimerHandler
    // and leaveTimerHandler), giving up after twenty rounds.
    for (int i = 0; i < 20 && services.runningTimerHandlers() > 0; ++i) {
        WaitPumping(50);
    }
    WaitPumping(20);
}

void MainWindow::closingHousekeeping(bool withMessages)
{
    if (!m_store.isStarted()) {
        return;
    }
    // withMessages is false on the session-end path, so no dialogs appear there.
    m_store.areas().CleanScratchAreas(withMessages);
    m_store.areas().CleanTakeOutAreas(withMessages);
}

void MainWindow::saveOnExit()
{
    // The destructor and the session-end path both call this; it returns early once the store
    // reports it has saved.
    if (m_store.isSaved()) {
        return;
    }
    SettingsRecord& settings = m_store.settings();
    settings.windowMaximized = isMaximized();
    // A maximized or hidden window keeps the last normal size it stored.
    if (!isMaximized() && isVisible()) {
        settings.windowWidth = width();
        settings.windowHeight = height();
    }
    const QList<int> sizes = m_splitter->sizes();
    // Three sizes means the three panes were built.
    if (sizes.size() == 3) {
        settings.treePaneWidth = qMax(MinimumTree, sizes.at(0));
        // A pane that still has its automatic share (the user never sized it) is not given a
        // width of its own.
        if (settings.decryptedPaneWidth != SettingsRecord().decryptedPaneWidth) {
            settings.decryptedPaneWidth = qMax(MinimumDecrypted, sizes.at(2));
        }
    }
    m_store.Save();
}
