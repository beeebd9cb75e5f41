/*
 * Drives the settings sheet through RunSettingsSheet against a real StoreContext built on a
 * temporary home. FakePlatform supplies that home's folders and volumes, and recording message and
 * prompt services return scripted answers. Each test queues a callback with whenDialogOpens that
 * works the open sheet's named controls and then presses OK or Cancel. It then checks the settings
 * in memory and on disk, the saved working-folder choice, the SettingsSheetOutcome flags and the
 * messages shown. SetUp must start the store and register the folder before any run, and it clears
 * messages so each test sees only its own.
 */
#include "dialogs/settings/SettingsSheet.h"

#include "app/WindowLanguage.h"
#include "dialogs/settings/SettingsDialog.h"
#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "gui/AccessibleControls.h"
#include "gui/dialogs/DialogTestSupport.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/datafiles/WorkingFolderChoiceFile.h"
#include "store/working/WorkingFolderLocation.h"
#include "support/FakePlatform.h"
#include "support/FixedLanguage.h"
#include "support/MemoryFolderScope.h"
#include "support/RecordingPromptService.h"
#include "support/TestFiles.h"
#include "util/ResultCodes.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// The store of a user with a temporary home, started as the window starts it, and a registered
// folder whose store name is S00001.
class SettingsSheetTest : public ::testing::Test
{
protected:
    // The platform's folders and the single fixed ext4 volume are set before Start, so the store
    // starts inside the temporary home; the assertion prints whatever Start showed, so a failed
    // start explains itself.
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        platform.setSpecialFolder(SpecialFolder::Data, path(QStringLiteral("data")));
        platform.setSpecialFolder(SpecialFolder::Home, path(QString()));
        platform.addVolume(path(QString()), QStringLiteral("ext4"), DriveFixed);
        ASSERT_EQ(store.Start(), 0) << shownMessages();
        ASSERT_TRUE(QDir().mkpath(root));
        // Registers root under the store name S00001; the working-folder tests later create an
        // S00001 folder so that the sheet warns about this root.
        ASSERT_EQ(store.folders().AddRegisteredFolder(root, QString(), QStringLiteral("Pass-word1"),
                                                      QStringLiteral("0"), QStringLiteral("S00001"),
                                                      QStringLiteral("0"), DriveFixed),
                  0);
        // Drops whatever Start and the registration showed, so each test's message checks begin
        // empty.
        messages.clear();
    }

    QString path(const QString& relative) const
    {
        // An empty relative path gives the home itself with no trailing slash; path("data") gives
        // the home followed by /data.
        return relative.isEmpty() ? m_home.path() : m_home.path() + QLatin1Char('/') + relative;
    }
    std::string shownMessages() const
    {
        // Joins every shown text with a separator line, for use as extra text on a failed
        // assertion.
        return messages.texts().join(QStringLiteral("\n--\n")).toStdString();
    }

    // Runs the sheet at `page`; `act` works the open sheet, then OK (or Cancel) ends it.
    int runSheet(int first, std::function<void(SettingsDialog*)> act, bool ok = true)
    {
        // The callback is queued before the modal sheet starts and runs once it opens; it fails if
        // the opened widget is not a SettingsDialog, and it presses OK or Cancel itself, so act
        // must leave the sheet open.
        whenDialogOpens([act, ok](QWidget* w) {
            auto* sheet = dynamic_cast<SettingsDialog*>(w);
            ASSERT_NE(sheet, nullptr);
            act(sheet);
            auto* buttons = sheet->findChild<QDialogButtonBox*>();
            buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // The page is passed by address: it picks the page shown first, and RunSettingsSheet
        // writes back the page showing at OK.
        page = first;
        return RunSettingsSheet(nullptr, store, &page, &outcome);
    }

    static void turnTo(SettingsDialog* sheet, int page) { sheet->pages()->setCurrentIndex(page); }
    template <typename T>
    static T* control(SettingsDialog* sheet, const char* name)
    {
        // Looks the control up by object name; a missing one records a non-fatal failure naming it
        // and returns whatever was found.
        T* found = sheet->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    SettingsRecord savedSettings() const
    {
        SettingsRecord record;
        // Reads the record back from the settings file, which tells a save at OK apart from the
        // copy held in memory.
        LoadSettings(record, store.dataFolder());
        return record;
    }
    WorkingFolderChoice savedWorkingFolder()
    {
        // Reads the choice as saved in the data folder; a failed load records a failure but still
        // returns the loaded fields.
        WorkingFolderChoiceFile saved(engine, store.dataFolder(), DefaultWorkingFolder());
        EXPECT_EQ(saved.load(), 0);
        return {saved.chosenFlag, saved.folder};
    }
    void setWorkingFolder(const QString& flag, const QString& folder)
    {
        // Changes only the store's choice in memory; nothing is written, so a test can seed a
        // state without touching the file.
        store.workingFolderChoice().chosenFlag = flag;
        store.workingFolderChoice().folder = folder;
    }

    FakePlatform platform;
    RecordingMessageService messages;
    RecordingPromptService prompts;
    CryptEngine engine;
    ContainerCrypt crypt{engine};
    SettingsSheetOutcome outcome;

private:
    // Declared before store and root, whose initializers call path() and so need this directory to
    // exist first.
    QTemporaryDir m_home;

protected:
    // Built after engine and crypt by declaration order, with its config folder under the
    // temporary home.
    StoreContext store{path(QStringLiteral("config")), engine, crypt};
    const QString root = path(QStringLiteral("vault/secret"));
    int page = 0; // the first page of a run, and after OK the page that was showing
};

} // namespace

// Each row opens the sheet on its box's page, checks the default tick, clicks once and presses OK;
// only that row's field may change, both in memory and on disk, and extensionsChanged is set only
// for the TitleMode row.
TEST_F(SettingsSheetTest, EachBoxWritesOnlyItsKeyAndOkSavesAtOnce)
{
    // Notices are compared by prefix, so only the start of this text is needed.
    const QString dropMoveNotice = QStringLiteral("使用方法に関する注意）");
    const struct
    {
        const char* key;
        int page;
        // A pointer to the bool member the box writes, so one table can both flip and compare any
        // field.
        bool SettingsRecord::*field;
        bool ticked; // how the box shows the default
        bool after;  // the field after one click on its box
        QString notice;
    } boxes[] = {
        {"TitleMode", 0, &SettingsRecord::showAllExtensions, true, 1, QString()},
        {"ReturnAngoMsgFlg", 0, &SettingsRecord::confirmWriteBack, true, 0, QString()},
        {"ReadOnlyMsgDispFlg", 0, &SettingsRecord::noticeReadOnlyLogin, true, 0, QString()},
        {"ExtNonAplFlg", 1, &SettingsRecord::offerTextProgramForUnknownTypes, true, 0, QString()},
        {"OutsideReWriteSkipFlg", 1, &SettingsRecord::skipIdenticalOnEncryptIn, false, 1, QString()},
        {"OutsideDDMoveFlg", 1, &SettingsRecord::moveOnEncryptedTakeOutDrop, false, 1, dropMoveNotice},
        {"UsbAutoKaijyoFlg", 2, &SettingsRecord::releaseRemovableFolders, false, 1, MsgA(548)},
        {"NewFolderFormat2Flg", 2, &SettingsRecord::newFoldersInStrongFormat, false, 1, QString()},
    };
    for (const auto& b : boxes) {
        messages.clear();
        // Expected is the current record with one field flipped, so a box that wrote any other key
        // fails the whole-record comparison.
        SettingsRecord expected = store.settings();
        expected.*b.field = b.after;
        ASSERT_EQ(runSheet(b.page,
                           [&](SettingsDialog* sheet) {
                               auto* box = control<QCheckBox>(sheet, b.key);
                               // The box must already be visible on the page shown first, which
                               // ties each row's page number to the sheet's layout.
                               ASSERT_TRUE(box->isVisible()) << b.key << " is on the page shown first";
                               EXPECT_EQ(box->isChecked(), b.ticked) << b.key;
                               box->click();
                           }),
                  0)
            << b.key;
        EXPECT_EQ(store.settings(), expected) << b.key;
        EXPECT_EQ(savedSettings(), expected) << b.key << ": saved at OK, not only at exit";
        EXPECT_EQ(outcome.extensionsChanged, b.field == &SettingsRecord::showAllExtensions) << b.key;
        EXPECT_FALSE(outcome.workingFolderChanged);
        // An empty notice means the click must show nothing; otherwise exactly one information
        // message starting with the notice.
        if (b.notice.isEmpty()) {
            EXPECT_TRUE(messages.texts().isEmpty()) << b.key << shownMessages();
        } else {
            ASSERT_EQ(messages.shown().size(), 1) << b.key;
            EXPECT_TRUE(messages.shown().first().text.startsWith(b.notice)) << b.key;
            EXPECT_EQ(messages.shown().first().style, MessageStyle::information());
        }
        // Put back for the next row.
        store.settings() = SettingsRecord();
    }
}

// The language of the program's texts: the list shows the stored choice and OK saves a new one;
// a value this version does not know shows as the desktop's language and stays unless changed.
TEST_F(SettingsSheetTest, LanguageChoiceShowsTheStoredOneAndSavesAChange)
{
    const struct
    {
        const char* name;
        LanguageChoice stored;
        int shown;
        int picked; // -1: left as shown
        LanguageChoice saved;
    } cases[] = {
        {"desktop to English", LanguageChoice::Desktop, 0, 2, LanguageChoice::English},
        {"English to Japanese", LanguageChoice::English, 2, 1, LanguageChoice::Japanese},
        {"Japanese to the desktop's", LanguageChoice::Japanese, 1, 0, LanguageChoice::Desktop},
        {"unknown value left alone", LanguageChoice(7), 0, -1, LanguageChoice(7)},
        {"unknown value replaced", LanguageChoice(7), 0, 2, LanguageChoice::English},
    };
    // Each case resets the record to defaults before storing the language, so other fields cannot
    // hide a wrong save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.settings() = SettingsRecord();
        store.settings().language = c.stored;
        ASSERT_EQ(
            runSheet(
                SettingsDialog::DisplayPage,
                [&](SettingsDialog* sheet) {
                    auto* list = control<QComboBox>(sheet, "DispLanguage");
                    ASSERT_TRUE(list->isVisible());
                    // The unknown LanguageChoice(7) shows at index 0, the desktop entry, just as
                    // Desktop does.
                    EXPECT_EQ(list->currentIndex(), c.shown);
                    EXPECT_EQ(list->count(), 3);
                    // A screen reader reads the list with its label.
                    const auto labels =
                        QAccessible::queryAccessibleInterface(list)->relations(QAccessible::Label);
                    // Exactly one label relation is required, and its name is matched by prefix
                    // only.
                    ASSERT_EQ(labels.size(), 1);
                    EXPECT_TRUE(
                        labels.first().first->text(QAccessible::Name).startsWith(QStringLiteral("表示言語")));
                    // A picked value of -1 leaves the list alone, so the unknown stored value must
                    // survive OK unchanged.
                    if (c.picked >= 0) {
                        list->setCurrentIndex(c.picked);
                    }
                }),
            0);
        EXPECT_EQ(store.settings().language, c.saved);
        // The file is checked only for cases whose saved value differs from the stored one.
        if (c.saved != c.stored) {
            EXPECT_EQ(savedSettings().language, c.saved) << "saved at OK";
        }
        EXPECT_TRUE(messages.texts().isEmpty()) << shownMessages();
    }
}

