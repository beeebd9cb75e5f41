/*
 * Builds the real main window against an empty temporary home and checks it through its public
 * accessors, its actions and Qt events. Covered: first-start defaults and saving on close; greyed
 * menus, close refusal and the Stop command while the shared `BusyState` is busy; dropped input
 * while busy; and Escape. Also covered: enable rules under real focus, accessible names, the
 * English translation, access keys, F6 pane cycling, splitter widths across a restart, folder
 * drops on the tree, and whether every menu and toolbar command is routed. `BusyState` is a
 * process-wide instance, so tests that set it must leave it idle and not abortable for the next
 * test.
 */
#include "frame/MainWindow.h"

#include "app/WindowLanguage.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeModel.h"
#include "frame/tree/FolderTreeView.h"
#include "gui/AccessibleControls.h"
#include "gui/MenuAccessKeys.h"
#include "platform/SingleInstance.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "support/FileModes.h"
#include "support/FixedLanguage.h"
#include "support/RecordingMessageService.h"
#include "support/RecordingPromptService.h"
#include "util/BusyState.h"
#include "util/MessageText.h"
#include "views/contents/ContentsView.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A user with an empty home: no settings, no data files.
class MainWindowTest : public ::testing::Test
{
protected:
    // The XDG variables are set before any window is built, so every path resolved through them
    // lands under the temporary home and disappears with it.
    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
    }
    // The settings file and the common data file are written here, inside the redirected config
    // home.
    QString dataFolder() const { return m_home.filePath(QStringLiteral("config/kurasoft/KBXcl1")); }

    QTemporaryDir m_home;
    // Collects the messages the window raises, so tests can compare their texts and icons.
    RecordingMessageService m_messages;
};

} // namespace

