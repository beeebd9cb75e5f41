/*
 * Drives the kbx command-line tool end to end through the fixture's helpers. Each test writes
 * plain files and containers into the fixture's folder, runs the binary, and checks exit codes,
 * standard output, standard error and the files left on disk. Exit codes follow one scheme
 * throughout: 0 for success, 1 when a command is refused or fails, 2 for usage errors. Most tests
 * call kbx and feed it a password line. The last few start QProcess directly so they can set a
 * file-size limit, feed endless input, or kill the child partway through a write.
 */
#include "cli/KbxFixture.h"
#include "engine/ContainerCrypt.h"
#include "engine/FormatConstants.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/FileModes.h"
#include "support/RecordingMessageService.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real kbx binary, run as a child process with its password on standard input.

namespace {

TEST_F(KbxTest, RoundTripRestoresContentAndModificationTime)
{
    // The date is given in UTC, and at the end it is compared as whole seconds since the epoch, so
    // the machine's time zone does not affect the result.
    const QDateTime modified = QDateTime::fromString(QStringLiteral("2021-03-04T05:06:07Z"), Qt::ISODate);
    // Empty, exactly one cipher block, and incompressible data over several body chunks.
    const QList<QByteArray> contents = {QByteArray(), QByteArray("0123456789abcdef"),
                                        pseudoRandomBytes(300001, 7)};
    // Each pass reuses the same source and container paths. Encrypting over the previous pass's
    // container is allowed because that target is already a container.
    for (const QByteArray& content : contents) {
        // Tags failures with the content size (0, 16 or 300001), which tells the three passes
        // apart.
        SCOPED_TRACE(content.size());
        // Clears the previous pass's output so that the single-entry check below can only see what
        // this decrypt wrote.
        QDir(path(QStringLiteral("out"))).removeRecursively();
        const QString source = writeFile(QStringLiteral("src/report.txt"), content);
        ASSERT_TRUE(setModified(source, modified));
        const QString container = path(QStringLiteral("report.kbxf"));
        KbxResult run = kbx({QStringLiteral("encrypt"), source, container}, line(Password));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // A stored copy equal to its input would mean nothing was enciphered. The check also holds
        // for the empty case, since the container is not empty.
        EXPECT_NE(readFile(container), content);

        const QString out = makeFolder(QStringLiteral("out"));
        run = kbx({QStringLiteral("decrypt"), container, out}, line(Password));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString plain = out + QStringLiteral("/report.txt");
        // Decrypting into a folder prints the path of the file it created, here out/report.txt,
        // taken from the stored name rather than from the container's name.
        EXPECT_EQ(run.out.trimmed(), plain);
        EXPECT_EQ(readFile(plain), content);
        EXPECT_EQ(QFileInfo(plain).lastModified().toSecsSinceEpoch(), modified.toSecsSinceEpoch());
        EXPECT_EQ(entriesOf(out), QStringList{QStringLiteral("report.txt")});
    }
}

// Covers both kinds of target: a folder that already holds the stored name, and an existing file
// given by its own path.
TEST_F(KbxTest, DecryptNeverOverwritesWithoutForce)
{
    const QString container = encryptReport("secret text");
    const QString out = makeFolder(QStringLiteral("out"));
    const QString named = writeFile(QStringLiteral("out/report.txt"), "old one");
    const QString other = writeFile(QStringLiteral("keep.txt"), "old two");

    // Each refused run must exit 1 and mention --force on standard error. The contents checked
    // afterwards show that neither run wrote anything.
    for (const QString& target : {out, other}) {
        const KbxResult run = kbx({QStringLiteral("decrypt"), container, target}, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1String("--force"))) << run.err.toStdString();
    }
    EXPECT_EQ(readFile(named), "old one");
    EXPECT_EQ(readFile(other), "old two");

    // Here --force comes before the positional arguments, and it lets the same existing file be
    // replaced by the decrypted text.
    const KbxResult run =
        kbx({QStringLiteral("decrypt"), QStringLiteral("--force"), container, other}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(other), "secret text");
}