TEST_F(SettingsSheetTest, NoticesFollowTheClicksThatLeaveTheStoredState)
{
    // Ticking then clearing the removable-disk box: A-548 once, on the first click. Clearing the
    // drag-move box says nothing.
    store.settings().moveOnEncryptedTakeOutDrop = true;
    // Opens on ActionPage, where OutsideDDMoveFlg lives, then turns to FolderPage for the
    // removable box, which leaves FolderPage showing at OK.
    ASSERT_EQ(runSheet(SettingsDialog::ActionPage,
                       [](SettingsDialog* sheet) {
                           control<QCheckBox>(sheet, "OutsideDDMoveFlg")->click();
                           turnTo(sheet, SettingsDialog::FolderPage);
                           auto* usb = control<QCheckBox>(sheet, "UsbAutoKaijyoFlg");
                           usb->click();
                           usb->click();
                       }),
              0);
    // Exactly one message in all: neither the second click on the removable box nor clearing the
    // drag-move box adds one.
    EXPECT_EQ(messages.texts(), QStringList{MsgA(548)});
    EXPECT_FALSE(store.settings().moveOnEncryptedTakeOutDrop);
    EXPECT_FALSE(store.settings().releaseRemovableFolders);
    EXPECT_EQ(page, SettingsDialog::FolderPage) << "the page showing at OK is handed back";
}