TEST_F(MainWindowTest, FirstStartBuildsTheWindowAndSavesOnClose)
{
    {
        // The inner scope destroys the window before the settings file is read back below.
        MainWindow frame(dataFolder());
        // If creation fails, the recorded messages are printed joined by '|' to show why.
        ASSERT_TRUE(frame.isCreated()) << m_messages.texts().join('|').toStdString();
        EXPECT_EQ(frame.StartUpWork(), 0);
        // With no settings file, the first start uses this default size.
        EXPECT_EQ(frame.size(), QSize(775, 520));
        ASSERT_EQ(frame.topMenus().size(), 6);
        EXPECT_EQ(frame.topMenus().first()->title(), QStringLiteral("ファイル(&F)"));
        EXPECT_EQ(frame.action(Command::Paste)->text(), QStringLiteral("貼り付け(&P)"));
        EXPECT_EQ(frame.action(Command::Paste)->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        EXPECT_EQ(frame.action(Command::TestTool), nullptr); // removed from the menu
        const QToolBar* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
        ASSERT_NE(toolbar, nullptr);
        // `QToolBar::actions()` counts every QAction on the bar, separators included.
        EXPECT_EQ(toolbar->actions().size(), 10);
        EXPECT_EQ(frame.statusPane(0)->text(), QString());
        // The settings file exists as soon as the window is built, not only after it closes.
        EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/KBXcl.ini")));
        frame.close();
    }
    // Closing saved the settings and the common data.
    QFile ini(dataFolder() + QStringLiteral("/KBXcl.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Skips the first two bytes of the file and reads the rest as UTF-16 text.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(ini.readAll().constData() + 2));
    EXPECT_TRUE(text.contains(QStringLiteral("SizeMfWidth=775")));
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/kbxcl_common2.dat")));
    // `shown()` being empty means no message box appeared during start or close.
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join('|').toStdString();
}

TEST_F(MainWindowTest, BusyGreysMenusAndRefusesToClose)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    // Begins are counted: two begins and one end leave the state busy, which shows that nesting
    // holds.
    BusyState& services = BusyState::instance();
    services.BeginBusy();
    services.BeginBusy();
    services.EndBusy();
    // The menu titles grey at once, without `updateCommandStates`; the individual actions below
    // need that call first.
    for (QMenu* menu : frame.topMenus()) {
        EXPECT_FALSE(menu->menuAction()->isEnabled());
    }
    frame.updateCommandStates();
    EXPECT_FALSE(frame.action(Command::Register)->isEnabled());
    EXPECT_TRUE(frame.action(Command::Exit)->isEnabled());

    // The refused close raises exactly one information message.
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(m_messages.texts(), QStringList{MsgA(182)});
    EXPECT_EQ(m_messages.shown().first().style.icon, MsgIcon::Information);

    // The stop button works only while an abortable operation runs.
    EXPECT_FALSE(frame.action(Command::Stop)->isEnabled());
    services.SetAbortable(true);
    frame.updateCommandStates();
    ASSERT_TRUE(frame.action(Command::Stop)->isEnabled());
    // Triggering the enabled Stop action only records a cancel request on the shared state.
    frame.action(Command::Stop)->trigger();
    EXPECT_TRUE(services.CancelRequested());
    // Resets the flag, because the instance outlives this test.
    services.SetAbortable(false);

    // Balances the second `BeginBusy`; the menus come back without an explicit update.
    services.EndBusy();
    for (QMenu* menu : frame.topMenus()) {
        EXPECT_TRUE(menu->menuAction()->isEnabled());
    }
    frame.updateCommandStates();
    EXPECT_TRUE(frame.action(Command::Register)->isEnabled());
    EXPECT_TRUE(frame.close());
}

// Checks the single-instance lock kept under a private runtime directory.
TEST(SingleInstanceTest, SecondCopyIsRefusedWhileTheFirstRuns)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The runtime directory gets owner-only permissions (0700).
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto first = std::make_unique<SingleInstance>(QStringLiteral("KuraboxTest"));
    {
        // With umask 0 during `acquire`, the 0600 mode below must come from the code itself, not
        // from an inherited umask.
        const ScopedUmask umask(0);
        ASSERT_TRUE(first->acquire());
    }
    EXPECT_EQ(OctalMode(first->lockPath()), "0600"); // it names this process and its host
    SingleInstance second(QStringLiteral("KuraboxTest"));
    // While `first` holds the lock, a second object with the same name cannot take it.
    EXPECT_FALSE(second.acquire());
    // Destroying `first` releases the lock, so `third` succeeds.
    first.reset();
    SingleInstance third(QStringLiteral("KuraboxTest"));
    EXPECT_TRUE(third.acquire());
}

TEST_F(MainWindowTest, InputToTheWindowIsDroppedWhileBusyButTheStopButtonWorks)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    frame.show();
    // Parented to the status bar, the field belongs to the window and is deleted with it.
    auto* field = new QLineEdit(frame.statusBar()); // any input widget of the window
    BusyState& services = BusyState::instance();
    QWidget* stop =
        frame.findChild<QToolBar*>(QStringLiteral("toolbar"))->widgetForAction(frame.action(Command::Stop));
    ASSERT_NE(stop, nullptr);

    auto type = [field](char c) {
        // The key code is derived from the letter: 'x' gives `Qt::Key_A` + 23, which is
        // `Qt::Key_X`.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QLatin1Char(c)));
        QApplication::sendEvent(field, &press);
    };
    auto click = [](QWidget* w) {
        // Presses and releases at the widget's centre, sent directly without an event loop.
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    };
    {
        // The scope marks the state busy and abortable until it ends.
        BusyScope busy(true);
        frame.updateCommandStates();
        // A key typed while busy leaves the field empty, yet the click on Stop still reaches its
        // button.
        type('x');
        EXPECT_EQ(field->text(), QString());
        click(stop);
        EXPECT_TRUE(services.CancelRequested());
    }
    // After the scope, the same kind of key press is accepted again.
    type('y');
    EXPECT_EQ(field->text(), QStringLiteral("y"));
}