// Uses 200000 incompressible bytes, so a failed decrypt would have had a large body to write if it
// had started writing.
TEST_F(KbxTest, WrongPasswordFailsAndLeavesNoOutput)
{
    const QString container = encryptReport(pseudoRandomBytes(200000, 3));
    const QByteArray before = readFile(container);
    const QString out = makeFolder(QStringLiteral("out"));

    // The first target is the folder, which would hold the stored name. The second is an explicit
    // file path inside that folder. Neither may appear, and the folder must stay empty.
    for (const QString& target : {out, out + QStringLiteral("/named.txt")}) {
        const KbxResult run = kbx({QStringLiteral("decrypt"), container, target}, line(OtherPassword));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_EQ(entriesOf(out), QStringList()); // neither the output nor a temporary file
    }
    // An empty standard input gives no password at all.
    EXPECT_EQ(kbx({QStringLiteral("decrypt"), container, out}).exitCode, 1);
    EXPECT_EQ(entriesOf(out), QStringList());
    // Failed decrypts must also leave the container itself byte-for-byte unchanged.
    EXPECT_EQ(readFile(container), before);
}

// Plain info needs no password and shows only the open header. The --key variant reads a password
// and adds the enciphered fields.
TEST_F(KbxTest, InfoShowsTheOpenHeaderAndWithKeyWhatThePasswordOpens)
{
    const QDateTime modified = QDateTime::fromString(QStringLiteral("2022-11-12T13:14:15Z"), Qt::ISODate);
    const QString source = writeFile(QStringLiteral("src/report.txt"), "twelve bytes");
    ASSERT_TRUE(setModified(source, modified));
    const QString container = path(QStringLiteral("report.kbxf"));
    // With no --format option the container is written in format 001, as the info output below
    // confirms.
    ASSERT_EQ(kbx({QStringLiteral("encrypt"), QStringLiteral("--hint=pet's name"), source, container},
                  line(Password))
                  .exitCode,
              0);

    KbxResult run = kbx({QStringLiteral("info"), container});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("status: encrypted file\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("format: 001\n")));
    EXPECT_TRUE(run.out.contains(QLatin1String("hint: pet's name\n")));
    // "twelve bytes" is 12 characters, so the open header records the plaintext size.
    EXPECT_TRUE(run.out.contains(QLatin1String("size: 12\n")));
    EXPECT_FALSE(run.out.contains(QLatin1String("report"))) << "the name needs the password";

    run = kbx({QStringLiteral("info"), QStringLiteral("--key"), container}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The stored modification time is printed in local time, so the expected text is built with
    // the same conversion and pattern.
    const QString localModified = modified.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    for (const QString& expected :
         {QStringLiteral("status: readable"), QStringLiteral("name: report.txt"), QStringLiteral("size: 12"),
          QStringLiteral("modified: ") + localModified}) {
        EXPECT_TRUE(run.out.contains(expected + QLatin1Char('\n'))) << run.out.toStdString();
    }
    // The encryption time is whenever this test ran, so only its shape is checked. MultilineOption
    // lets ^ and $ match the start and end of each output line.
    const QRegularExpression encryptedAt(
        QStringLiteral("^encrypted: \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"),
        QRegularExpression::MultilineOption);
    EXPECT_TRUE(encryptedAt.match(run.out).hasMatch()) << run.out.toStdString();

    run = kbx({QStringLiteral("info"), QStringLiteral("--key"), container}, line(OtherPassword));
    // A wrong password still prints a status line, then exits 1 without showing the name.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QLatin1String("status: other password\n")));
    EXPECT_FALSE(run.out.contains(QLatin1String("report.txt")));

    // A plain file is reported as not encrypted, with exit 1, whether or not --key asks for a
    // password.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("info"), source},
          QStringList{QStringLiteral("info"), QStringLiteral("--key"), source}}) {
        run = kbx(arguments, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.contains(QLatin1String("status: not an encrypted file\n")))
            << run.out.toStdString();
    }
}