TEST_F(SettingsSheetTest, PagesNeverShownAndCancelChangeNothing)
{
    // Values that differ from the defaults: a page that wrote without being shown would lose them.
    store.settings().offerTextProgramForUnknownTypes = false;
    store.settings().releaseRemovableFolders = true;
    store.settings().showAllExtensions = true;
    // A specified working folder (flag 1) under the home, which OK must keep while its page is
    // never shown.
    setWorkingFolder(QStringLiteral("1"), path(QStringLiteral("work")));
    const SettingsRecord before = store.settings();

    // OK is pressed on FolderPage with nothing touched, so only that page is shown.
    ASSERT_EQ(runSheet(SettingsDialog::FolderPage, [](SettingsDialog*) {}), 0);
    EXPECT_FALSE(store.settings().offerTextProgramForUnknownTypes);
    EXPECT_TRUE(store.settings().showAllExtensions);
    EXPECT_TRUE(store.settings().releaseRemovableFolders) << "the page shown writes its box as shown";
    EXPECT_EQ(store.workingFolderChoice().folder, path(QStringLiteral("work")));
    EXPECT_FALSE(outcome.workingFolderChanged);

    // Restores the seeded values, then takes the settings file's bytes to show that Cancel writes
    // nothing.
    store.settings() = before;
    const QByteArray fileBefore = ReadTestFile(SettingsFilePath(store.dataFolder()));
    // This run makes one change on each of two pages before Cancel; the run must return
    // Result::Cancelled and leave every value as it was.
    EXPECT_EQ(runSheet(
                  SettingsDialog::DisplayPage,
                  [](SettingsDialog* sheet) {
                      control<QCheckBox>(sheet, "ReturnAngoMsgFlg")->click();
                      turnTo(sheet, SettingsDialog::WorkingFolderPage);
                      control<QRadioButton>(sheet, "defaultLocation")->click();
                  },
                  false),
              Result::Cancelled);
    EXPECT_EQ(store.settings(), before);
    EXPECT_EQ(store.workingFolderChoice().chosenFlag, QStringLiteral("1"));
    EXPECT_EQ(store.workingFolderChoice().folder, path(QStringLiteral("work")));
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(ReadTestFile(SettingsFilePath(store.dataFolder())), fileBefore);
}

