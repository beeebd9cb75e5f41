/*
 * Tests the message box and folder prompt services by answering their modal windows from a timer.
 * whenModalOpens is called before the blocking call under test; it finds the modal window inside
 * that call's own event loop and hands it to a callback that records what the window shows and
 * then clicks or closes it, so the call can return. The QtJapaneseTest fixture uninstalls and
 * deletes every translator after each test, since translations are global to the application.
 * buttonTexts and englishTexts gather the visible texts used by the checks that nothing reads as
 * English.
 */
#include "frame/MessageBoxService.h"

#include "app/QtJapanese.h"
#include "frame/DialogPromptService.h"
#include "gui/AccessibleControls.h"
#include "support/FileModes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs `act` on the first modal window that opens.
void whenModalOpens(std::function<void(QWidget*)> act)
{
    // The timer fires inside the event loop that ShowMessage or BrowseForFolder runs, which is why
    // the callback is set up before that call. When no modal window is active yet, it schedules
    // itself again, so it keeps polling every 50 ms with no limit until one opens.
    QTimer::singleShot(50, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            act(modal);
        } else {
            whenModalOpens(act);
        }
    });
}

// The texts of the window's buttons that show.
QStringList buttonTexts(const QWidget* window)
{
    QStringList texts;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Hidden buttons and buttons with empty text, such as icon-only ones, are left out.
        if (button->isVisibleTo(window) && !button->text().isEmpty()) {
            texts << button->text();
        }
    }
    return texts;
}

// What the user reads in the window, buttons, their tips and labels, that reads English.
QStringList englishTexts(const QWidget* window)
{
    QStringList texts = buttonTexts(window);
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Unlike the texts, tips are taken from every button, including hidden ones.
        texts << button->toolTip();
    }
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window)) {
            texts << label->text();
        }
    }
    QStringList english;
    for (const QString& text : texts) {
        if (ReadsEnglish(text)) {
            english << text;
        }
    }
    return english;
}

// The translations are global to the application: each test takes its own away again.
class QtJapaneseTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Only translators that are children of the application object are found here. Each is
        // removed from the application before it is deleted, so no deleted translator stays
        // installed.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    // Installs Qt's Japanese texts; false when they are not installed on this machine.
    static bool japanese() { return InstallQtJapanese(*qApp); }
};

} // namespace

TEST(MessageBoxServiceTest, BoxHasProductCaptionIconAndAnswers)
{
    MessageBoxService service;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        icon = box->icon();
        // Clicking No ends the box, and ShowMessage is expected to hand it back as MsgButton::No.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(service.ShowMessage(QStringLiteral("上書きしますか？"), MessageStyle::question()),
              MsgButton::No);
    EXPECT_EQ(caption, QStringLiteral("Kurabox"));
    EXPECT_EQ(icon, QMessageBox::Question);

    // The cast is unchecked: this second box comes from the same service and style path that was
    // already checked to be a QMessageBox.
    whenModalOpens([](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(service.ShowMessage(QStringLiteral("エラー"), MessageStyle::error()), MsgButton::Ok);
}

TEST(MessageBoxServiceTest, FolderBrowserReturnsChoiceWithoutTrailingSeparator)
{
    QTemporaryDir dir;
    // The chooser's visited folders land in Qt's settings file: the user's alone under any umask.
    QTemporaryDir config;
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    // Qt's settings are pointed at a temporary folder, so the chooser's state file is written
    // there and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // With the umask at 0, the 0600 mode checked below must come from how the file is written, not
    // from the process mask.
    const ScopedUmask umask(0);
    DialogPromptService prompts;
    QString title;
    whenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
        // accept is a slot, so invokeMethod can call it by name; the dialog accepts the folder it
        // opened on.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QString chosen;
    // The start folder is given with a trailing slash; the chosen folder must come back without
    // it, and 0 means accepted.
    ASSERT_EQ(prompts.BrowseForFolder(QStringLiteral("作業用フォルダーの選択"),
                                      dir.path() + QStringLiteral("/"), QString(), QString(), false, &chosen),
              0);
    EXPECT_EQ(chosen, dir.path());
    EXPECT_EQ(title, QStringLiteral("作業用フォルダーの選択"));

    whenModalOpens([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // Rejecting the chooser gives -1.
    EXPECT_EQ(prompts.BrowseForFolder(QStringLiteral("t"), dir.path(), QString(), QString(), true, &chosen),
              -1);
    const QString state = config.filePath(QStringLiteral("QtProject.conf"));
    EXPECT_TRUE(QFile(state).size() > 0) << "the chooser wrote its state";
    EXPECT_EQ(OctalMode(state), "0600");
    qputenv("XDG_CONFIG_HOME", previousConfig);
}

// japanese() is never called here, so the buttons must read Japanese even when Qt's own
// translations are absent.
TEST_F(QtJapaneseTest, QuestionBoxesAnswerInJapaneseWithOrWithoutTranslations)
{
    MessageBoxService service;
    QStringList texts;
    whenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            texts << button->text();
        }
        // Every control in the box must have an accessible name.
        EXPECT_EQ(UnnamedControls(box), QStringList());
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(service.ShowMessage(QStringLiteral("保存しますか？"),
                                  {MsgIcon::Question, MsgButtons::YesNoCancel, MsgButton::Yes}),
              MsgButton::Cancel);
    // Both lists are sorted because the order of the buttons depends on the platform's button
    // layout.
    texts.sort();
    QStringList expected = {QStringLiteral("はい"), QStringLiteral("いいえ"), QStringLiteral("キャンセル")};
    expected.sort();
    EXPECT_EQ(texts, expected);
}

TEST_F(QtJapaneseTest, FolderChooserAndTextBoxMenuAreJapanese)
{
    if (!japanese()) {
        GTEST_SKIP() << "Qt's Japanese translations (qt6-translations-l10n) are not installed";
    }
    QTemporaryDir dir;
    DialogPromptService prompts;
    QStringList english;
    QStringList buttons;
    whenModalOpens([&](QWidget* w) {
        english = englishTexts(w);
        buttons = buttonTexts(w);
        // Closing without a choice lets BrowseForFolder return -1.
        static_cast<QDialog*>(w)->reject();
    });
    QString chosen;
    EXPECT_EQ(prompts.BrowseForFolder(QStringLiteral("フォルダーの選択"), dir.path(), QString(), QString(),
                                      true, &chosen),
              -1);
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル"))) << buttons.join('|').toStdString();
    EXPECT_EQ(english, QStringList());

    QLineEdit box;
    // createStandardContextMenu hands ownership of the menu to the caller, so the unique_ptr
    // deletes it.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList menuEnglish;
    for (const QAction* action : menu->actions()) {
        if (ReadsEnglish(action->text())) {
            menuEnglish << action->text();
        }
    }
    EXPECT_EQ(menuEnglish, QStringList());
}