// The stored name comes from whoever wrote the file: decrypting into a folder must not let it
// lead anywhere but into that folder.
TEST_F(KbxTest, DecryptIntoFolderRefusesAStoredNameWithAPath)
{
    const QString container = encryptReport("payload");
    const QString crafted = path(QStringLiteral("crafted.kbxf"));
    // Copies the container with "../escaped.txt" as its stored name. Decrypting into nested/out
    // would resolve that name to nested/escaped.txt, which is checked for below.
    ASSERT_TRUE(writeWithStoredName(container, crafted, QStringLiteral("../escaped.txt")));
    const QString out = makeFolder(QStringLiteral("nested/out"));
    const KbxResult run = kbx({QStringLiteral("decrypt"), crafted, out}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nested/escaped.txt"))));
    EXPECT_EQ(entriesOf(out), QStringList());
}

// Format 001 keeps its hint unsealed; format 002 seals it with the header, so its password
// seals it again and a wrong one changes nothing.
TEST_F(KbxTest, SetHintChangesTheHintAndNothingElse)
{
    // Format "1" stores its hint unsealed and format "2" seals it. Each format gets its own
    // container file, report1.kbxf and report2.kbxf.
    for (const char* format : {"1", "2"}) {
        SCOPED_TRACE(format);
        const bool strong = QByteArray(format) == "2";
        const QString source = writeFile(QStringLiteral("src/report.txt"), "content stays");
        const QString container = path(QStringLiteral("report%1.kbxf").arg(QLatin1String(format)));
        ASSERT_EQ(kbx({QStringLiteral("encrypt"), QStringLiteral("--format"), QLatin1String(format),
                       QStringLiteral("--hint"), QStringLiteral("old hint"), source, container},
                      line(Password))
                      .exitCode,
                  0);
        // Runs plain info, without a password, and checks for the exact hint line.
        const auto hintShown = [&](const QString& hint) {
            return kbx({QStringLiteral("info"), container})
                .out.contains(QStringLiteral("hint: ") + hint + '\n');
        };
        const QStringList setHint = {QStringLiteral("set-hint"), container, QStringLiteral("ヒントは新しい")};

        // Only the sealed format reads a password for set-hint, so only that format can be given a
        // wrong one.
        if (strong) {
            const QByteArray before = readFile(container);
            const KbxResult wrong = kbx(setHint, line(OtherPassword));
            EXPECT_EQ(wrong.exitCode, 1);
            // A wrong password must be reported as such, not as a system error code. The byte
            // comparison that follows shows the file was left untouched.
            EXPECT_FALSE(wrong.err.contains(QStringLiteral("errno"))) << wrong.err.toStdString();
            EXPECT_EQ(readFile(container), before);
        }
        // Format 1 gets empty standard input, which shows that changing its hint needs no password
        // at all.
        KbxResult run = kbx(setHint, strong ? line(Password) : QByteArray());
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(hintShown(QStringLiteral("ヒントは新しい")));

        // 49 characters is over the hint limit: the password test accepts 48 and refuses 49. The
        // earlier hint must survive the refused run.
        run = kbx({QStringLiteral("set-hint"), container, QString(49, QLatin1Char('h'))}, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(hintShown(QStringLiteral("ヒントは新しい")));

        // After the hint changes, the stored name and the decrypted content must be exactly as
        // they were when the file was encrypted.
        run = kbx({QStringLiteral("info"), QStringLiteral("--key"), container}, line(Password));
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("name: report.txt\n"))) << run.out.toStdString();
        const QString target = path(QStringLiteral("plain%1.txt").arg(QLatin1String(format)));
        ASSERT_EQ(kbx({QStringLiteral("decrypt"), container, target}, line(Password)).exitCode, 0);
        EXPECT_EQ(readFile(target), "content stays");
    }
}

