/*
 * Tests that the settings file is created on first start, saved in a fixed key order as UTF-16
 * text after a byte-order mark, read back even when edited by hand, and replaced whole by each
 * save. The helper utf16Text and the fixture's writeIni are the two halves of that encoding. With
 * them a test can write a file by hand and compare saved text as a QString. LoadSettingsAtStartup,
 * LoadSettings and the two save calls work on the data folder of the store fixture. Shown messages
 * are checked through that fixture's message recorder.
 */
#include "store/settings/SettingsFile.h"

#include "store/StoreTestFixture.h"
#include "support/FixedLanguage.h"
#include "util/MessageText.h"

#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Decodes a saved file for comparison by skipping the two-byte mark and reading the rest as
// host-order UTF-16 units. For example, 10 bytes give 4 characters, and an odd trailing byte is
// dropped.
QString utf16Text(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

// Fixture that knows the settings file path of the fixture's data folder and can write that file
// by hand.
class SettingsFileTest : public StoreTest
{
protected:
    QString iniPath() const { return SettingsFilePath(dataFolder()); }
    // Writes text in the form the saves use: the FF FE mark, then text.size() UTF-16 units copied
    // byte for byte, two bytes each.
    void writeIni(const QString& text)
    {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        writeFile(iniPath(), bytes);
    }
};

} // namespace

