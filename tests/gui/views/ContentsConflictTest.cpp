#include "engine/ContainerFormat.h"
#include "frame/MainWindow.h"
#include "frame/commands/CommandTable.h"
#include "gui/views/ContentsFixture.h"
#include "support/TestContainers.h"
#include "support/TestFiles.h"
#include "views/common/RowColours.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

// A folder kept alike on several devices by a sync tool: the losing side of two changes lies
// beside the container under a changed name and shows the same original name.

namespace {

class ContentsConflictTest : public ContentsFixture
{
protected:
    void SetUp() override
    {
        ContentsFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const QString other =
            EncryptTestFile(frame->store().crypt(), m_home.path(), folder, QStringLiteral("報告書.txt"),
                            CryptEngine::TemporarySlotName, "their report");
        conflict = folder + QLatin1Char('/') + QFileInfo(report).completeBaseName() +
                   QStringLiteral(".sync-conflict-20261213-101010-ABC1234.kbxf");
        ASSERT_TRUE(QFile::rename(other, conflict));
    }

    int rowOfPath(const QString& path) const
    {
        const QStringList paths = column(ContentsModel::FullPath);
        return int(paths.indexOf(path));
    }

    QString conflict;
};

} // namespace

TEST_F(ContentsConflictTest, ConflictCopyIsShownAsSuchAndLeavesEveryCommand)
{
    registerFolder();
    ASSERT_EQ(model->rowCount(), 4) << shownTexts();
    const int row = rowOfPath(conflict);
    const int original = rowOfPath(report);
    ASSERT_GE(row, 0);
    ASSERT_GE(original, 0);
    const QModelIndex name = model->index(row, ContentsModel::Name);
    // The title as the list shows the original's (without the extension where a program opens
    // the type), the conflict beside it.
    const QString title = model->text(original, ContentsModel::Name);
    EXPECT_EQ(name.data().toString(), title + QStringLiteral(" (競合 2026-12-13 10.10.10)"));
    EXPECT_EQ(name.data(Qt::EditRole).toString(), title) << "renamed from its own name";
    EXPECT_EQ(name.data(Qt::ForegroundRole).value<QColor>(), RowColours::of(list->palette()).conflictText);
    const QString state = QStringLiteral("同期ツールが 2026-12-13 10.10.10 に残した競合コピーです");
    EXPECT_EQ(name.data(Qt::AccessibleDescriptionRole).toString(), state);
    EXPECT_TRUE(name.data(Qt::ToolTipRole).toString().contains(state));
    const QModelIndex originalName = model->index(original, ContentsModel::Name);
    EXPECT_EQ(originalName.data().toString(), title);
    EXPECT_FALSE(originalName.data(Qt::ForegroundRole).value<QColor>().isValid());
    EXPECT_TRUE(originalName.data(Qt::AccessibleDescriptionRole).toString().isEmpty());

    // Two files of one name would leave only taking out; a conflict copy leaves every command.
    list->selectionModel()->select(name, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMenu> menu(list->buildContextMenu(true));
    ASSERT_NE(menu, nullptr);
    QList<Command> ids;
    for (QAction* action : menu->actions()) {
        ids.append(CommandOf(action->data()));
    }
    EXPECT_FALSE(ids.contains(Command::ListTakeOutAsIsOnly));
    EXPECT_TRUE(ids.contains(Command::ListRename)) << ids.size();
}

// Renaming a conflict copy gives it an ordinary name on disk, which ends the conflict; the
// file it was copied from is left as it was.
TEST_F(ContentsConflictTest, RenamingTheCopyEndsTheConflict)
{
    registerFolder();
    const QByteArray before = ReadTestFile(report);
    ASSERT_TRUE(list->StartRenaming(conflict));
    auto* editor = frame->findChild<QLineEdit*>(QStringLiteral("renameEditor"));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("報告書 彼らの"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return rowOf(QStringLiteral("報告書 彼らの.txt")) >= 0; })) << shownTexts();
    EXPECT_FALSE(QFileInfo::exists(conflict));
    const int row = rowOf(QStringLiteral("報告書 彼らの.txt"));
    const QString renamed = model->text(row, ContentsModel::FullPath);
    EXPECT_TRUE(ContainerFormat::IsContainerFileName(QFileInfo(renamed).fileName())) << renamed.toStdString();
    EXPECT_TRUE(model->text(row, ContentsModel::Status).isEmpty());
    EXPECT_EQ(model->index(row, ContentsModel::Name).data().toString(), QStringLiteral("報告書 彼らの"));
    EXPECT_EQ(ReadTestFile(report), before);

    // The renamed file is found by the ordinary commands: undo makes it the conflict copy again.
    frame->updateCommandStates();
    ASSERT_EQ(frame->runCommand(Command::Undo), 0) << shownTexts();
    ASSERT_TRUE(WaitFor([&] { return rowOfPath(conflict) >= 0; })) << shownTexts();
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_EQ(model->index(rowOfPath(conflict), ContentsModel::Name).data().toString(),
              QStringLiteral("報告書 (競合 2026-12-13 10.10.10)"));
}

// What a sync tool brings in while the folder is shown appears in the list by itself; the file
// it is still writing never does, neither as a file nor as one to encrypt.
TEST_F(ContentsConflictTest, WhatArrivesWhileTheFolderIsShownIsListedButNotTheToolsFileInTheMaking)
{
    registerFolder();
    ASSERT_EQ(model->rowCount(), 4) << shownTexts();
    const QString arriving =
        EncryptTestFile(frame->store().crypt(), m_home.path(), m_home.path(), QStringLiteral("届いた.txt"),
                        CryptEngine::TemporarySlotName, "from b");
    const QString name = QFileInfo(arriving).fileName();
    const QString inTheMaking = folder + QStringLiteral("/.syncthing.") + name + QStringLiteral(".tmp");
    WriteTestFile(inTheMaking, ReadTestFile(arriving).left(64));
    ASSERT_TRUE(QFile::rename(arriving, folder + QLatin1Char('/') + name));

    // The list follows the folder on its own within a moment; a busy machine is given longer.
    for (int waited = 0; waited < 10000 && rowOfPath(folder + QLatin1Char('/') + name) < 0; waited += 50) {
        QTest::qWait(50);
    }
    EXPECT_GE(rowOfPath(folder + QLatin1Char('/') + name), 0) << shownTexts();
    EXPECT_LT(rowOfPath(inTheMaking), 0);
    EXPECT_EQ(model->rowCount(), 5) << shownTexts();
}
