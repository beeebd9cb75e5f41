/*
 * Tests of the contents list, driven through the main window the fixture builds (`frame`, `list`,
 * `model`). Each test first calls `registerFolder()` to fill the list from the fixture's folder,
 * then acts through commands, menus, the clipboard, drag and drop or the file system. It checks
 * the rows with `rowOf` and `column`, the files on disk, and the texts that `messages` recorded.
 * Dialog answers and passwords are scripted on `messages` and `prompts` before the call that asks
 * for them. Changes that reach the list later, from watching the folder or the clipboard, are
 * awaited with `WaitFor` rather than read at once.
 */
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "frame/MainWindow.h"
#include "frame/commands/CommandTable.h"
#include "frame/tree/FolderTreeModel.h"
#include "frame/tree/FolderTreeView.h"
#include "gui/AccessibleControls.h"
#include "gui/views/ContentsFixture.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "support/TestContainers.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"
#include "util/MessageText.h"
#include "views/common/FolderPictures.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Adds nothing to the fixture; it only gives these tests their own suite name over the shared
// members.
class ContentsListTest : public ContentsFixture
{
};

} // namespace

TEST_F(ContentsListTest, AfterLoginTheRowsShowOriginalNamesSizesAndTimes)
{
    registerFolder();

    EXPECT_EQ(list->shownFolderPath(), folder);
    // The three rows these checks name are the subfolder 写真, the container 報告書.txt and README.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->text(0, ContentsModel::Name), QStringLiteral("写真")) << "folders come first";
    EXPECT_EQ(model->text(0, ContentsModel::TypeName), QStringLiteral("ファイル フォルダー"));
    const int row = rowOf(QStringLiteral("報告書.txt"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(model->text(row, ContentsModel::FullPath), report);
    // The report holds 3000 bytes (the drag test reads back 3000 'r'), shown as "3 KB". Trimming
    // makes any padding of the column text irrelevant.
    EXPECT_EQ(model->text(row, ContentsModel::OriginalSize).trimmed(), QStringLiteral("3 KB"));
    // "0" marks an encrypted container; the plain file added in the next test carries "1".
    EXPECT_EQ(model->text(row, ContentsModel::PlainFlag), QStringLiteral("0"));
    // Only the shape yyyy/mm/dd hh:mm:ss is checked, since the time depends on when the fixture
    // encrypted the file.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(model->text(row, ContentsModel::EncryptedAt))
                    .hasMatch());
    const int bare = rowOf(QStringLiteral("README"));
    ASSERT_GE(bare, 0);
    EXPECT_EQ(model->text(bare, ContentsModel::Name), QStringLiteral("README"));
    EXPECT_EQ(model->text(bare, ContentsModel::TypeName), QStringLiteral("ファイル"));
    // Each column from FirstHidden up to ColumnCount, FullPath among the data read above, exists
    // in the model but stays hidden in the view.
    for (int hidden = ContentsModel::FirstHidden; hidden < ContentsModel::ColumnCount; ++hidden) {
        EXPECT_TRUE(list->isColumnHidden(hidden)) << hidden;
    }
    // A container's tooltip is its name, then a line with the type; a plain file's tooltip is its
    // name alone (see memo.txt below).
    EXPECT_TRUE(model->ToolTipOf(row).startsWith(QStringLiteral("報告書.txt\n種類： ")));

    // The status text counts the rows and tells the free space of the folder's volume.
    const QString status = list->ContentsStatusText();
    EXPECT_TRUE(status.startsWith(QStringLiteral("3 個のオブジェクト　（空きディスク領域： ")))
        << status.toStdString();
    // Once rows are selected, the status text switches from the count and free space to the count
    // of selected rows.
    list->selectAll();
    EXPECT_EQ(list->ContentsStatusText(), QStringLiteral("3 個のオブジェクトを選択"));
}

TEST_F(ContentsListTest, TheListFollowsChangesMadeByOtherPrograms)
{
    registerFolder();
    ASSERT_EQ(model->rowCount(), 3);

    // A plain file written by another program appears at the end, in red, with its name only.
    WriteTestFile(folder + QStringLiteral("/memo.txt"), "plain text");
    // The row arrives through watching the folder, so it is awaited rather than read at once.
    ASSERT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("memo.txt")) >= 0; }));
    const int plain = rowOf(QStringLiteral("memo.txt"));
    // The new row is appended at the end instead of being sorted in among the others.
    EXPECT_EQ(plain, model->rowCount() - 1);
    EXPECT_EQ(model->text(plain, ContentsModel::PlainFlag), QStringLiteral("1"));
    EXPECT_TRUE(model->text(plain, ContentsModel::OriginalSize).isEmpty());
    // Only the red channel is checked: 255 marks the plain file's foreground.
    EXPECT_EQ(model->data(model->index(plain, 0), Qt::ForegroundRole).value<QColor>().red(), 255);
    EXPECT_EQ(model->ToolTipOf(plain), QStringLiteral("memo.txt"));

    // A container renamed on disk loses its row and gains a new one.
    const QString renamed = folder + QStringLiteral("/ZZ") + QFileInfo(report).fileName();
    ASSERT_TRUE(QFile::rename(report, renamed));
    ASSERT_TRUE(WaitFor([&] {
        const int row = rowOf(QStringLiteral("報告書.txt"));
        return row >= 0 && model->text(row, ContentsModel::FullPath) == renamed;
    }));
    // 3 rows plus memo.txt; the renamed container replaced its old row rather than adding a second
    // one.
    EXPECT_EQ(model->rowCount(), 4);

    // While the window is busy nothing is applied; the change arrives once it is idle again.
    QFile::remove(folder + QStringLiteral("/memo.txt"));
    {
        // While this scope lives the window counts as busy, so the removal of memo.txt is held
        // back.
        BusyScope busy;
        // 300 ms lets the change be noticed; it must then be pending, not applied.
        QTest::qWait(300);
        EXPECT_GE(rowOf(QStringLiteral("memo.txt")), 0);
        EXPECT_TRUE(list->refreshPending());
    }
    // Leaving the scope ends the busy state, and the held change is applied.
    EXPECT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("memo.txt")) < 0; }));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownTexts();
}