// With S00001 present in the current working folder, clicking the other location is refused: the
// old radio stays checked, a warning names root, and the choice is kept.
TEST_F(SettingsSheetTest, WorkingFolderInUseCannotBeLeft)
{
    const struct
    {
        const char* name;
        QString flag;
        QString current; // where the store folder S00001 lies
        const char* click;
        const char* staysChecked;
    } cases[] = {
        {"specified to default", QStringLiteral("1"), path(QStringLiteral("work")), "defaultLocation",
         "specifiedLocation"},
        {"default to specified", QStringLiteral("0"), DefaultWorkingFolder(), "specifiedLocation",
         "defaultLocation"},
    };
    for (const auto& c : cases) {
        messages.clear();
        setWorkingFolder(c.flag, c.current);
        // Puts a folder with the registered store name into the current working folder for this
        // case.
        ASSERT_TRUE(QDir().mkpath(c.current + QStringLiteral("/S00001")));
        ASSERT_EQ(runSheet(SettingsDialog::WorkingFolderPage,
                           [&](SettingsDialog* sheet) {
                               control<QRadioButton>(sheet, c.click)->click();
                               EXPECT_TRUE(control<QRadioButton>(sheet, c.staysChecked)->isChecked())
                                   << c.name;
                               // The path box is enabled only while the specified location is
                               // chosen, so only the first case sees it enabled.
                               EXPECT_EQ(control<QLineEdit>(sheet, "workingFolderPath")->isEnabled(),
                                         c.flag == QLatin1String("1"))
                                   << c.name;
                           }),
                  0)
            << c.name;
        // The warning text is MsgA(326) followed by root in native separators and a newline.
        EXPECT_EQ(messages.texts(),
                  QStringList{MsgA(326) + QDir::toNativeSeparators(root) + QLatin1Char('\n')})
            << c.name;
        EXPECT_EQ(messages.shown().first().style, MessageStyle::warning());
        EXPECT_FALSE(outcome.workingFolderChanged) << c.name;
        EXPECT_EQ(store.workingFolderChoice().folder, c.current) << c.name;
        // Removes the folder so the next case starts without it.
        QDir(c.current).removeRecursively();
    }
}

