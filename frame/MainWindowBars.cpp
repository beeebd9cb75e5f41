// The window's menus, toolbar and status bar, and the status text that follows the busy state.

#include "dialogs/common/AboutDialog.h"
#include "dialogs/confirmation/StillDecryptedDialog.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "frame/BusyAnimation.h"
#include "frame/IdleUpdates.h"
#include "frame/MainWindow.h"
#include "frame/ToolbarIcons.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeView.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/working/DecryptedCopies.h"
#include "util/BusyState.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/StringTable.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsView.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>

namespace {

// Text id that idleUpdate compares with the current status text.
constexpr unsigned IdleText = 57345;
// Period of the busy-animation timer, in milliseconds.
constexpr int StatusTimerMs = 100;

} // namespace

// Menus are created in TopLevelMenus order, so CommandEntry::menu is an index into m_menus; every
// menu re-evaluates the enable states as it opens.
void MainWindow::buildMenus()
{
    const QList<QString> titles = TopLevelMenus();
    for (const QString& title : titles) {
        QMenu* menu = menuBar()->addMenu(title);
        // The open menu is read by its title, as its entry in the bar is.
        menu->setAccessibleName(QString(title).remove(QLatin1Char('&')));
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::updateCommandStates);
        m_menus.append(menu);
    }
    for (const CommandEntry& entry : MenuCommands()) {
        QMenu* menu = m_menus.at(entry.menu);
        if (entry.id == Command::None) {
            menu->addSeparator();
            continue;
        }
        // The label comes from the translated text, and the shortcut from entry.text after its
        // tab, so the keys do not change with the language.
        const QString text = CommandMenuText(entry).section(QLatin1Char('\t'), 0, 0);
        const QString shortcut = entry.text.section(QLatin1Char('\t'), 1); // the same in every language
        QAction* action = menu->addAction(text);
        action->setData(CommandData(entry.id));
        if (!shortcut.isEmpty()) {
            action->setShortcut(QKeySequence(shortcut));
        }
        action->setCheckable(entry.checkable);
        connect(action, &QAction::triggered, this, [this, id = entry.id] { runCommand(id); });
        // A second entry with the same id would replace the first in m_actions.
        m_actions.insert(entry.id, action);
    }
}

void MainWindow::buildToolbar()
{
    m_toolbar = addToolBar(WindowText("ツールバー"));
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    // The button that shows the buttons a narrow window has no room for.
    if (auto* more = m_toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(WindowText("その他のボタン"));
        more->setToolTip(more->accessibleName());
    }
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Command id : ToolbarCommands()) {
        if (id == Command::None) {
            m_toolbar->addSeparator();
            continue;
        }
        // Toolbar buttons share the menu's QAction, so enabling and checking apply to both.
        QAction* action = m_actions.value(id);
        if (!action) {
            // Commands without a menu item live on the toolbar alone.
            action = new QAction(ToolbarTip(id), this);
            action->setData(CommandData(id));
            connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
            m_actions.insert(id, action);
        }
        action->setToolTip(ToolbarTip(id));
        action->setIcon(ToolbarIcon(id));
        m_toolbar->addAction(action);
        // The buttons show only their pictures; a screen reader reads the command instead.
        m_toolbar->widgetForAction(action)->setAccessibleName(ToolbarTip(id));
    }
}

void MainWindow::buildStatusBar()
{
    // Pane 0 takes the texts, 1 is a spacer, 2 holds the busy animation, 3 a spacer.
    const QStringList widths = {QString(), QStringLiteral("　　　"), QStringLiteral("　　 "),
                                QString(13, QChar(0x3000))};
    for (int i = 0; i < widths.size(); ++i) {
        auto* pane = new QLabel(this);
        pane->setObjectName(QStringLiteral("statusPane%1").arg(i));
        if (i == 0) {
            statusBar()->addWidget(pane, 1);
        } else {
            // Minimum widths are measured from runs of wide spaces in the current font.
            pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(widths.at(i)));
            statusBar()->addPermanentWidget(pane);
        }
        m_panes.append(pane);
    }
    m_panes.at(2)->setPixmap(BusyAnimation::frame(0));
}

QLabel* MainWindow::statusPane(int index) const
{
    return m_panes.value(index);
}

void MainWindow::onBusyChanged(bool busy)
{
    for (QMenu* menu : m_menus) {
        menu->menuAction()->setEnabled(!busy);
    }
    // Busy starts the animation at frame 2; frame 0 is the at-rest picture.
    m_frame = busy ? 2 : 0;
    m_panes.at(2)->setPixmap(BusyAnimation::frame(m_frame));
    // The timer animates the busy state; at rest nothing runs on a timer.
    if (busy && !BusyState::instance().ShutdownRequested()) {
        m_statusTimer.start(StatusTimerMs, this);
    } else if (!busy) {
        m_statusTimer.stop();
        m_panes.at(0)->clear();
        if (m_idle) {
            m_idle->schedule();
        }
    }
    updateCommandStates();
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_statusTimer.timerId()) {
        QMainWindow::timerEvent(event);
        return;
    }
    BusyState& services = BusyState::instance();
    // The enter/leave pair lets StopBackgroundWork wait until no tick is running.
    services.enterTimerHandler();
    busyTick();
    services.leaveTimerHandler();
}

void MainWindow::busyTick()
{
    BusyState& services = BusyState::instance();
    QLabel* text = m_panes.at(0);
    if (!services.IsBusy()) {
        return;
    }
    // While a dialog or popup is open, the pane shows the rest frame and the text is cleared.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_panes.at(2)->setPixmap(BusyAnimation::frame(0));
        text->clear();
        return;
    }
    // Frames cycle from 1 to FrameCount-1 and skip 0; with FrameCount 8, the sequence runs 2, 3,
    // …, 7, 1, 2.
    m_frame = m_frame >= BusyAnimation::FrameCount - 1 ? 1 : m_frame + 1;
    m_panes.at(2)->setPixmap(BusyAnimation::frame(m_frame));
    text->setText(services.busyText().isEmpty() ? MsgA(Msg::Working) : services.busyText());
}

void MainWindow::idleUpdate()
{
    if (BusyState::instance().IsBusy()) {
        return; // the end of the busy state asks again
    }
    QLabel* text = m_panes.at(0);
    const QString current = text->text();
    // The text is replaced only when it is the idle text, empty, or the last text idleUpdate
    // wrote, so a message put there by other code stays.
    if (current == LoadText(IdleText) || current.isEmpty() || current == m_lastIdleText) {
        const QString idle = m_contents->ContentsStatusText();
        if (idle != current) {
            text->setText(idle);
        }
        m_lastIdleText = idle;
    }
    updateCommandStates();
}