TEST_F(ContentsListTest, HeaderClicksSortAndReverseWithFoldersFirst)
{
    registerFolder();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->runCommand(Command::DetailView);
    QHeaderView* header = list->header();
    // Five pixels into section 0 hits the Name column's header.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    // The fill sorted by name ascending already: this click reverses it, folders last.
    EXPECT_EQ(column(ContentsModel::Name).last(), QStringLiteral("写真"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(column(ContentsModel::Name).first(), QStringLiteral("写真"));
    // After the folder, the remaining names must be in ascending order, compared with std::sort's
    // QString ordering.
    const QStringList names = column(ContentsModel::Name).mid(1);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
}

TEST_F(ContentsListTest, LoggingOutShowsThePadlockAndLoggingInShowsTheRowsAgain)
{
    registerFolder();
    // The Yes answers the logout's confirmation.
    messages.script({MsgButton::Yes});
    ASSERT_EQ(frame->tree()->LogoutSelectedFolder(), 0) << shownTexts();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(list->shownFolderPath().isEmpty());
    EXPECT_EQ(list->background(), ListBackground::Locked);
    // Logging out also clears the folder's key slot in the engine, not only the rows.
    EXPECT_FALSE(frame->store().engine().IsKeySlotSet(folder));

    // The password that the login prompt will be given.
    prompts.scriptPasswords({QLatin1String(Password)});
    ASSERT_EQ(frame->runCommand(Command::Login), 0) << shownTexts();
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(list->background(), ListBackground::Plain);
    EXPECT_EQ(frame->tree()->folderModel()->rowCount(), 1);
    // The listing, hidden entries included, lets the unregister check that no file in the folder
    // was touched.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    messages.script({MsgButton::Yes});
    ASSERT_EQ(frame->tree()->UnregisterConcerned(), 0) << shownTexts();
    EXPECT_EQ(frame->tree()->folderModel()->rowCount(), 0);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

TEST_F(ContentsListTest, SubfolderGoesToTheTrashAfterAskingAndTheTreeFollows)
{
    registerFolder();
    FolderTreeView* tree = frame->tree();
    ASSERT_TRUE(tree->SelectFolder(folder + QStringLiteral("/写真")));
    EXPECT_EQ(list->shownFolderPath(), folder + QStringLiteral("/写真"));

    // Answering No refuses the deletion: -1 is returned and the folder stays.
    messages.script({MsgButton::No});
    EXPECT_EQ(tree->DeleteSelectedSubfolder(false), -1);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/写真")).isDir());

    messages.clear();
    messages.script({MsgButton::Yes});
    ASSERT_EQ(tree->DeleteSelectedSubfolder(false), 0) << shownTexts();
    // The message is MsgA(256) followed by the folder's name.
    EXPECT_EQ(messages.texts().first(), MsgA(256) + QStringLiteral("写真"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/写真")));
    // The folder is moved into the Trash under the test home, not removed outright.
    EXPECT_TRUE(QFileInfo(m_home.filePath(QStringLiteral("data/Trash/files/写真"))).isDir());
    // With its shown folder gone, the list falls back to the parent folder.
    EXPECT_EQ(list->shownFolderPath(), folder);
    EXPECT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("写真")) < 0; }));
}

TEST_F(ContentsListTest, FilesPastedOrDroppedFromAFileManagerAreEncryptedIn)
{
    registerFolder();
    const QString cutFile = m_home.filePath(QStringLiteral("desk/cut.txt"));
    const QString copiedFile = m_home.filePath(QStringLiteral("desk/copied.txt"));
    const QString droppedFile = m_home.filePath(QStringLiteral("desk/dropped.txt"));
    WriteTestFile(cutFile, "cut");
    WriteTestFile(copiedFile, "copied");
    WriteTestFile(droppedFile, "dropped");

    // A GNOME file manager's cut, then a KDE one's copy.
    auto* cut = new QMimeData;
    cut->setUrls({QUrl::fromLocalFile(cutFile)});
    // GNOME marks a cut with a first line "cut" followed by the file's URL.
    cut->setData(QStringLiteral("x-special/gnome-copied-files"),
                 "cut\n" + QUrl::fromLocalFile(cutFile).toEncoded());
    QGuiApplication::clipboard()->setMimeData(cut);
    ASSERT_EQ(frame->runCommand(Command::Paste), 0) << shownTexts();
    // A pasted cut moves the source file, so it must be gone from the desk.
    EXPECT_FALSE(QFileInfo::exists(cutFile));
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    // After a cut is pasted the clipboard no longer offers the files, so a second paste cannot
    // repeat it.
    EXPECT_TRUE(!after || !after->hasUrls()) << "a cut is pasted once";
    auto* copy = new QMimeData;
    copy->setUrls({QUrl::fromLocalFile(copiedFile)});
    // KDE's cut-selection flag "0" marks a copy, so the source file stays.
    copy->setData(QStringLiteral("application/x-kde-cutselection"), "0");
    QGuiApplication::clipboard()->setMimeData(copy);
    ASSERT_EQ(frame->runCommand(Command::Paste), 0) << shownTexts();
    EXPECT_TRUE(QFileInfo::exists(copiedFile));
    ASSERT_TRUE(WaitFor(
        [&] { return rowOf(QStringLiteral("cut.txt")) >= 0 && rowOf(QStringLiteral("copied.txt")) >= 0; }));

    // A drop onto the folder row, moved in from the drop menu.
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->runCommand(Command::DetailView);
    int chosenAt = 0;
    // Replaces the drop menu with an answer of DropEncryptMove. The counter checks that exactly
    // one drop asks for a choice.
    list->chooseDropCommand = [&](const QPoint&) {
        ++chosenAt;
        return Command::DropEncryptMove;
    };
    const int folderRow = rowOf(QStringLiteral("写真"));
    ASSERT_GE(folderRow, 0);
    const QPoint onFolder = list->visualRect(model->index(folderRow, 0)).center();
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(droppedFile)});
    // The sequence enter, move, drop is sent straight to the viewport, at the centre of the 写真
    // row.
    QDragEnterEvent enter(onFolder, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(onFolder, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &move);
    // Accepting the move shows that the folder row takes file drops.
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(onFolder), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_EQ(chosenAt, 1);
    ASSERT_TRUE(WaitFor([&] { return !QFileInfo::exists(droppedFile); }));
    // The container gets a generated file name, so its plain name is read from its header instead.
    const QStringList inFolder = QDir(folder + QStringLiteral("/写真")).entryList(QDir::Files);
    ASSERT_EQ(inFolder.size(), 1);
    ContainerInfo info;
    // 0 means the container's info was read.
    ASSERT_EQ(frame->store().crypt().ReadContainerInfo(folder + QStringLiteral("/写真/") + inFolder.first(),
                                                       &info, folder, false),
              0);
    EXPECT_EQ(info.plainName, QStringLiteral("dropped.txt"));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownTexts();
}

