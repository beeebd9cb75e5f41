// The window's check of an encrypted folder and `kbx check` give the same verdicts: a tree of
// crafted folders, one kind of problem in each, checked both ways.

#include "engine/ContainerFormat.h"
#include "operations/OperationsFixture.h"
#include "operations/check/FolderCheckRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every case folder is made directly under the fixture's root, so the window's check and the
// command line both walk the same tree when they are given root.
class FolderCheckVerdictTest : public OperationsTest
{
protected:
    // A folder of the tree for one case.
    QString folder(const QString& name)
    {
        // QDir::mkpath also creates missing parents and succeeds when the folder already exists,
        // so calling folder twice with one name returns the same path.
        const QString made = root + QLatin1Char('/') + name;
        EXPECT_TRUE(QDir().mkpath(made));
        return made;
    }

    // The verdict as both sides word it: the keyword, the path below the folder checked and, for
    // a file that opens with the key, its original name.
    static QString verdict(const QString& keyword, const QString& relative, const QString& name = QString())
    {
        // Example: verdict("damaged", "d/f.kbxf", "b.txt") gives "damaged d/f.kbxf (b.txt)", and
        // an empty name gives just "damaged d/f.kbxf". Both sides are then compared as plain
        // sorted strings.
        return keyword + QLatin1Char(' ') + relative +
               (name.isEmpty() ? QString() : QStringLiteral(" (") + name + ")");
    }

    // Finding paths are absolute, so they are made relative to root to compare with the expected
    // list. The command line's path field is used as it comes, so it has to be in this same form
    // for the comparison to hold.
    QString relative(const QString& path) const { return QDir(root).relativeFilePath(path); }

    // What the window's command finds.
    QStringList windowVerdicts(CheckSummary* summary)
    {
        // NameNotText and Unreadable both map to "unreadable", so the window's finer split becomes
        // the single word the expected list uses. A kind missing from this table would produce an
        // empty keyword, because QHash::value returns a default QString.
        static const QHash<int, QString> keywords = {
            {CheckFinding::Damaged, "damaged"},          {CheckFinding::OtherPassword, "other-password"},
            {CheckFinding::NewerFormat, "newer-format"}, {CheckFinding::Unreadable, "unreadable"},
            {CheckFinding::NameNotText, "unreadable"},   {CheckFinding::Plain, "plain"},
            {CheckFinding::Duplicate, "duplicate"},      {CheckFinding::UnusableName, "unusable-name"},
            {CheckFinding::Partial, "partial"},          {CheckFinding::NotAFile, "not-a-file"},
            {CheckFinding::Conflict, "conflict"}};
        FolderCheckRun check(root, true, engine.slot(engine.findSlot(root)), 2);
        // The stop callback always answers false, so the check runs to the end, and the progress
        // callback does nothing. Run must still return 0 although problems are found: problems
        // come back as findings, not as a failed run.
        EXPECT_EQ(check.Run([] { return false; }, [] {}), 0);
        *summary = check.summary();
        QStringList verdicts;
        for (const CheckFinding& finding : check.findings()) {
            // Only these three kinds get the original name in parentheses, which matches the
            // expected entries built with a name: damaged, conflict and unusable-name.
            const bool named = finding.kind == CheckFinding::Damaged ||
                               finding.kind == CheckFinding::UnusableName ||
                               finding.kind == CheckFinding::Conflict;
            verdicts.append(verdict(keywords.value(finding.kind), relative(finding.path),
                                    named ? finding.originalName : QString()));
        }
        return verdicts;
    }

    // What `kbx check -r --json` finds, and its exit code.
    QStringList kbxVerdicts(QJsonObject* summary, int* exitCode)
    {
        QProcess kbx;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME points the command at a config folder inside the test area. LC_ALL fixes
        // a UTF-8 locale, so non-ASCII paths in the JSON come back as the same QStrings the window
        // produces.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("kbx-config")));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        kbx.setProcessEnvironment(environment);
        kbx.start(QStringLiteral(KBX_BINARY),
                  {QStringLiteral("check"), QStringLiteral("-r"), QStringLiteral("--json"), root});
        EXPECT_TRUE(kbx.waitForStarted(10000));
        // The password is written to standard input with a newline. Closing the write channel then
        // gives the command end-of-file if it reads again.
        kbx.write(QByteArray(Password) + '\n');
        kbx.closeWriteChannel();
        // Both timeouts are in milliseconds: 10 s to start and 120 s to check the whole tree.
        EXPECT_TRUE(kbx.waitForFinished(120000));
        *exitCode = kbx.exitCode();
        // If standard output is not JSON, fromJson yields a null document whose object() is empty.
        // The verdict list then stays empty, and the expectation below prints the command's error
        // output.
        const QJsonObject report = QJsonDocument::fromJson(kbx.readAllStandardOutput()).object();
        *summary = report.value(QStringLiteral("summary")).toObject();
        QStringList verdicts;
        for (const QJsonValue& problem : report.value(QStringLiteral("problems")).toArray()) {
            // Each verdict is the status, one space and the path field joined exactly as given. No
            // keyword table is used on this side, so the status words must already match the
            // expected ones.
            verdicts.append(problem[QStringLiteral("status")].toString() + QLatin1Char(' ') +
                            problem[QStringLiteral("path")].toString());
        }
        // The tree always holds problems, so an empty list means the command failed. Its standard
        // error is attached to the failure.
        EXPECT_FALSE(verdicts.isEmpty()) << kbx.readAllStandardError().toStdString();
        return verdicts;
    }