TEST_F(SettingsSheetTest, ChosenWorkingFolderIsCheckedAndSavedAtOnce)
{
    const QString stick = path(QStringLiteral("stick"));
    const QString fat = path(QStringLiteral("fat"));
    // Adds a removable vfat volume and a fixed vfat volume, one for each kind of answer the browse
    // button can meet.
    platform.addVolume(stick, QStringLiteral("vfat"), DriveRemovable);
    platform.addVolume(fat, QStringLiteral("vfat"), DriveFixed);
    const QString chosen = fat + QStringLiteral("/KbxWork");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ASSERT_TRUE(QDir().mkpath(stick + QStringLiteral("/work")));
    // A removable disk is refused; the FAT volume is asked about: No, then Yes.
    prompts.scriptFolders({stick + QStringLiteral("/work"), chosen, chosen});
    messages.script({MsgButton::Ok, MsgButton::No, MsgButton::Yes});
    QStringList pathShown;
    ASSERT_EQ(runSheet(SettingsDialog::WorkingFolderPage,
                       [&](SettingsDialog* sheet) {
                           auto* box = control<QLineEdit>(sheet, "workingFolderPath");
                           // Before any choice the box shows the suggested folder, and browse
                           // stays disabled until the specified location is picked.
                           EXPECT_EQ(box->text(), QDir::toNativeSeparators(SuggestedWorkingFolder()));
                           EXPECT_FALSE(control<QPushButton>(sheet, "browse")->isEnabled());
                           EXPECT_EQ(control<QLineEdit>(sheet, "defaultWorkingFolder")->text(),
                                     QDir::toNativeSeparators(DefaultWorkingFolder()));
                           control<QRadioButton>(sheet, "specifiedLocation")->click();
                           // Three browses: the stick folder is refused after MsgA(329) and Ok;
                           // the FAT folder draws MsgA(330), and No keeps the box; the same folder
                           // again with Yes is taken.
                           for (int i = 0; i < 3; ++i) {
                               control<QPushButton>(sheet, "browse")->click();
                               pathShown.append(box->text());
                           }
                       }),
              0)
        << shownMessages();
    const QString suggested = QDir::toNativeSeparators(SuggestedWorkingFolder());
    // The box shows the suggested folder after the first two browses and the chosen folder only
    // after the third.
    EXPECT_EQ(pathShown, (QStringList{suggested, suggested, QDir::toNativeSeparators(chosen)}));
    ASSERT_EQ(messages.texts().size(), 3);
    EXPECT_TRUE(messages.texts().at(0).startsWith(MsgA(329)));
    EXPECT_TRUE(messages.texts().at(1).startsWith(MsgA(330)));
    EXPECT_TRUE(outcome.workingFolderChanged);
    const WorkingFolderChoice saved = savedWorkingFolder();
    EXPECT_EQ(saved.chosenFlag, QStringLiteral("1"));
    EXPECT_EQ(saved.folder, chosen);
    // The store's working folder is already the new one when the sheet returns.
    EXPECT_EQ(store.workingFolder(), chosen);

    // Back to the default location: flag "0" and the default path, saved as well.
    messages.clear();
    // The second run only picks the default location and presses OK.
    ASSERT_EQ(
        runSheet(SettingsDialog::WorkingFolderPage,
                 [](SettingsDialog* sheet) { control<QRadioButton>(sheet, "defaultLocation")->click(); }),
        0);
    EXPECT_EQ(savedWorkingFolder().chosenFlag, QStringLiteral("0"));
    EXPECT_EQ(store.workingFolderChoice().folder, DefaultWorkingFolder());
}