TEST_F(ContentsListTest, RowsDraggedOutDecryptedAreDecryptedOnlyWhenTheTargetAsks)
{
    registerFolder();
    // Turns on dragging rows out as decrypted files, which this test needs.
    frame->settings().dragOutDecrypted = 1;
    // The take-out area is the To folder under the store folder of this registered folder, index
    // 0.
    const QString takeOutArea = frame->store().folders().StoreFolderOf(folder, 0) + QStringLiteral("/To");
    auto selectReport = [&] {
        list->clearSelection();
        list->selectionModel()->select(model->index(rowOf(QStringLiteral("報告書.txt")), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };

    // Never asked for its data: nothing is decrypted, nothing changes.
    selectReport();
    // The drag data offers URLs without decrypting anything yet.
    std::unique_ptr<QMimeData> ignored(list->dragData(true));
    EXPECT_TRUE(ignored->hasUrls()) << "the target sees files on offer";
    // Finishing a drag whose data was never read leaves no take-out area and the container in
    // place.
    list->dragFinished(ignored.get());
    EXPECT_FALSE(QFileInfo(takeOutArea).isDir());
    EXPECT_TRUE(QFileInfo::exists(report));

    // Asked for: decrypted then; the target moves the copy away, so the original goes.
    selectReport();
    std::unique_ptr<QMimeData> taken(list->dragData(true));
    // Reading the URLs is the target's request; it decrypts the report into the take-out area.
    const QList<QUrl> urls = taken->urls();
    ASSERT_EQ(urls.size(), 1) << shownTexts();
    const QString copy = urls.first().toLocalFile();
    EXPECT_EQ(ReadTestFile(copy), QByteArray(3000, 'r'));
    const QString desk = m_home.filePath(QStringLiteral("desk"));
    QDir().mkpath(desk);
    // Renaming the copy away plays a drop target that moves the file.
    ASSERT_TRUE(QFile::rename(copy, desk + QStringLiteral("/報告書.txt")));
    list->dragFinished(taken.get());
    EXPECT_FALSE(QFileInfo::exists(report)) << "moved out by the drop target";
    // After the drag, a file rather than a folder stands at the take-out path.
    EXPECT_TRUE(QFileInfo(takeOutArea).isFile()) << "the take-out area is closed again";
    EXPECT_TRUE(messages.shown().isEmpty()) << shownTexts();
}

TEST_F(ContentsListTest, TwoFilesOfOneNameLeaveOnlyTakingOutAsTheyAre)
{
    // A second container with the same original name 報告書.txt, written with the temporary slot
    // before the folder is registered.
    EncryptTestFile(frame->store().crypt(), m_home.path(), folder, QStringLiteral("報告書.txt"),
                    CryptEngine::TemporarySlotName, "another report");
    registerFolder();
    list->selectionModel()->select(model->index(rowOf(QStringLiteral("README")), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // With two files of one name present, the menu for README holds a single entry: taking out as
    // is.
    std::unique_ptr<QMenu> menu(list->buildContextMenu(true));
    ASSERT_NE(menu, nullptr);
    QList<Command> ids;
    for (QAction* action : menu->actions()) {
        ids.append(CommandOf(action->data()));
    }
    EXPECT_EQ(ids, QList<Command>{Command::ListTakeOutAsIsOnly});
    // File commands such as Open stay disabled as long as the names clash.
    EXPECT_FALSE(frame->action(Command::Open)->isEnabled())
        << "file commands wait for the names to be told apart";
}

// The paste entries follow both clipboards: the program's own items are pasted, files another
// program offers are encrypted in, and what another program puts there empties ours.
TEST_F(ContentsListTest, PasteTextFollowsBothClipboards)
{
    registerFolder();
    // Returns the list menu's paste entry as text and enabled state, or an empty text and false
    // when the menu has no such entry.
    auto pasteEntry = [&] {
        std::unique_ptr<QMenu> menu(list->buildContextMenu(false));
        for (QAction* action : menu->actions()) {
            if (CommandOf(action->data()) == Command::ListPaste) {
                return std::make_pair(action->text(), action->isEnabled());
            }
        }
        return std::make_pair(QString(), false);
    };
    auto mainPaste = [&] {
        // The main action's text is only brought up to date by updateCommandStates, so it is
        // called first.
        frame->updateCommandStates();
        return frame->action(Command::Paste)->text();
    };
    QGuiApplication::clipboard()->clear();
    // An empty clipboard leaves the entry disabled under its plain text.
    EXPECT_EQ(pasteEntry(), std::make_pair(QStringLiteral("貼り付け(&P)"), false));

    list->selectionModel()->select(model->index(rowOf(QStringLiteral("報告書.txt")), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(frame->runCommand(Command::ListCopy), 0) << shownTexts();
    // A copy made inside the program enables the entry without changing its text.
    EXPECT_EQ(pasteEntry(), std::make_pair(QStringLiteral("貼り付け(&P)"), true));
    EXPECT_EQ(mainPaste(), QStringLiteral("貼り付け(&P)"));

    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(m_home.filePath(QStringLiteral("outside.txt")))});
    QGuiApplication::clipboard()->setMimeData(files);
    // Files put there by another program turn the entry into "encrypt and paste". The change comes
    // through the clipboard's notification, so it is awaited.
    ASSERT_TRUE(WaitFor([&] { return pasteEntry().first == QStringLiteral("暗号化して貼り付け(&P)"); }));
    EXPECT_EQ(mainPaste(), QStringLiteral("暗号化して貼り付け(&P)"));

    // Copied again and pasted into its own folder: a named copy.
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(frame->runCommand(Command::ListCopy), 0);
    // With no row selected, the paste goes into the shown folder itself, where 報告書.txt already
    // exists.
    list->clearSelection();
    ASSERT_EQ(frame->runCommand(Command::ListPaste), 0) << shownTexts();
    // A paste onto an existing name gets " - コピー" before the extension.
    ASSERT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("報告書 - コピー.txt")) >= 0; }));
    EXPECT_TRUE(frame->action(Command::Undo)->text().startsWith(QStringLiteral("元に戻す - コピー")));
}