TEST_F(KbxTest, RenameWritesACopyUnderTheNewName)
{
    const QByteArray content = pseudoRandomBytes(150000, 11);
    // Uses 150000 incompressible bytes so the body is large enough that a verbatim copy of it can
    // be recognised.
    const QString container = encryptReport(content);
    const QByteArray before = readFile(container);
    const QString renamed = path(QStringLiteral("renamed.kbxf"));

    // A longer name needs a larger name block; the body is copied as it is.
    KbxResult run =
        kbx({QStringLiteral("rename"), container, renamed, QStringLiteral("quarterly figures.txt")},
            line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(container), before);
    // "quarterly figures.txt" is longer than "report.txt" and needs a larger name block, so the
    // header size changes. The final 1000 bytes are still identical, which shows the body was
    // copied without being re-enciphered.
    EXPECT_EQ(readFile(renamed).right(1000), before.right(1000));

    run = kbx({QStringLiteral("info"), QStringLiteral("--key"), renamed}, line(Password));
    EXPECT_TRUE(run.out.contains(QLatin1String("name: quarterly figures.txt\n"))) << run.out.toStdString();

    // In place: the file itself is replaced once the copy is complete.
    run = kbx({QStringLiteral("rename"), renamed, renamed, QStringLiteral("final.txt")}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString out = makeFolder(QStringLiteral("out"));
    run = kbx({QStringLiteral("decrypt"), renamed, out}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/final.txt")), content);
    // path(QString()) is the fixture's top folder, where the in-place copy was written.
    EXPECT_EQ(entriesOf(path(QString())).filter(QStringLiteral("kbxpart")), QStringList());

    // A password that does not open the file must not re-encipher its name.
    const QString wrong = path(QStringLiteral("wrong.kbxf"));
    run = kbx({QStringLiteral("rename"), container, wrong, QStringLiteral("x.txt")}, line(OtherPassword));
    // A wrong password refuses the rename, and no target file is created at all.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(wrong));

    // A new name containing a separator is refused with exit 1.
    run = kbx({QStringLiteral("rename"), container, path(QStringLiteral("bad.kbxf")), QStringLiteral("a/b")},
              line(Password));
    EXPECT_EQ(run.exitCode, 1);
}

TEST_F(KbxTest, RawRoundTripKeepsTheZeroFill)
{
    const QByteArray content = pseudoRandomBytes(100, 5);
    // The built-in passphrase is converted from its UTF-16 form to UTF-8, the same encoding in
    // which a typed password reaches standard input.
    const QByteArray builtIn = QString::fromUtf16(FormatConstants::kBuiltInPassphrase).toUtf8();
    // Typed password back with the same; an empty password is the built-in passphrase.
    const QList<QPair<QByteArray, QByteArray>> cases = {
        {"Raw-pass-123", "Raw-pass-123"}, {"", ""}, {"", builtIn}};
    for (const auto& [encryptWith, decryptWith] : cases) {
        SCOPED_TRACE(encryptWith.toStdString() + " / " + decryptWith.toStdString());
        const QString plain = writeFile(QStringLiteral("data.bin"), content);
        // raw-encrypt takes no target. It writes next to the source with ".kbxf2" appended and
        // prints that path.
        const QString enciphered = plain + QStringLiteral(".kbxf2");
        // Removes the previous pass's output so this pass starts from no existing target.
        QFile::remove(enciphered);
        KbxResult run = kbx({QStringLiteral("raw-encrypt"), plain}, line(encryptWith));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), enciphered);
        const QByteArray stored = readFile(enciphered);
        // 100 bytes of input give exactly 112 stored bytes. The stored file is the padded data and
        // nothing more.
        EXPECT_EQ(stored.size(), 112);
        // The first 16 plaintext bytes must not appear anywhere in the stored bytes.
        EXPECT_FALSE(stored.contains(content.left(16)));

        const QString out = makeFolder(QStringLiteral("out"));
        QFile::remove(out + QStringLiteral("/data.bin"));
        run = kbx({QStringLiteral("raw-decrypt"), enciphered, out}, line(decryptWith));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // raw-decrypt keeps the 12 zero bytes that padded 100 up to 112, so the output is 112
        // bytes long.
        EXPECT_EQ(readFile(out + QStringLiteral("/data.bin")), content + QByteArray(12, '\0'));
    }
}