// Under English every page of the sheet reads English, the texts Qt draws included; the list of
// languages names Japanese in Japanese as well, so that a Japanese reader finds it again.
TEST_F(SettingsSheetTest, EveryPageReadsEnglishUnderEnglish)
{
    // Pins the program's language to English for this scope, and the translator supplies Qt's own
    // texts.
    const FixedLanguage english(TextLanguage::English);
    QTranslator* translator = InstallWindowEnglish(*qApp);
    ASSERT_NE(translator, nullptr);
    // Covers CJK symbols and punctuation, hiragana, katakana, the common unified ideographs and
    // half- and full-width forms.
    const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    QStringList found;
    QStringList languages;
    runSheet(SettingsDialog::DisplayPage, [&](SettingsDialog* sheet) {
        // Turns to every tab and collects its title before AccessibleTexts gathers the rest of the
        // sheet.
        for (int i = 0; i < sheet->pages()->count(); ++i) {
            turnTo(sheet, i);
            found << sheet->pages()->tabText(i);
        }
        found << AccessibleTexts(sheet);
        auto* list = control<QComboBox>(sheet, "DispLanguage");
        for (int i = 0; i < list->count(); ++i) {
            languages << list->itemText(i);
        }
    });
    // The translator is removed and deleted after the run so later tests run without it.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    const QString japaneseItem = QStringLiteral("日本語 (Japanese)");
    // Keeps only texts that hold Japanese characters, except the one list item that names Japanese
    // in Japanese; anything left fails the test.
    found.removeIf([&](const QString& text) { return !text.contains(japanese) || text == japaneseItem; });
    EXPECT_EQ(found, QStringList());
    EXPECT_EQ(languages, (QStringList{QStringLiteral("Same as the desktop"),
                                      QStringLiteral("日本語 (Japanese)"), QStringLiteral("English")}));
}

TEST_F(SettingsSheetTest, StorageNoticeSaysWhetherTheSelectedPlaceKeepsCopiesInMemory)
{
    // MemoryFolderScope yields an empty path where no memory file system exists, and the test is
    // skipped then.
    MemoryFolderScope memory;
    if (memory.path().isEmpty()) {
        GTEST_SKIP() << "no memory file system at /dev/shm";
    }
    const QString inMemory = memory.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(inMemory));
    prompts.scriptFolders({inMemory});
    QStringList notices;
    ASSERT_EQ(runSheet(
                  SettingsDialog::WorkingFolderPage,
                  [&](SettingsDialog* sheet) {
                      auto* notice = control<QLabel>(sheet, "storageNotice");
                      notices << notice->text(); // the default here: the disk folder of the test's home
                      control<QRadioButton>(sheet, "specifiedLocation")->click();
                      notices << notice->text(); // the example in the home, on a disk
                      control<QPushButton>(sheet, "browse")->click();
                      notices << notice->text(); // the chosen folder in memory
                      control<QRadioButton>(sheet, "defaultLocation")->click();
                      notices << notice->text();
                      // When KURA_SHOT is set, a picture of the sheet is saved to the path it
                      // holds.
                      if (qEnvironmentVariableIsSet("KURA_SHOT")) {
                          sheet->grab().save(qEnvironmentVariable("KURA_SHOT"));
                      }
                  },
                  false),
              Result::Cancelled)
        << shownMessages();
    // Only the folder in memory changes the notice, and picking the default again restores the
    // first text; Cancel saves none of it.
    ASSERT_EQ(notices.size(), 4);
    EXPECT_FALSE(notices[0].isEmpty());
    EXPECT_EQ(notices[1], notices[0]);
    EXPECT_NE(notices[2], notices[0]);
    EXPECT_TRUE(notices[2].contains(QStringLiteral("メモリー"))) << notices[2].toStdString();
    EXPECT_EQ(notices[3], notices[0]);
}