// Editing a row's name renames the entry; the undo command names what it reverts and is disabled
// once nothing is left to revert.
TEST_F(ContentsListTest, LabelEditingRenamesAndUndoRevertsIt)
{
    registerFolder();
    frame->updateCommandStates();
    // Before any operation there is nothing to undo, and the entry shows its bare text.
    EXPECT_FALSE(frame->action(Command::Undo)->isEnabled());
    EXPECT_EQ(frame->action(Command::Undo)->text(), QStringLiteral("元に戻す(&U)"));

    // Renaming is started by the container's path, not by its row.
    ASSERT_TRUE(list->StartRenaming(report));
    // The box is a control a screen reader reaches and names, laid over the name's cell.
    auto* editor = frame->findChild<QLineEdit*>(QStringLiteral("renameEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(InAccessibilityTree(frame.get(), editor));
    EXPECT_EQ(AccessibleName(editor), QStringLiteral("名前の変更"));
    const QRect cell =
        list->visualRect(model->index(rowOf(QStringLiteral("報告書.txt")), ContentsModel::Name));
    // The box's position is mapped into the viewport, the coordinates visualRect uses, so the two
    // rectangles can be compared.
    const QRect box(list->viewport()->mapFrom(editor->parentWidget(), editor->pos()), editor->size());
    EXPECT_TRUE(cell.intersects(box))
        << "cell " << cell.x() << "," << cell.y() << " box " << box.x() << "," << box.y();
    editor->setText(QStringLiteral("メモ"));
    // Return commits the new name; the extension .txt is kept.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("メモ.txt")) >= 0; })) << shownTexts();
    // Only the shown original name changes; the container file keeps its path.
    EXPECT_TRUE(QFileInfo::exists(report)) << "the container keeps its generated name";

    frame->updateCommandStates();
    EXPECT_TRUE(frame->action(Command::Undo)->isEnabled());
    EXPECT_EQ(frame->action(Command::Undo)->text(), QStringLiteral("元に戻す - 名前の変更(&U)"));
    ASSERT_EQ(frame->runCommand(Command::Undo), 0) << shownTexts();
    ASSERT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("報告書.txt")) >= 0; }));
    // After the single rename is undone nothing is left, so the command is disabled again.
    EXPECT_FALSE(frame->action(Command::Undo)->isEnabled());
}