TEST_F(KbxTest, UsageErrorsExitWithTwo)
{
    const QString file = writeFile(QStringLiteral("a.txt"), "a");
    // Cases in order: no arguments, an unknown command, missing positionals, too many positionals,
    // an unknown option, an option missing its value, an option the command does not take, and a
    // value given to a flag.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("encrypt")},
        {QStringLiteral("encrypt"), file},
        {QStringLiteral("decrypt"), file, file, file},
        {QStringLiteral("info"), QStringLiteral("--bogus"), file},
        {QStringLiteral("encrypt"), file, file, QStringLiteral("--hint")},
        {QStringLiteral("set-hint"), QStringLiteral("--force"), file, QStringLiteral("h")},
        {QStringLiteral("info"), QStringLiteral("--key=yes"), file},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const KbxResult run = kbx(arguments, line(Password));
        EXPECT_EQ(run.exitCode, 2);
        // A usage error prints nothing on standard output. The pointer to --help goes to standard
        // error.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QLatin1String("--help"))) << run.err.toStdString();
    }
    // The encrypt cases named the file as both source and target, so the file must still hold "a".
    EXPECT_EQ(readFile(file), "a");

    for (const QString& command :
         {QStringLiteral("encrypt"), QStringLiteral("decrypt"), QStringLiteral("info"),
          QStringLiteral("set-hint"), QStringLiteral("rename"), QStringLiteral("raw-encrypt"),
          QStringLiteral("raw-decrypt")}) {
        const KbxResult run = kbx({command, QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0);
        // Checks for "Usage: kbx " followed by the command and a space, so the text names the
        // right command.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: kbx ") + command + QLatin1Char(' ')));
        // Every line of the options, the second line of a long option text too, is indented.
        const QString options = run.out.section(QStringLiteral("\nOptions:\n"), 1);
        for (const QString& optionLine : options.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(optionLine.startsWith(QStringLiteral("  "))) << optionLine.toStdString();
        }
    }
    EXPECT_EQ(kbx({QStringLiteral("--help")}).exitCode, 0);
    const KbxResult version = kbx({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QLatin1String("kbx ")));
}

// The cases below show the password rules: 7 characters is too short and 8 is enough, 33 is too
// long, and spaces, the euro sign and a full-width letter are refused while U+FF61 is accepted. A
// password equal to its hint is refused, and a hint of 49 characters is refused while 48 is
// accepted.
TEST_F(KbxTest, NewPasswordsFollowTheRules)
{
    const QString source = writeFile(QStringLiteral("a.txt"), "a");
    struct Case
    {
        QString password;
        QString hint;
        // Whether encrypt is expected to exit 0 and create the container. When this is false, it
        // must exit 1 and create nothing.
        bool accepted;
    };
    const QList<Case> cases = {
        {QStringLiteral("Short7!"), QString(), false},
        {QString(33, QLatin1Char('x')), QString(), false},
        {QStringLiteral("has space 123"), QString(), false},
        {QStringLiteral("euro\u20ACsign12"), QString(), false},
        {QStringLiteral("\uFF21bcdefgh1"), QString(), false}, // a full-width letter
        {QStringLiteral("Same-as-hint1"), QStringLiteral("Same-as-hint1"), false},
        {QStringLiteral("Good-pass-1"), QString(49, QLatin1Char('h')), false},
        {QStringLiteral("abcdefgh"), QString(48, QLatin1Char('h')), true},
        {QStringLiteral("Quote\"and\uFF61mark+") + QString(16, QLatin1Char('9')), QString(), true}, // 32
    };
    const QString container = path(QStringLiteral("a.kbxf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        QFile::remove(container);
        QStringList arguments{QStringLiteral("encrypt"), source, container};
        // A null hint means no --hint option at all. It is inserted right after the command, ahead
        // of the positional arguments.
        if (!c.hint.isNull()) {
            arguments.insert(1, QStringLiteral("--hint=") + c.hint);
        }
        // The same password line is kept in a variable so that the follow-up info --key run can
        // open the new container with it.
        const QByteArray input = line(c.password.toUtf8());
        KbxResult run = kbx(arguments, input);
        EXPECT_EQ(run.exitCode, c.accepted ? 0 : 1) << run.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(container), c.accepted);
        if (c.accepted) {
            run = kbx({QStringLiteral("info"), QStringLiteral("--key"), container}, input);
            // The follow-up run is accepted only if its output starts with the readable status,
            // which proves the encrypted password is the one typed.
            EXPECT_TRUE(run.out.startsWith(QLatin1String("status: readable\n"))) << run.out.toStdString();
        }
    }
}