TEST_F(MainWindowTest, EscapeStopsOnlyAnOperationThatMayBeStopped)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    frame.show();
    // The first pass is not abortable, the second is, each with its own scope; the cancel request
    // must match the flag.
    for (const bool abortable : {false, true}) {
        SCOPED_TRACE(abortable ? "abortable" : "not abortable");
        BusyScope busy(abortable);
        frame.updateCommandStates();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape goes to the contents pane, not to the window itself.
        QApplication::sendEvent(frame.contents(), &escape);
        EXPECT_EQ(BusyState::instance().CancelRequested(), abortable);
    }
}

TEST_F(MainWindowTest, EnableRulesFollowTheFocusAndTheTreeItem)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    frame.show();
    // The window must be active for the `setFocus` calls below to take effect.
    QApplication::setActiveWindow(&frame);
    FolderTreeModel* model = frame.tree()->folderModel();
    // The root and its child exist only in the tree model, with no registered folder on disk.
    const QModelIndex root = model->addRoot(QStringLiteral("secret"), QStringLiteral("/data/secret"));
    const QModelIndex child = model->addChild(root, QStringLiteral("photos"));

    struct Case
    {
        QWidget* focus;
        QModelIndex item;
        Command command;
        bool enabled;
    };
    const Case cases[] = {
        {frame.tree(), root, Command::Unregister, true},
        {frame.tree(), root, Command::Delete, false},
        {frame.tree(), child, Command::Unregister, false},
        {frame.tree(), child, Command::Delete, true},
        {frame.tree(), child, Command::Open, false},
        {frame.contents(), root, Command::Unregister, false},
        {frame.contents(), root, Command::Open, false}, // nothing selected in the list
        {frame.decryptedFiles(), root, Command::Properties, false},
    };
    for (const Case& c : cases) {
        // The row's position in the array names it in the trace, since a case has no name field.
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        frame.tree()->setCurrentIndex(c.item);
        c.focus->setFocus();
        // Delivers the focus change before `hasFocus` is checked and before the rules read it.
        QApplication::processEvents();
        ASSERT_TRUE(c.focus->hasFocus());
        // The rules read the focused pane and the tree's current item at this moment.
        frame.updateCommandStates();
        EXPECT_EQ(frame.action(c.command)->isEnabled(), c.enabled)
            << c.focus->objectName().toStdString() << " " << int(c.command);
    }
}

TEST_F(MainWindowTest, ScreenReaderNamesEveryControl)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    frame.show();
    // `UnnamedControls` lists the controls without a name, so an empty list is the passing result.
    EXPECT_EQ(UnnamedControls(&frame), QStringList());
    // Through the accessibility tree, hidden parts included, nothing is read out in English.
    EXPECT_EQ(AccessibilityTreeProblems(&frame), QStringList());

    const struct
    {
        QWidget* pane;
        QString name;
    } panes[] = {
        {frame.tree(), QStringLiteral("暗号フォルダー")},
        {frame.contents(), QStringLiteral("ファイル／フォルダー 一覧")},
        {frame.decryptedFiles(), QStringLiteral("復号中ファイル")},
    };
    for (const auto& row : panes) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(AccessibleName(row.pane), row.name);
    }
    const QToolBar* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
    // `ToolbarCommands()` includes `Command::None` entries, which are skipped. Each real button's
    // accessible name must equal its tooltip text.
    for (const Command id : ToolbarCommands()) {
        if (id != Command::None) {
            SCOPED_TRACE(int(id));
            EXPECT_EQ(AccessibleName(toolbar->widgetForAction(frame.action(id))), ToolbarTip(id));
        }
    }
}