// Deleting from the list goes to the Trash and the undo command brings the very file back.
TEST_F(ContentsListTest, DeletedFileComesBackWithUndo)
{
    registerFolder();
    // The bytes are read before deleting, to prove that undo restores this very file.
    const QByteArray bytes = ReadTestFile(report);
    list->selectionModel()->select(model->index(rowOf(QStringLiteral("報告書.txt")), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    messages.script({MsgButton::Yes});
    ASSERT_EQ(frame->runCommand(Command::ListDelete), 0) << shownTexts();
    // The confirmation is a quote, the name, then MsgA(1).
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("'報告書.txt") + MsgA(1)});
    EXPECT_FALSE(QFileInfo::exists(report));
    EXPECT_EQ(frame->action(Command::Undo)->text(), QStringLiteral("元に戻す - 削除(&U)"));
    EXPECT_EQ(frame->action(Command::Undo)->statusTip(), QStringLiteral("元に戻す - '報告書.txt' の削除"));

    ASSERT_EQ(frame->runCommand(Command::Undo), 0) << shownTexts();
    // The file brought back has the same bytes at the same path.
    EXPECT_EQ(ReadTestFile(report), bytes);
    ASSERT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("報告書.txt")) >= 0; }));
}

// A file whose name is no valid text in the file system's encoding is listed with a replacement
// mark, and operations on it are refused without touching it or any other file.
TEST_F(ContentsListTest, NameThatIsNoValidTextIsListedAndLeftAlone)
{
    // 0xff is no valid UTF-8, so the name is built as raw bytes and written with fopen, outside
    // QString.
    const QByteArray raw = QFile::encodeName(folder) + "/bad\xff.txt";
    {
        FILE* out = std::fopen(raw.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("plain", out);
        std::fclose(out);
    }
    registerFolder();
    // The unreadable byte is listed as U+FFFD, the replacement character.
    const int row = rowOf(QStringLiteral("bad\uFFFD.txt"));
    ASSERT_GE(row, 0) << column(ContentsModel::OriginalName).join('|').toStdString() << shownTexts();
    EXPECT_EQ(model->text(row, ContentsModel::PlainFlag), QStringLiteral("1"));
    list->selectionModel()->select(model->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    messages.script({MsgButton::Yes});
    // The delete is refused with -1 even though Yes was scripted.
    EXPECT_EQ(frame->runCommand(Command::ListDelete), -1);
    EXPECT_TRUE(messages.texts().value(0).contains(QStringLiteral("文字として読めない"))) << shownTexts();
    struct stat st;
    // stat on the raw bytes shows the file still exists under its unreadable name.
    EXPECT_EQ(::stat(raw.constData(), &st), 0) << "still there: " << shownTexts();
    // The container next to it is untouched as well.
    EXPECT_TRUE(QFileInfo::exists(report));
}

// Every entry of the list's menus reaches an operation.
TEST_F(ContentsListTest, EveryEntryOfTheListMenusIsRouted)
{
    registerFolder();
    QStringList unrouted;
    // A lambda cannot name itself, so it receives itself as `self` to walk submenus recursively.
    auto check = [&](QMenu* menu, const auto& self) -> void {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                self(action->menu(), self);
            } else if (CommandOf(action->data()) != Command::None &&
                       !frame->router().isRouted(CommandOf(action->data()))) {
                unrouted.append(action->text());
            }
        }
    };
    // Three cases: a folder row, a container row, and no selection. The empty name matches no row,
    // so the menu is built for the background.
    for (const char* name : {"写真", "報告書.txt", ""}) {
        list->clearSelection();
        const int row = rowOf(QString::fromUtf8(name));
        if (row >= 0) {
            list->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        std::unique_ptr<QMenu> menu(list->buildContextMenu(row >= 0));
        ASSERT_NE(menu, nullptr) << name;
        check(menu.get(), check);
    }
    EXPECT_TRUE(unrouted.isEmpty()) << unrouted.join(QStringLiteral(", ")).toStdString();
}