TEST_F(KbxTest, EncryptReplacesAnEncryptedFileButNoOtherFile)
{
    const QString first = writeFile(QStringLiteral("first.txt"), "first");
    const QString second = writeFile(QStringLiteral("second.txt"), "second");
    const QString container = path(QStringLiteral("c.kbxf"));
    // The second encrypt uses a different password and replaces the first container without
    // --force. Decrypting with that second password confirms the replacement.
    ASSERT_EQ(kbx({QStringLiteral("encrypt"), first, container}, line(Password)).exitCode, 0);
    ASSERT_EQ(kbx({QStringLiteral("encrypt"), second, container}, line(OtherPassword)).exitCode, 0);
    const QString plain = path(QStringLiteral("plain.txt"));
    ASSERT_EQ(kbx({QStringLiteral("decrypt"), container, plain}, line(OtherPassword)).exitCode, 0);
    EXPECT_EQ(readFile(plain), "second");

    const QString notes = writeFile(QStringLiteral("notes.txt"), "my notes");
    // notes.txt is not a container, so encrypting over it needs --force.
    KbxResult run = kbx({QStringLiteral("encrypt"), first, notes}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(notes), "my notes");
    // With the source as its own target, encrypt exits 1 and leaves the source as it was.
    run = kbx({QStringLiteral("encrypt"), first, first}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(first), "first");

    run = kbx({QStringLiteral("encrypt"), QStringLiteral("--force"), first, notes}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(
        kbx({QStringLiteral("info"), notes}).out.startsWith(QLatin1String("status: encrypted file\n")));
}

// Whatever the umask, what kbx writes is the user's alone, a container too (its header tells the
// original name and size). A container the user opened up stays so through a new hint, a renamed
// copy and a replacement.
TEST_F(KbxTest, OutputsAreTheUsersAloneUntilTheUserWidensThem)
{
    // With umask 0, any file not given an explicit mode would be readable by others. A 0600 result
    // therefore shows that kbx sets the mode itself.
    const ScopedUmask umask(0); // the child inherits it
    const QString source = writeFile(QStringLiteral("src/report.txt"), "secret text");
    const QString container = path(QStringLiteral("report.kbxf"));
    const QString renamed = path(QStringLiteral("renamed.kbxf"));
    const QString out = makeFolder(QStringLiteral("out"));
    const QString raw = source + QStringLiteral(".kbxf2");
    const struct
    {
        const char* name;
        // Widening is applied to the container path before the step runs. For the rename step, the
        // new copy must carry that 0644 over.
        bool widenFirst; // the user gives the container 0644 before the step
        QStringList arguments;
        QString output;
        // The expected octal permission text for the step's output.
        const char* mode;
    } steps[] = {
        {"encrypt", false, {QStringLiteral("encrypt"), source, container}, container, "0600"},
        {"decrypt",
         false,
         {QStringLiteral("decrypt"), container, out},
         out + QStringLiteral("/report.txt"),
         "0600"},
        {"raw-encrypt", false, {QStringLiteral("raw-encrypt"), source}, raw, "0600"},
        {"raw-decrypt",
         false,
         {QStringLiteral("raw-decrypt"), raw, out + QStringLiteral("/raw.txt")},
         out + QStringLiteral("/raw.txt"),
         "0600"},
        {"set-hint",
         true,
         {QStringLiteral("set-hint"), container, QStringLiteral("new hint")},
         container,
         "0644"},
        {"rename",
         true,
         {QStringLiteral("rename"), container, renamed, QStringLiteral("other.txt")},
         renamed,
         "0644"},
        {"encrypt over it", true, {QStringLiteral("encrypt"), source, container}, container, "0644"},
    };
    // Steps run in order and share files. For example, raw-decrypt reads the .kbxf2 written by
    // raw-encrypt, and rename reads the container set-hint left behind.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.widenFirst) {
            ASSERT_EQ(::chmod(QFile::encodeName(container).constData(), 0644), 0);
        }
        const KbxResult run = kbx(step.arguments, line(Password));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // OctalMode returns the output file's permission as octal text, which is compared with the
        // expected mode.
        EXPECT_EQ(OctalMode(step.output), step.mode);
    }
}

} // namespace