// Under English the menu bar, every menu item, the toolbar and its tips read English; the
// shortcuts stay as they are.
TEST_F(MainWindowTest, MenusAndToolbarReadEnglishUnderEnglish)
{
    // The fixed language applies for this scope; the test owns the installed translator and
    // removes and deletes it at the end.
    const FixedLanguage english(TextLanguage::English);
    QTranslator* translator = InstallWindowEnglish(*qApp);
    ASSERT_NE(translator, nullptr);
    {
        MainWindow frame(dataFolder());
        ASSERT_TRUE(frame.isCreated());
        // The ranges cover CJK punctuation with kana, the CJK unified ideographs, and half- and
        // full-width forms.
        const QRegularExpression japanese(
            QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        QStringList found;
        // Collects every hit instead of failing at the first, so one run lists all the
        // untranslated text.
        const auto check = [&](const QString& text, const QString& where) {
            if (text.contains(japanese)) {
                found << where + QStringLiteral(": ") + text;
            }
        };
        for (QMenu* menu : frame.topMenus()) {
            check(menu->title(), QStringLiteral("menu"));
            check(menu->accessibleName(), QStringLiteral("menu name"));
            for (QAction* action : menu->actions()) {
                check(action->text(), menu->title());
            }
        }
        const QToolBar* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
        ASSERT_NE(toolbar, nullptr);
        check(toolbar->windowTitle(), QStringLiteral("toolbar"));
        for (QAction* action : toolbar->actions()) {
            check(action->toolTip(), QStringLiteral("tip"));
            check(AccessibleName(toolbar->widgetForAction(action)), QStringLiteral("button name"));
        }
        // The panes as a screen reader reads them, and the lists' column titles.
        for (QWidget* pane : {static_cast<QWidget*>(frame.tree()), static_cast<QWidget*>(frame.contents()),
                              static_cast<QWidget*>(frame.decryptedFiles())}) {
            check(AccessibleName(pane), QStringLiteral("pane"));
            check(pane->accessibleDescription(), QStringLiteral("pane description"));
        }
        for (const QTreeView* list :
             {static_cast<QTreeView*>(frame.contents()), static_cast<QTreeView*>(frame.decryptedFiles())}) {
            for (int column = 0; column < list->model()->columnCount(); ++column) {
                if (!list->isColumnHidden(column)) { // the hidden ones hold the lists' own keys
                    check(list->model()->headerData(column, Qt::Horizontal).toString(),
                          QStringLiteral("column"));
                }
            }
        }
        EXPECT_EQ(found, QStringList());
        EXPECT_EQ(AccessibleName(frame.contents()), QStringLiteral("Files and folders"));
        EXPECT_EQ(frame.topMenus().first()->title(), QStringLiteral("&File"));
        EXPECT_EQ(frame.action(Command::Paste)->text(), QStringLiteral("&Paste"));
        // Translation changes the texts but not the key sequences.
        EXPECT_EQ(frame.action(Command::Paste)->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
        EXPECT_EQ(frame.action(Command::Undo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
        frame.close();
    }
    // The translator is removed from the application before it is deleted.
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

// In both languages every entry of the menu bar and of each of its menus has an access key, and
// no menu gives one key to two entries.
TEST_F(MainWindowTest, EveryMenuEntryHasAnAccessKeyOfItsOwn)
{
    const struct
    {
        const char* name;
        TextLanguage language;
    } languages[] = {{"Japanese", TextLanguage::Japanese}, {"English", TextLanguage::English}};
    for (const auto& row : languages) {
        SCOPED_TRACE(row.name);
        const FixedLanguage language(row.language);
        // Holds a translator only for English; for Japanese the pointer stays null.
        std::unique_ptr<QTranslator> translator(
            row.language == TextLanguage::English ? InstallWindowEnglish(*qApp) : nullptr);
        // Checks that installing the English translator succeeded, and that none is used for
        // Japanese.
        ASSERT_EQ(translator != nullptr, row.language == TextLanguage::English);
        MainWindow frame(dataFolder());
        ASSERT_TRUE(frame.isCreated());
        // The bar's entries, then each menu below its title.
        EXPECT_EQ(AccessKeyProblems(frame.menuBar()->actions(), QStringLiteral("menu bar"), true),
                  QStringList());
        frame.close();
        // Removed from the application before the `unique_ptr` deletes it at the end of the
        // iteration.
        if (translator) {
            QCoreApplication::removeTranslator(translator.get());
        }
    }
}

TEST_F(MainWindowTest, TabAndF6MoveThroughThePanes)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    const QList<QWidget*> panes = {frame.tree(), frame.contents(), frame.decryptedFiles()};
    // The tab chain must visit the tree, then the contents, then the decrypted files.
    const QList<QWidget*> chain = TabChain(&frame);
    EXPECT_LT(chain.indexOf(panes.at(0)), chain.indexOf(panes.at(1)));
    EXPECT_LT(chain.indexOf(panes.at(1)), chain.indexOf(panes.at(2)));

    frame.tree()->setFocus();
    const struct
    {
        const char* key;
        QKeyCombination press;
        QWidget* focus;
    } steps[] = {
        {"F6 to the contents", Qt::Key_F6, panes.at(1)},
        {"F6 to the decrypted files", Qt::Key_F6, panes.at(2)},
        {"F6 wraps to the tree", Qt::Key_F6, panes.at(0)},
        {"Shift+F6 wraps back", Qt::SHIFT | Qt::Key_F6, panes.at(2)},
        {"Shift+F6 to the contents", Qt::SHIFT | Qt::Key_F6, panes.at(1)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        // Each key goes to whatever has the focus now, so every step starts where the previous one
        // left off.
        QTest::keyClick(QApplication::focusWidget(), step.press.key(), step.press.keyboardModifiers());
        EXPECT_EQ(QApplication::focusWidget(), step.focus);
    }
}

// The widths the user gives the tree and the decrypted-files list survive a restart; a
// decrypted-files column narrowed to almost nothing keeps 32 pixels.
TEST_F(MainWindowTest, SplitterWidthsSurviveARestart)
{
    {
        MainWindow frame(dataFolder());
        ASSERT_TRUE(frame.isCreated());
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        auto* splitter = frame.findChild<QSplitter*>(QStringLiteral("CUSplitterWnd"));
        ASSERT_NE(splitter, nullptr);
        // The splitter's handle width is 4.
        EXPECT_EQ(splitter->handleWidth(), 4);
        const QList<int> before = splitter->sizes();
        const int total = before.at(0) + before.at(1) + before.at(2);
        // The tree gets 180 and the decrypted pane 10, while the contents take the rest, so the
        // total stays unchanged. For example, a total of 760 gives 180, 570 and 10.
        splitter->setSizes({180, total - 190, 10});
        // `setSizes` does not emit `splitterMoved`, so the signal is emitted by hand to make the
        // window react as it would to a drag.
        emit splitter->splitterMoved(180, 1);
        frame.close();
    }
    MainWindow again(dataFolder());
    ASSERT_TRUE(again.isCreated());
    EXPECT_EQ(again.settings().treePaneWidth, 180);
    // The 10 pixels set above come back as 32.
    EXPECT_EQ(again.settings().decryptedPaneWidth, 32);
}

// Until the user sizes it, the decrypted copies' pane takes a quarter of a wide window rather
// than the narrow first default, and closing the window does not turn that share into a choice.
TEST_F(MainWindowTest, DecryptedPaneTakesAShareUntilTheUserSizesIt)
{
    {
        MainWindow frame(dataFolder());
        ASSERT_TRUE(frame.isCreated());
        // A 1270-pixel window makes a quarter 317 pixels; with a 20-pixel allowance, the pane must
        // be at least 297 wide.
        frame.resize(1270, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        auto* splitter = frame.findChild<QSplitter*>(QStringLiteral("CUSplitterWnd"));
        ASSERT_NE(splitter, nullptr);
        EXPECT_GE(splitter->sizes().at(2), 1270 / 4 - 20);
        frame.close();
    }
    MainWindow again(dataFolder());
    ASSERT_TRUE(again.isCreated());
    // After the close, the stored width is still the `SettingsRecord` default, not the share that
    // was shown.
    EXPECT_EQ(again.settings().decryptedPaneWidth, SettingsRecord().decryptedPaneWidth);
}

// Drops from outside onto the tree: a single folder on empty space is offered for registration
// and registered; several items there, or a file, are refused with their message.
TEST_F(MainWindowTest, FolderDroppedOnEmptyTreeSpaceIsRegistered)
{
    RecordingPromptService prompts;
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    FolderTreeView* tree = frame.tree();
    QList<Command> offered;
    // Replaces the drop menu: it records the commands offered and picks the first; `value(0)`
    // gives a default `Command` when none is offered.
    tree->chooseDropCommand = [&](const QPoint&, const QList<Command>& commands) {
        offered = commands;
        return commands.value(0);
    };
    const QString folder = m_home.filePath(QStringLiteral("新しい金庫"));
    const QString file = m_home.filePath(QStringLiteral("a.txt"));
    QDir().mkpath(folder);
    QFile(file).open(QIODevice::WriteOnly);
    // A point 5 pixels above the bottom of the viewport, below the empty tree's rows.
    const QPoint empty(10, tree->viewport()->height() - 5);
    auto drop = [&](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        data.setUrls(urls);
        // The drag-enter event comes first so the view accepts the drop that follows.
        QDragEnterEvent enter(empty, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDropEvent dropped(QPointF(empty), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &dropped);
    };

    // Three items and a single file are each refused with their own message, and neither reaches
    // the chooser.
    drop({folder, file, file});
    EXPECT_EQ(m_messages.texts(), QStringList{MsgA(220)});
    m_messages.clear();
    drop({file});
    EXPECT_EQ(m_messages.texts(), QStringList{MsgA(221)});
    m_messages.clear();
    EXPECT_TRUE(offered.isEmpty());

    // Scripts the answer to the new-password prompt that registration raises.
    prompts.scriptNewPasswords({{QStringLiteral("Pass-word1"), QString()}});
    drop({folder});
    EXPECT_EQ(offered, QList<Command>{Command::TreeRegisterDropped});
    // Gives the registration time to run before the store is queried.
    QTest::qWait(50);
    int count = 0;
    frame.store().folders().CountRegisteredFolders(&count);
    EXPECT_EQ(count, 1) << m_messages.texts().join('|').toStdString();
    EXPECT_EQ(frame.store().folders().FindRegisteredRoot(folder, 0), folder);
}

// Every command of the menus and the toolbar reaches an operation: none is left routed to nothing.
TEST_F(MainWindowTest, EveryMenuCommandIsRouted)
{
    MainWindow frame(dataFolder());
    ASSERT_TRUE(frame.isCreated());
    QStringList unrouted;
    const QList<QMenu*> menus = frame.topMenus();
    for (QMenu* menu : menus) {
        for (QAction* action : menu->actions()) {
            // `CommandOf` maps the action's data back to its command id; separators are skipped.
            const Command id = CommandOf(action->data());
            if (!action->isSeparator() && !frame.router().isRouted(id)) {
                unrouted.append(QString::number(int(id)) + QLatin1Char(' ') + action->text());
            }
        }
    }
    for (QAction* action : frame.findChild<QToolBar*>(QStringLiteral("toolbar"))->actions()) {
        if (!action->isSeparator() && !frame.router().isRouted(CommandOf(action->data()))) {
            // Toolbar entries are reported by their tooltip.
            unrouted.append(action->toolTip());
        }
    }
    EXPECT_TRUE(unrouted.isEmpty()) << unrouted.join(QStringLiteral(", ")).toStdString();
}