TEST_F(SettingsFileTest, FirstStartCreatesTheFileAndSavesEveryKeyInOrder)
{
    const QString folder = path(QStringLiteral("config/kurasoft/KBXcl1"));
    SettingsRecord record;
    record.contentsView = ContentsViewMode(9); // overwritten by the load
    bool firstStart = false;
    // On first start neither the folder nor the file exists yet. The load creates them, sets
    // firstStart and resets the record to its defaults, so the odd view mode set above is gone.
    ASSERT_EQ(LoadSettingsAtStartup(record, folder, &firstStart), 0);
    EXPECT_TRUE(firstStart);
    // The new file holds only the mark, with no sections and no keys.
    EXPECT_EQ(readFile(SettingsFilePath(folder)), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(record, SettingsRecord());

    record.windowMaximized = true;
    record.treePaneWidth = 333;
    record.moveOnEncryptedTakeOutDrop = true;
    record.language = LanguageChoice(-4);   // a choice this version does not know is kept
    record.version = QStringLiteral("0.9"); // always written as this version
    ASSERT_EQ(SaveSettingsAtExit(record, folder), 0);
    const QByteArray bytes = readFile(SettingsFilePath(folder));
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Keys are written section by section in this fixed order. VL gets the program's version
    // rather than the record's text, and DispLanguage keeps the unknown -4 exactly as given.
    EXPECT_EQ(utf16Text(bytes),
              QStringLiteral("[Base]\r\nVL=1.72\r\n"
                             "[Disp]\r\nDispMode=0\r\nTitleMode=0\r\nSizeMfMax=1\r\n"
                             "SizeMfHigh=520\r\nSizeMfWidth=775\r\nSizeTvWidth=333\r\n"
                             "SizeLv2Width=120\r\nExtNonAplFlg=1\r\nLv1WidthTi=270\r\n"
                             "Lv1WidthMs=80\r\nLv1WidthSr=130\r\nLv1WidthMt=140\r\n"
                             "Lv1WidthAt=140\r\nDispLanguage=-4\r\n"
                             "[Action]\r\nAngoOutNameMode=0\r\nReturnAngoMsgFlg=1\r\n"
                             "ExecProcEndWaitFlg=1\r\nReadOnlyMsgDispFlg=1\r\n"
                             "UsbAutoKaijyoFlg=0\r\nProcEndMsgFlg=1\r\nOutReadOnlyFlg=1\r\n"
                             "DandDDecryFlg=1\r\nOutsideReWriteSkipFlg=0\r\nOutsideDDMoveFlg=1\r\n"
                             "NewFolderFormat2Flg=0\r\n"));

    SettingsRecord next;
    // The second load finds the file, so firstStart is cleared and every changed field comes back.
    // Only the version differs: it is read back from the VL that was written.
    ASSERT_EQ(LoadSettingsAtStartup(next, folder, &firstStart), 0);
    EXPECT_FALSE(firstStart);
    record.version = SettingsVersion;
    EXPECT_EQ(next, record); // started maximised, with the changed widths
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

// The language chosen in the settings goes before the environment's; "the desktop's", a value this
// version does not know, or no file leave the environment's choice.
TEST_F(SettingsFileTest, LanguageChosenInTheSettingsIsFixedAtStartUp)
{
    const struct
    {
        const char* name;
        const char* line; // nullptr: no settings file
        bool fixed;
        TextLanguage language;
    } cases[] = {
        {"English", "DispLanguage=2", true, TextLanguage::English},
        {"Japanese", "DispLanguage=1", true, TextLanguage::Japanese},
        {"the desktop's", "DispLanguage=0", false, TextLanguage::Japanese},
        {"unknown value", "DispLanguage=9", false, TextLanguage::Japanese},
        {"key missing", "TitleMode=1", false, TextLanguage::Japanese},
        {"no file", nullptr, false, TextLanguage::Japanese},
    };
    // Each row starts with the environment fixed to Japanese and no file. A file holding only the
    // row's line is written when the row has one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FixedLanguage japanese(TextLanguage::Japanese); // what the environment chose here
        QFile::remove(iniPath());
        if (c.line) {
            writeIni(QStringLiteral("[Base]\r\nVL=1.72\r\n[Disp]\r\n") + QLatin1String(c.line) +
                     QStringLiteral("\r\n"));
        }
        // The result is true only when the file names Japanese (1) or English (2), and then
        // LanguageInUse follows the file. In every other row the environment's Japanese stays.
        EXPECT_EQ(FixLanguageFromSettings(dataFolder()), c.fixed);
        EXPECT_EQ(LanguageInUse(), c.language);
    }
}

TEST_F(SettingsFileTest, NewerVersionStopsStartUp)
{
    const struct
    {
        const char* version;
        bool refused;
    } cases[] = {
        {"1.8", true}, {"2.0", true}, {"1.720", true}, {"1.10", false}, {"1.72", false}, {"", false},
    };
    // The rows fit a comparison of version texts rather than numbers. "1.720" is refused although
    // it equals 1.72 as a number, while "1.10" and an empty VL pass.
    for (const auto& c : cases) {
        // The row number is the element's distance from the start of the table.
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        messages.clear();
        writeIni(QStringLiteral("[Base]\r\nVL=%1\r\n[Disp]\r\nDispMode=2\r\n").arg(QLatin1String(c.version)));
        const QByteArray before = readFile(iniPath());
        SettingsRecord record;
        EXPECT_EQ(LoadSettingsAtStartup(record, dataFolder()), c.refused ? -1 : 0) << c.version;
        // The record is filled from the file even when start-up is refused, so DispMode=2 reaches
        // contentsView as Details in every row.
        EXPECT_EQ(record.contentsView, ContentsViewMode::Details);
        if (c.refused) {
            EXPECT_EQ(messages.texts(), QStringList{MsgA(592) + dataFolder()}) << c.version;
            EXPECT_EQ(messages.shown().value(0).style.icon, MsgIcon::Error);
        } else {
            EXPECT_TRUE(messages.shown().isEmpty()) << c.version;
        }
        // No load rewrites the file, whether refused or accepted, so its bytes stay as written.
        EXPECT_EQ(readFile(iniPath()), before);
    }
}

// A file edited by hand or by another tool: values are taken as written, a text that is no
// number is 0, missing keys take their defaults, and a save keeps the lines it does not own.
TEST_F(SettingsFileTest, HandEditedFileReadsAsWrittenAndKeepsForeignLines)
{
    // The file uses lower-case section and key names, spaces around a key and its value, a
    // negative size, a value that is not a number, an unknown key Mine and a foreign section.
    writeIni(QStringLiteral("[disp]\r\n  sizemfwidth = 0 \r\nSizeMfHigh=-20\r\nDispMode=two\r\nMine=1\r\n"
                            "[Other]\r\nX=y\r\n"));
    SettingsRecord record;
    // Names match without regard to case and values are trimmed, so sizemfwidth sets windowWidth
    // to 0. The value "two" reads as 0, which is LargeIcons. Keys that are absent keep their
    // defaults, and so does the version, "1.72".
    ASSERT_EQ(LoadSettings(record, dataFolder()), 0);
    EXPECT_EQ(record.windowWidth, 0);
    EXPECT_EQ(record.windowHeight, -20);
    EXPECT_EQ(record.contentsView, ContentsViewMode::LargeIcons);
    EXPECT_FALSE(record.showAllExtensions);
    EXPECT_TRUE(record.offerTextProgramForUnknownTypes);
    EXPECT_EQ(record.version, QStringLiteral("1.72"));

    record.contentsView = ContentsViewMode::Details;
    ASSERT_TRUE(SaveSettings(record, dataFolder()));
    const QString text = utf16Text(readFile(iniPath()));
    // The save keeps the section and key spellings found in the file and drops the padding. It
    // rewrites DispMode in place as 2, keeps Mine, and appends the keys [Disp] was missing after
    // the lines already there.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("[disp]\r\nsizemfwidth=0\r\nSizeMfHigh=-20\r\nDispMode=2\r\nMine=1\r\n"
                                       "TitleMode=0\r\n")))
        << text.toStdString();
    // The foreign section keeps its place. The sections the file lacked, [Base] and [Action], are
    // added after it.
    EXPECT_TRUE(text.contains(QStringLiteral("[Other]\r\nX=y\r\n[Base]\r\nVL=1.72\r\n[Action]\r\n")));
    SettingsRecord again;
    LoadSettings(again, dataFolder());
    EXPECT_EQ(again, record);
}