// A signal that ends the tool in the middle of a write (here the file-size limit's SIGXFSZ)
// leaves no partial output behind.
TEST_F(KbxTest, TerminatingSignalsLeaveNoPartialOutput)
{
    // 400000 bytes is more than a 200-block file-size limit allows, whether a block is 512 or 1024
    // bytes, so the write is cut off partway.
    const QString container = encryptReport(pseudoRandomBytes(400000, 3));
    const QString out = makeFolder(QStringLiteral("out"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the child's XDG_CONFIG_HOME into the test folder rather than the user's own.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("xdg-config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The shell sets the limit and then execs kbx in its own place. $0 is the binary path and "$@"
    // is the remaining arguments, so the limit and the signal apply to kbx itself.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -f 200; exec \"$0\" \"$@\""),
                   QStringLiteral(KBX_BINARY), QStringLiteral("decrypt"), container,
                   out + QStringLiteral("/report.txt")});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(line(Password));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    // A process ended by a signal gives CrashExit rather than a normal exit code.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(entriesOf(out), QStringList());
}

// Header text is anyone's to write: its control characters are printed escaped, so a hint can
// neither forge a line of `kbx info` nor send escape sequences to the terminal.
TEST_F(KbxTest, HeaderTextReachesTheTerminalEscaped)
{
    // The hint contains a newline followed by text shaped like a size line, then an ESC byte and a
    // backslash.
    const QString container = encryptReport("x", QStringLiteral("a\nsize: 999\x1b[2J\\"));
    const KbxResult run = kbx({QStringLiteral("info"), container});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Expected escapes: the newline becomes \x0a, ESC becomes \x1b, and the backslash is doubled.
    // The output line ends with a single real newline.
    EXPECT_TRUE(run.out.contains(QLatin1String("hint: a\\x0asize: 999\\x1b[2J\\\\\n")))
        << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QLatin1String("\nsize: 999")));
    EXPECT_FALSE(run.out.contains(QLatin1Char('\x1b')));
}

// A password line that never ends is refused at the line limit instead of read for ever.
TEST_F(KbxTest, EndlessPasswordLineIsRefused)
{
    const QString container = encryptReport("x");
    QProcess process;
    // /dev/zero supplies an endless stream of zero bytes with no newline, so no password line ever
    // ends.
    process.setStandardInputFile(QStringLiteral("/dev/zero"));
    process.start(QStringLiteral(KBX_BINARY), {QStringLiteral("info"), QStringLiteral("--key"), container});
    ASSERT_TRUE(process.waitForStarted(10000));
    const bool finished = process.waitForFinished(20000);
    // If kbx is still running after 20 seconds, it is killed before the assertion so no child is
    // left behind.
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(process.exitCode(), 1);
    // The refusal is exit 1 with "longer than" in the error text.
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QLatin1String("longer than")));
}