    // Reads the whole file, lets change edit the bytes in place, and writes the result back over
    // the same path.
    static void rewrite(const QString& file, const std::function<void(QByteArray&)>& change)
    {
        QByteArray bytes = ReadTestFile(file);
        change(bytes);
        WriteTestFile(file, bytes);
    }
};

} // namespace

// Each kind of problem gets its own subfolder, and its expected verdict is added right where the
// case is built. Both sides are then checked against one sorted list, and every summary counter is
// compared.
TEST_F(FolderCheckVerdictTest, WindowAndCommandLineFindTheSameProblems)
{
    QStringList expected;
    // Two sound containers, one in a subfolder and one at the top, count as whole and produce no
    // verdict.
    encrypt(folder(QStringLiteral("whole")), QStringLiteral("a.txt"));
    encrypt(root, QStringLiteral("top.txt"));

    const QString damaged = encrypt(folder(QStringLiteral("damaged")), QStringLiteral("b.txt"));
    // One byte, 20 from the end, is XORed with a nonzero value, so it always changes. The body
    // breaks while the name b.txt can still be read, because the expected damaged verdict carries
    // that name.
    rewrite(damaged,
            [](QByteArray& bytes) { bytes[bytes.size() - 20] = char(bytes.at(bytes.size() - 20) ^ 0x5a); });
    expected.append(verdict("damaged", relative(damaged), QStringLiteral("b.txt")));

    // A temporary key with another password writes c.txt, so the folder's own key cannot open it
    // and the verdict has no name.
    ASSERT_FALSE(engine.SetTemporaryKey(QStringLiteral("Other-pass1"), QString()).isEmpty());
    const QString other = EncryptTestFile(crypt, path(QString()), folder(QStringLiteral("other")),
                                          QStringLiteral("c.txt"), CryptEngine::TemporarySlotName, "x");
    expected.append(verdict("other-password", relative(other)));

    const QString newer = encrypt(folder(QStringLiteral("newer")), QStringLiteral("n.txt"));
    // The first 384 bytes are deciphered with the intrinsic key, one byte is changed and they are
    // enciphered again, so only the claimed format differs. An ASSERT inside this lambda returns
    // only from the lambda.
    rewrite(newer, [this](QByteArray& bytes) {
        QByteArray header = bytes.left(384);
        ASSERT_EQ(engine.DecipherWithIntrinsicKey(header.data(), header.size()), 0);
        header[28] = '3';
        ASSERT_EQ(engine.EncipherWithIntrinsicKey(header.data(), header.size()), 0);
        bytes.replace(0, 384, header);
    });
    expected.append(verdict("newer-format", relative(newer)));

    const QString plain = folder(QStringLiteral("plain")) + QStringLiteral("/notes.txt");
    // Ordinary text under an ordinary file name is reported as plain.
    WriteTestFile(plain, "not encrypted");
    expected.append(verdict("plain", relative(plain)));

    // The name has the container form, but 500 'z' bytes cannot be read as a container, so the
    // file is reported as unreadable.
    const QString unreadable = folder(QStringLiteral("unreadable")) + QLatin1Char('/') +
                               ContainerFormat::ContainerFileName(QUuid::createUuid());
    WriteTestFile(unreadable, QByteArray(500, 'z'));
    expected.append(verdict("unreadable", relative(unreadable)));

    const QString twice = folder(QStringLiteral("twice"));
    // Encrypting d.txt twice into one folder gives two containers that hold the same original
    // name. The verdict names the shared original path twice/d.txt, not either container.
    encrypt(twice, QStringLiteral("d.txt"));
    encrypt(twice, QStringLiteral("d.txt"));
    expected.append(verdict("duplicate", relative(twice) + QStringLiteral("/d.txt")));

    // A sync tool's conflict copy shares its original's name by right: a conflict, no duplicate.
    const QString synced = folder(QStringLiteral("synced"));
    const QString mine = encrypt(synced, QStringLiteral("s.txt"));
    // completeBaseName drops only the last suffix, so the copy keeps the original container's base
    // name plus the conflict suffix. Both files still open, and both count as whole.
    const QString theirs = synced + QLatin1Char('/') + QFileInfo(mine).completeBaseName() +
                           QStringLiteral(".sync-conflict-20261213-101010-ABC1234.kbxf");
    ASSERT_TRUE(QFile::rename(encrypt(synced, QStringLiteral("s.txt")), theirs));
    expected.append(verdict("conflict", relative(theirs), QStringLiteral("s.txt")));

    // Stored names no restore can use.
    const QString names = folder(QStringLiteral("names"));
    // For each stored name, a sound container is copied under a fresh container name carrying that
    // name, and the source is removed. Only the crafted copy remains, counted both as whole and as
    // unusable-name.
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        const QString source = encrypt(names, QStringLiteral("e.txt"));
        const QString crafted =
            names + QLatin1Char('/') + ContainerFormat::ContainerFileName(QUuid::createUuid());
        ASSERT_EQ(crypt.RenameContainer(source, crafted, name, root, false), 0) << shownMessages();
        QFile::remove(source);
        expected.append(verdict("unusable-name", relative(crafted), name));
    }

    const QString left = folder(QStringLiteral("left"));
    // A leftover dot-named .kbxpart file is what the check reports as partial.
    const QString partial = left + QStringLiteral("/.f.kbxf.kbxpart");
    WriteTestFile(partial, "half a container");
    expected.append(verdict("partial", relative(partial)));
    const QString dangling = left + QStringLiteral("/gone.kbxf");
    // A dangling symlink and a FIFO both carry the container suffix but are not regular files.
    // Opening a FIFO for reading blocks until a writer appears, so it has to be classified without
    // being opened.
    ASSERT_EQ(symlink("nowhere.kbxf", QFile::encodeName(dangling).constData()), 0);
    const QString pipe = left + QStringLiteral("/pipe.kbxf");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    expected.append(verdict("not-a-file", relative(dangling)));
    expected.append(verdict("not-a-file", relative(pipe)));
    // Sorting both lists removes any dependence on the order in which each side walks the tree.
    expected.sort();

    CheckSummary summary;
    QStringList window = windowVerdicts(&summary);
    QJsonObject kbxSummary;
    int exitCode = -1;
    QStringList command = kbxVerdicts(&kbxSummary, &exitCode);
    window.sort();
    command.sort();
    EXPECT_EQ(window, expected);
    EXPECT_EQ(command, expected);
    // Exit code 1 is what the test expects from a run that found problems.
    EXPECT_EQ(exitCode, 1);
    EXPECT_FALSE(summary.clean());
    // Each window counter must equal the JSON summary field of the same name. toInteger(-1) makes
    // a missing field fail instead of quietly reading as 0.
    const std::pair<const char*, qint64> counts[] = {
        {"checked", summary.checked},       {"whole", summary.whole},
        {"damaged", summary.damaged},       {"foreign", summary.foreign},
        {"unreadable", summary.unreadable}, {"plain", summary.plain},
        {"duplicates", summary.duplicates}, {"unusableNames", summary.unusableNames},
        {"partial", summary.partial},       {"notFiles", summary.notFiles},
        {"conflicts", summary.conflicts}};
    for (const auto& [key, value] : counts) {
        EXPECT_EQ(kbxSummary.value(QLatin1String(key)).toInteger(-1), value) << key;
    }
    // whole, top, the twice-named pair, the conflict copy and its original, the three crafted names
    EXPECT_EQ(summary.whole, 2 + 2 + 2 + 3);
}

// Six sound containers sit at root. The stop callback answers false on calls 1 to 3 and true from
// call 4, so the check ends part way through.
TEST_F(FolderCheckVerdictTest, StoppedCheckSaysSoAndNamesNothingItDidNotCheck)
{
    for (int i = 0; i < 6; ++i) {
        encrypt(root, QStringLiteral("f%1.txt").arg(i));
    }
    FolderCheckRun check(root, true, engine.slot(engine.findSlot(root)), 1);
    int asked = 0;
    ASSERT_EQ(check.Run([&] { return ++asked > 3; }, [] {}), 0);
    // A stopped check is incomplete and therefore not clean, even though everything it reached was
    // whole.
    EXPECT_FALSE(check.summary().complete);
    EXPECT_FALSE(check.summary().clean());
    EXPECT_LT(check.summary().checked, 6);
    EXPECT_EQ(check.summary().whole, check.summary().checked);
    // Files the check never reached are not named, so no finding is reported at all.
    EXPECT_TRUE(check.findings().isEmpty());
}