TEST_F(SettingsFileTest, DataFolderThatCannotBeMadeStopsStartUp)
{
    // A plain file named blocked makes it impossible to create any folder below it.
    writeFile(path(QStringLiteral("blocked")), "x");
    const QString folder = path(QStringLiteral("blocked/KBXcl1"));
    SettingsRecord record;
    EXPECT_EQ(LoadSettingsAtStartup(record, folder), -1);
    ASSERT_EQ(messages.shown().size(), 1);
    const QString text = messages.texts().first();
    EXPECT_TRUE(text.startsWith(MsgA(142))) << text.toStdString();
    // The message ends with the folder in parentheses on a line of its own.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n( ") + folder + QStringLiteral(" )"))) << text.toStdString();
}

// kill -9 at random moments of a settings save: the file is always one whole version, the old
// or the new, never a mixture or a stub.
TEST_F(SettingsFileTest, SaveKilledAtAnyMomentLeavesAWholeFile)
{
    // Records the exact bytes of two saves that differ only in view mode, 0 and 1. Every content
    // seen after a kill must equal one of them.
    ASSERT_EQ(EnsureSettingsFile(dataFolder()), 0);
    QByteArray versions[2];
    for (int version = 0; version < 2; ++version) {
        SettingsRecord record;
        record.contentsView = ContentsViewMode(version);
        ASSERT_EQ(SaveSettingsAtExit(record, dataFolder()), 0);
        versions[version] = readFile(SettingsFilePath(dataFolder()));
    }
    ASSERT_NE(versions[0], versions[1]);
    // A fixed seed makes the kill moments the same on every run.
    QRandomGenerator random(19);
    int kills = 0;
    while (kills < 60) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop and SIGKILL ends it. No cleanup runs in the child, so a
        // save can be cut off at any point.
        if (child == 0) {
            // Saves the two versions in turn until it is killed.
            for (int round = 0;; ++round) {
                SettingsRecord record;
                record.contentsView = ContentsViewMode(round % 2);
                SaveSettingsAtExit(record, dataFolder());
            }
        }
        ::usleep(useconds_t(random.bounded(20000)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have died from the signal, not by exiting; otherwise the kill proved
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        const QByteArray content = readFile(SettingsFilePath(dataFolder()));
        // This holds only if each save replaces the file as a whole and never leaves it partly
        // written.
        ASSERT_TRUE(content == versions[0] || content == versions[1]) << "kill " << kills;
    }
}