// kill -9 at random moments of an encrypt that replaces an existing container: the container
// is always either the old one or the new one, whole, and the next run clears what a killed
// one left.
TEST_F(KbxTest, EncryptKilledAtAnyMomentNeverLeavesABrokenContainer)
{
    // Two different bodies, 400000 and 300000 bytes, so a decrypt shows which version the
    // container holds.
    const QByteArray versions[] = {pseudoRandomBytes(400000, 11), pseudoRandomBytes(300000, 12)};
    const QString container = encryptReport(versions[0]);
    const QString source = path(QStringLiteral("src/report.txt"));
    const QString out = path(QStringLiteral("check.txt"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("xdg-config")));
    const QStringList arguments = {QStringLiteral("encrypt"), source, container};

    QElapsedTimer clock;
    clock.start();
    // Times one full encrypt, with a floor of 20 ms. The random kill delays are drawn from 0 up to
    // this duration.
    ASSERT_EQ(kbx(arguments, line(Password)).exitCode, 0);
    const qint64 fullRun = qMax<qint64>(clock.elapsed(), 20);

    // A fixed seed makes the sequence of kill delays the same on every run.
    QRandomGenerator random(19);
    int kills = 0;
    // At most 200 rounds, and it stops early once 50 kills have happened. Runs that finish in time
    // count as rounds but not as kills.
    for (int round = 0; round < 200 && kills < 50; ++round) {
        // Rounds alternate the source between the two versions, so most runs replace the container
        // with different content.
        writeFile(QStringLiteral("src/report.txt"), versions[round % 2]);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KBX_BINARY), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
        process.write(line(Password));
        process.closeWriteChannel();
        // Waits a random 0 to fullRun milliseconds. If the encrypt is still running, it is killed
        // at that moment.
        if (!process.waitForFinished(int(random.bounded(fullRun + 1)))) {
            process.kill();
            process.waitForFinished(10000);
            ++kills;
        }
        const KbxResult check =
            kbx({QStringLiteral("decrypt"), QStringLiteral("--force"), container, out}, line(Password));
        ASSERT_EQ(check.exitCode, 0) << "round " << round << ": " << check.err.toStdString();
        const QByteArray content = readFile(out);
        // The container must decrypt whole to one version or the other. Anything else would mean a
        // half-written container had replaced the old one.
        ASSERT_TRUE(content == versions[0] || content == versions[1]) << "round " << round;
    }
    EXPECT_GE(kills, 50);
    // A final complete run is expected to remove any .kbxpart files left by killed runs.
    ASSERT_EQ(kbx(arguments, line(Password)).exitCode, 0);
    EXPECT_EQ(entriesOf(m_dir.path()).filter(QStringLiteral(".kbxpart")), QStringList());
}

// A target written with a trailing "/" is a folder: the output goes into it when it exists, and a
// missing one (or a file of that name) is an error that writes nothing, instead of a file named
// after the folder.
TEST_F(KbxTest, TargetWithTrailingSlashIsAFolder)
{
    const QString container = encryptReport("secret text");
    const QString source = writeFile(QStringLiteral("plain.txt"), "plain");
    ASSERT_EQ(kbx({QStringLiteral("raw-encrypt"), source}, line(Password)).exitCode, 0);
    const QString raw = source + QStringLiteral(".kbxf2");
    const QString file = writeFile(QStringLiteral("afile"), "a file");
    // nodir is never created. The loop checks after every case that no file or folder of that name
    // appeared.
    const QString missing = path(QStringLiteral("nodir"));
    const struct
    {
        const char* name;
        QStringList arguments;
        int exitCode;
        // An empty string means the case must write nothing. Otherwise it names the file that must
        // hold "secret text".
        QString written; // empty: nothing may appear
    } cases[] = {
        {"decrypt into a missing folder",
         {QStringLiteral("decrypt"), container, missing + '/'},
         1,
         QString()},
        {"decrypt into a file", {QStringLiteral("decrypt"), container, file + '/'}, 1, QString()},
        {"raw-decrypt into a missing folder",
         {QStringLiteral("raw-decrypt"), raw, missing + '/'},
         1,
         QString()},
        {"encrypt into a missing folder", {QStringLiteral("encrypt"), source, missing + '/'}, 1, QString()},
        {"decrypt into an existing folder",
         {QStringLiteral("decrypt"), container, makeFolder(QStringLiteral("out")) + '/'},
         0,
         path(QStringLiteral("out/report.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KbxResult run = kbx(c.arguments, line(Password));
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));
        // The trailing slash after "afile" must not let any command replace or alter that file.
        EXPECT_EQ(readFile(file), QByteArray("a file"));
        if (!c.written.isEmpty()) {
            EXPECT_EQ(readFile(c.written), QByteArray("secret text"));
        }
    }
}
