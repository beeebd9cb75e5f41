/*
 * Each test builds its folders in the fixture's temporary directory, runs the real kbx binary as a
 * child with the password on standard input, and judges it only by what is observable: exit code,
 * standard output and error, the JSON it prints, and the bytes, names and modes left on disk. Most
 * tests start from makeVault, whose tree gives memo.txt with a fixed modification time, an empty
 * file, and sub/ with a 300001-byte file and a Japanese name. Exit code 0 means success, 1 a
 * refused or failed run, and 2 a usage error. JSON output is parsed with parseJson and entries are
 * looked up by their "name", "path", "kind" or "status" fields.
 */
#include "cli/KbxFolderFixture.h"
#include "engine/ContainerCrypt.h"
#include "engine/ContainerFormat.h"
#include "engine/CryptEngine.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/FileModes.h"
#include "util/FileQueries.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// kbx on whole encrypted folders: ls, check, extract and add, on folders that kbx and the
// window's own code made. Writers that meet in one folder: KbxFolderWritersTest.cpp.

namespace {

// A full round trip: the tree goes in, is listed in both forms, comes out unchanged, and goes into
// a second folder under another password and out again.
TEST_F(KbxFolderTest, AddListExtractAndAddAgainKeepEveryByte)
{
    const QString vault = makeVault();
    // Only containers lie at the vault's top; sub/ is a folder and is not returned by QDir::Files.
    for (const QString& stored : QDir(vault).entryList(QDir::Files)) {
        EXPECT_TRUE(ContainerFormat::IsContainerFileName(stored)) << stored.toStdString();
    }

    // -l prints the long form and -r descends into sub/, so the Japanese name is shown with its
    // sub/ prefix.
    KbxResult run = kbx({QStringLiteral("ls"), QStringLiteral("-lr"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The long form prints times in local time, so the UTC time that makeTree set is converted the
    // same way before it is matched.
    const QString memoTime = QDateTime::fromString(QStringLiteral("2020-01-02T03:04:05Z"), Qt::ISODate)
                                 .toLocalTime()
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The expected line holds the kind, format 001, size 6 (the bytes of "a memo"), the modified
    // time, the encryption time (any time matches), and then the name, separated by the spacing
    // the long form uses.
    EXPECT_TRUE(run.out.contains(
        QRegularExpression(QStringLiteral("encrypted +001 +6  ") + memoTime +
                           QStringLiteral("  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  memo.txt\n"))))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("300001")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("sub/日本語の名前.txt\n")));

    // byPath is a QMap, so its keys come out sorted whatever order kbx prints; the folder appears
    // as its own entry "sub/".
    run = kbx({QStringLiteral("ls"), QStringLiteral("--json"), QStringLiteral("-r"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QMap<QString, QJsonObject> byPath;
    for (const QJsonValue& value : parseJson(run.out).value(QStringLiteral("entries")).toArray()) {
        byPath.insert(value[QStringLiteral("path")].toString(), value.toObject());
    }
    EXPECT_EQ(byPath.keys(),
              (QStringList{QStringLiteral("empty"), QStringLiteral("memo.txt"), QStringLiteral("sub/"),
                           QStringLiteral("sub/data.bin"), QStringLiteral("sub/日本語の名前.txt")}));
    // Unlike the long form, the JSON form keeps the stored modification time in UTC.
    EXPECT_EQ(byPath.value(QStringLiteral("memo.txt")).value(QStringLiteral("modified")).toString(),
              QStringLiteral("2020-01-02T03:04:05Z"));
    // Every time in one form: ISO 8601 in UTC, the encryption time a moment ago.
    const QString encryptedAt =
        byPath.value(QStringLiteral("memo.txt")).value(QStringLiteral("encrypted")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(encryptedAt)
                    .hasMatch())
        << encryptedAt.toStdString();
    // A ten-minute window around now lets slow machines pass while still proving the encryption
    // time was freshly set.
    EXPECT_LT(
        std::abs(QDateTime::fromString(encryptedAt, Qt::ISODate).secsTo(QDateTime::currentDateTimeUtc())),
        600);
    // toInteger reads the size as a whole number, so 300001 is compared exactly.
    EXPECT_EQ(byPath.value(QStringLiteral("sub/data.bin")).value(QStringLiteral("size")).toInteger(), 300001);
    EXPECT_EQ(byPath.value(QStringLiteral("sub/data.bin")).value(QStringLiteral("kind")).toString(),
              QStringLiteral("encrypted"));

    // The out folder does not yet exist; extract -r creates it along with sub/.
    const QString out = path(QStringLiteral("out"));
    run = kbx({QStringLiteral("extract"), QStringLiteral("-r"), vault, out}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // contentsBelow compares relative paths and bytes, so the empty file and the Japanese name
    // have to come back as well.
    EXPECT_EQ(contentsBelow(out), contentsBelow(path(QStringLiteral("tree"))));
    // The modification time stored in the container is given back to the extracted file.
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/memo.txt")).lastModified(),
              QFileInfo(path(QStringLiteral("tree/memo.txt"))).lastModified());

    // Extracting again replaces nothing without --force.
    writeFile(QStringLiteral("out/memo.txt"), "changed since");
    // Without -r only the top level is extracted, and memo.txt already exists there; the run fails
    // and leaves the changed file as it is.
    run = kbx({QStringLiteral("extract"), vault, out}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(out + QStringLiteral("/memo.txt")), "changed since");
    // With --force the same file is written over with the container's bytes.
    run = kbx({QStringLiteral("extract"), QStringLiteral("--force"), vault, out}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/memo.txt")), "a memo");

    // The extracted tree into an empty folder, moved: same bytes again, the sources gone.
    const QString second = makeFolder(QStringLiteral("second"));
    // With --move each source is removed once it is added, so out ends up empty, its sub/
    // included. The new folder takes OtherPassword from this first add.
    run =
        kbx({QStringLiteral("add"), QStringLiteral("-r"), QStringLiteral("--move"), second,
             out + QStringLiteral("/memo.txt"), out + QStringLiteral("/empty"), out + QStringLiteral("/sub")},
            line(OtherPassword));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(entriesOf(out), QStringList());
    const QString again = path(QStringLiteral("again"));
    // Only OtherPassword opens the second folder, and what it gives back must match the original
    // tree byte for byte.
    ASSERT_EQ(
        kbx({QStringLiteral("extract"), QStringLiteral("-r"), second, again}, line(OtherPassword)).exitCode,
        0);
    EXPECT_EQ(contentsBelow(again), contentsBelow(path(QStringLiteral("tree"))));
}

// Covers replacement of a name that is already shown, the password check against the folder's
// files, and all-or-nothing refusal of bad source lists.
TEST_F(KbxFolderTest, AddReplacesAShownNameOnlyWithForceAndKeepsTheFoldersPassword)
{
    const QString vault = makeVault();
    // containerOf finds the stored file through ls --json, so the test can watch that exact file's
    // bytes.
    const QString memo = containerOf(vault, QStringLiteral("memo.txt"));
    const QByteArray before = readFile(memo);
    const QString newer = writeFile(QStringLiteral("newer/memo.txt"), "a newer memo");

    // memo.txt is already shown in the vault, so a plain add is refused and the message points to
    // --force.
    KbxResult run = kbx({QStringLiteral("add"), vault, newer}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--force"))) << run.err.toStdString();
    EXPECT_EQ(readFile(memo), before);
    // A password that does not open the folder's files is refused before anything is written.
    run = kbx({QStringLiteral("add"), QStringLiteral("--force"), vault, newer}, line(OtherPassword));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(memo), before);

    // The forced add reuses the stored file that showed memo.txt: the file count stays at 2 (memo
    // and empty), and decrypting that same path gives the new content.
    run = kbx({QStringLiteral("add"), QStringLiteral("--force"), vault, newer}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(vault).entryList(QDir::Files).size(), 2);
    const QString plain = path(QStringLiteral("memo.out"));
    ASSERT_EQ(kbx({QStringLiteral("decrypt"), memo, plain}, line(Password)).exitCode, 0);
    EXPECT_EQ(readFile(plain), "a newer memo");

    // Sources that cannot be added: nothing at all is written.
    const QStringList before2 = entriesOf(vault);
    // Three refused lists: a folder given without -r, a good file next to a missing path, and one
    // of the vault's own containers. Each has to leave the folder's entries exactly as they were.
    for (const QStringList& sources :
         {QStringList{path(QStringLiteral("tree/sub"))}, QStringList{newer, path(QStringLiteral("missing"))},
          QStringList{memo}}) {
        SCOPED_TRACE(sources.join(QLatin1Char(' ')).toStdString());
        run = kbx(QStringList{QStringLiteral("add"), vault} + sources, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(entriesOf(vault), before2);
    }
}

// A clean vault passes first; then each damage is applied to a fresh vault, and check has to
// report exactly one problem with the expected status.
TEST_F(KbxFolderTest, CheckFindsEveryKindOfFaultAndPassesAWholeFolder)
{
    const QString vault = makeVault();
    // Four encrypted files: memo.txt, empty, data.bin and the Japanese name; folders are not
    // counted.
    KbxResult run = kbx({QStringLiteral("check"), QStringLiteral("-r"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("4 encrypted files checked"))) << run.out.toStdString();

    // A named case: damage changes a freshly made vault, and status is the value expected in the
    // problem's "status" field.
    struct Case
    {
        const char* name;
        std::function<void(const QString& vault)> damage;
        QString status; // what check reports
    };
    // The file is made owner-writable first so that opening it for writing succeeds whatever mode
    // kbx gave it; the whole file is read, changed in memory and written back truncated.
    const auto rewrite = [](const QString& file, const std::function<void(QByteArray&)>& change) {
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray bytes = readFile(file);
        change(bytes);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    const QList<Case> cases = {
        {"a flipped byte in a body",
         [&](const QString& v) {
             // Offset 150000 lies well inside the encrypted body of the 300001-byte data.bin;
             // flipping one bit there has to be caught as damage, not as a wrong password.
             rewrite(containerOf(v + QStringLiteral("/sub"), QStringLiteral("data.bin")),
                     [](QByteArray& b) { b[150000] = char(b[150000] ^ 0x01); });
         },
         QStringLiteral("damaged")},
        {"a body cut short by one block",
         [&](const QString& v) {
             // Dropping the last 16 bytes shortens the body by one block.
             rewrite(containerOf(v + QStringLiteral("/sub"), QStringLiteral("data.bin")),
                     [](QByteArray& b) { b.chop(16); });
         },
         QStringLiteral("damaged")},
        {"a last block changed in a small file",
         [&](const QString& v) {
             // The last byte of memo's small container belongs to its body, so this is damage too,
             // not an unreadable header.
             rewrite(containerOf(v, QStringLiteral("memo.txt")),
                     [](QByteArray& b) { b[b.size() - 1] ^= 0x40; });
         },
         QStringLiteral("damaged")},
        {"a header cut short",
         [&](const QString& v) {
             // A file cut to 300 bytes has no full header to open, so it is reported as unreadable
             // rather than damaged.
             rewrite(containerOf(v, QStringLiteral("memo.txt")), [](QByteArray& b) { b.truncate(300); });
         },
         QStringLiteral("unreadable")},
        {"a file of another password",
         [&](const QString& v) {
             // The container made under OtherPassword sits beside files that Password opens and is
             // reported as another password's file, not as damage.
             const QString source = writeFile(QStringLiteral("other.txt"), "other");
             ASSERT_EQ(kbx({QStringLiteral("encrypt"), source, v + QStringLiteral("/other.kbxf")},
                           line(OtherPassword))
                           .exitCode,
                       0);
         },
         QStringLiteral("other-password")},
        {"a plain file",
         [&](const QString& v) {
             // writeFile takes a path relative to the fixture's folder, so the vault's absolute
             // path is made relative first.
             writeFile(QDir(m_dir.path()).relativeFilePath(v) + QStringLiteral("/sub/notes.txt"), "x");
         },
         QStringLiteral("plain")},
        {"two files of one name",
         [&](const QString& v) {
             const QString memo = containerOf(v, QStringLiteral("memo.txt"));
             // The copy shows the same original name as memo.txt under a second stored name; the
             // pair counts as a single duplicate problem.
             QFile::copy(memo, v + QStringLiteral("/0000000000000000-0000000000000000.kbxf"));
         },
         QStringLiteral("duplicate")},
        {"a partial file of a write that did not finish",
         [&](const QString& v) {
             // The copy is named as a hidden .kbxpart file in sub/ and is reported as partial, not
             // read as a container.
             QFile::copy(containerOf(v, QStringLiteral("memo.txt")),
                         v + QStringLiteral("/sub/.0000000000000000-0000000000000000.kbxf.kbxpart"));
         },
         QStringLiteral("partial")},
        {"a dangling link named as an encrypted file",
         [&](const QString& v) {
             // The link points to a path that does not exist, but its name has the form of a
             // container.
             ASSERT_TRUE(QFile::link(v + QStringLiteral("/gone"),
                                     v + QStringLiteral("/1111111111111111-1111111111111111.kbxf")));
         },
         QStringLiteral("not-a-file")},
        {"a file of format 002 whose sealed hint was changed",
         [&](const QString& v) {
             // strongContainer writes a format 002 file under the given stored name, and
             // editHeader changes one byte of its deciphered hint; the seal over the header has to
             // show this as damage.
             editHeader(strongContainer(v + QStringLiteral("/3333333333333333-3333333333333333.kbxf"),
                                        QStringLiteral("sealed.txt")),
                        [](QByteArray& image) { image[ContainerFormat::Offset::Hint] = 'X'; });
         },
         QStringLiteral("damaged")},
        {"a file of format 002 whose header asks for 17 passes",
         [&](const QString& v) {
             // Writes the value 17 as a little-endian 64-bit number at offset 160 of the
             // deciphered header, which the case name describes as asking for 17 passes; check has
             // to call this damaged.
             editHeader(strongContainer(v + QStringLiteral("/4444444444444444-4444444444444444.kbxf"),
                                        QStringLiteral("costly.txt")),
                        [](QByteArray& image) { qToLittleEndian(quint64(17), image.data() + 160); });
         },
         QStringLiteral("damaged")},
        {"two names that differ only in broken surrogates, one name on disk",
         [&](const QString& v) {
             // The two stored names differ only in a lone surrogate, which cannot be encoded on
             // disk, so both stand for the same name there and are reported as one duplicate.
             const QString memo = containerOf(v, QStringLiteral("memo.txt"));
             ASSERT_TRUE(writeWithStoredName(memo,
                                             v + QStringLiteral("/5555555555555555-5555555555555555.kbxf"),
                                             QStringLiteral("r") + QChar(0xD800) + QStringLiteral(".txt")));
             ASSERT_TRUE(writeWithStoredName(memo,
                                             v + QStringLiteral("/6666666666666666-6666666666666666.kbxf"),
                                             QStringLiteral("r") + QChar(0xDBFF) + QStringLiteral(".txt")));
         },
         QStringLiteral("duplicate")},
        {"a pipe named as an encrypted file",
         [&](const QString& v) {
             // A named pipe in sub/ with a container's name; check has to classify it without
             // opening it for reading, which would otherwise block with no writer.
             ASSERT_EQ(
                 ::mkfifo(QFile::encodeName(v + QStringLiteral("/sub/2222222222222222-2222222222222222.kbxf"))
                              .constData(),
                          0600),
                 0);
         },
         QStringLiteral("not-a-file")},
    };
    // Tree and vault are removed and made again for each case, so exactly one damage is present
    // when check runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("tree"))).removeRecursively();
        QDir(vault).removeRecursively();
        makeVault();
        c.damage(vault);
        // --jobs 2 runs the check with two workers; the report still has to hold exactly one
        // problem and mark its summary complete.
        run = kbx({QStringLiteral("check"), QStringLiteral("-r"), QStringLiteral("--json"),
                   QStringLiteral("--jobs"), QStringLiteral("2"), vault},
                  line(Password));
        EXPECT_EQ(run.exitCode, 1);
        const QJsonObject report = parseJson(run.out);
        const QJsonArray problems = report.value(QStringLiteral("problems")).toArray();
        ASSERT_EQ(problems.size(), 1) << run.out.toStdString();
        EXPECT_EQ(problems.at(0)[QStringLiteral("status")].toString(), c.status) << run.out.toStdString();
        EXPECT_TRUE(report.value(QStringLiteral("summary"))[QStringLiteral("complete")].toBool());
        // The plain form names the file on a line of its own.
        run = kbx({QStringLiteral("check"), QStringLiteral("-r"), vault}, line(Password));
        // The plain report has two line breaks in all: the problem's own line and one more.
        EXPECT_EQ(run.out.count(QLatin1Char('\n')), 2) << run.out.toStdString();
    }
    // Nothing was ever written into the folder by checking it.
    EXPECT_EQ(entriesOf(vault).filter(QStringLiteral("kbxpart")), QStringList());

    // A number of workers that is no number from 1 to 256 is a usage error, before any password.
    for (const char* jobs : {"0", "abc", "257", "-1"}) {
        // These runs get no standard input: the option has to be rejected, with exit 2 and a
        // message naming --jobs, before any password is read.
        SCOPED_TRACE(jobs);
        run = kbx({QStringLiteral("check"), QStringLiteral("--jobs"), QLatin1String(jobs), vault});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--jobs"))) << run.err.toStdString();
    }
}

// Files of format 002 with a broken seal or a header no writer makes: damaged in info, listed
// under their stored names by ls, each reported once by check, and never taken for one name.
TEST_F(KbxFolderTest, DamagedFilesOfFormat002AreDamageEverywhere)
{
    // Both files show the same original name, same.txt, and both have a hint byte flipped under
    // the seal.
    const QString vault = makeFolder(QStringLiteral("vault"));
    const QStringList stored = {QStringLiteral("7777777777777777-7777777777777777.kbxf"),
                                QStringLiteral("8888888888888888-8888888888888888.kbxf")};
    for (const QString& name : stored) {
        editHeader(strongContainer(vault + QLatin1Char('/') + name, QStringLiteral("same.txt")),
                   [](QByteArray& image) { image[ContainerFormat::Offset::Hint] ^= 0x01; });
    }

    // info --key on a file with a broken seal exits 1, says damaged, and prints no name line taken
    // from the header it cannot trust.
    KbxResult run =
        kbx({QStringLiteral("info"), QStringLiteral("--key"), vault + QLatin1Char('/') + stored[0]},
            line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("status: damaged\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("name:"))) << run.out.toStdString();

    // ls shows each damaged file under its stored name as unreadable, never as same.txt.
    run = kbx({QStringLiteral("ls"), QStringLiteral("--json"), vault}, line(Password));
    QStringList listed;
    for (const QJsonValue& value : parseJson(run.out).value(QStringLiteral("entries")).toArray()) {
        listed.append(value[QStringLiteral("name")].toString() + QLatin1Char('=') +
                      value[QStringLiteral("kind")].toString());
    }
    EXPECT_EQ(listed, (QStringList{stored[0] + QStringLiteral("=unreadable"),
                                   stored[1] + QStringLiteral("=unreadable")}))
        << run.out.toStdString();

    // check reports each file once as damaged, and the shared name does not count as a duplicate,
    // because neither name is trusted.
    run = kbx({QStringLiteral("check"), QStringLiteral("--json"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject report = parseJson(run.out);
    const QJsonArray problems = report.value(QStringLiteral("problems")).toArray();
    ASSERT_EQ(problems.size(), 2) << run.out.toStdString();
    for (const QJsonValue& problem : problems) {
        EXPECT_EQ(problem[QStringLiteral("status")].toString(), QStringLiteral("damaged"));
    }
    EXPECT_EQ(report.value(QStringLiteral("summary"))[QStringLiteral("duplicates")].toInt(), 0);
}

// Two stored names that differ only in broken surrogates are one name on disk: extract writes
// neither over the other, and add takes that name for one already shown.
TEST_F(KbxFolderTest, NamesThatMeetOnDiskAreNeverWrittenOverEachOther)
{
    // Two containers with different contents get stored names that differ only in a lone
    // surrogate.
    const QString vault = makeFolder(QStringLiteral("vault"));
    // encryptReport gives a Password container of report.txt whose content is "first".
    const QString memo = encryptReport("first");
    ASSERT_TRUE(writeWithStoredName(memo, vault + QStringLiteral("/a.kbxf"),
                                    QStringLiteral("r") + QChar(0xD800) + QStringLiteral(".txt")));
    ASSERT_TRUE(writeWithStoredName(encryptReport("second"), vault + QStringLiteral("/b.kbxf"),
                                    QStringLiteral("r") + QChar(0xDBFF) + QStringLiteral(".txt")));

    const QString out = path(QStringLiteral("out"));
    // Even with --force, extract writes neither file. Both are skipped with a message on standard
    // error, nothing is printed as extracted, and out stays empty.
    KbxResult run = kbx({QStringLiteral("extract"), QStringLiteral("--force"), vault, out}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err.count(QStringLiteral("skipped")), 2) << run.err.toStdString();
    EXPECT_EQ(entriesOf(out), QStringList());

    // A source whose name carries U+FFFD where the stored names carry a lone surrogate is taken as
    // the name already shown, so add asks for --force and the vault keeps its two files.
    const QString same = writeFile(QStringLiteral("in/r\uFFFD.txt"), "third");
    run = kbx({QStringLiteral("add"), vault, same}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--force"))) << run.err.toStdString();
    EXPECT_EQ(entriesOf(vault), (QStringList{QStringLiteral("a.kbxf"), QStringLiteral("b.kbxf")}));
}

// Ctrl-C in the middle: check ends between files with what it found, extract leaves only whole
// files. No plain file appears where it was not asked for.
TEST_F(KbxFolderTest, InterruptsLeaveNoPlainFileBehind)
{
    // Six files of 16 MiB each, each from its own seed, are big enough that extract or check can
    // be interrupted between files.
    const QString vault = makeFolder(QStringLiteral("vault"));
    for (int i = 0; i < 6; ++i) {
        writeFile(QStringLiteral("big/file%1.bin").arg(i), pseudoRandomBytes(16 << 20, quint32(i)));
    }
    QStringList add{QStringLiteral("add"), vault};
    for (int i = 0; i < 6; ++i) {
        add.append(path(QStringLiteral("big/file%1.bin").arg(i)));
    }
    ASSERT_EQ(kbx(add, line(Password)).exitCode, 0);
    const QStringList vaultBefore = entriesOf(vault);

    // Uses its own environment rather than startKbx: only the configuration folder and the locale
    // are set, and the process is kept so its exit status and output can be read after SIGINT.
    const auto interrupted = [&](const QStringList& arguments, const QByteArray& waitFor, int delayMs = 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("xdg-config")));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(KBX_BINARY), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        process->write(line(Password));
        process->waitForBytesWritten(10000);
        process->closeWriteChannel();
        QByteArray seen;
        // Waits until waitFor appears on standard output, or until 20 seconds pass with nothing
        // new; an empty waitFor skips the wait.
        while (!waitFor.isEmpty() && !seen.contains(waitFor) && process->waitForReadyRead(20000)) {
            // peek leaves the bytes in the buffer, so a later readAllStandardOutput still sees all
            // the output; seen gathers overlapping copies, which only the contains test uses.
            seen += process->peek(1 << 20);
        }
        QThread::msleep(static_cast<unsigned long>(delayMs));
        ::kill(pid_t(process->processId()), SIGINT);
        EXPECT_TRUE(process->waitForFinished(60000));
        return process;
    };

    // The check shows nothing before its report: it is interrupted a moment after it has its
    // password. A signal that comes before the check has begun ends it at once, with nothing to
    // report; the moment is put off until the signal finds the check running or done.
    bool reported = false;
    // Delays double from 30 ms: 30, 60, 120, 240, 480, 960 and 1920, so there are at most seven
    // tries, and the loop ends at the first run that printed a report.
    for (int delayMs = 30; delayMs <= 2000 && !reported; delayMs *= 2) {
        auto check = interrupted(
            {QStringLiteral("check"), QStringLiteral("--jobs"), QStringLiteral("1"), vault}, "", delayMs);
        const QString report = QString::fromUtf8(check->readAllStandardOutput());
        reported = !report.isEmpty();
        if (!reported) {
            continue;
        }
        EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("\\d+ encrypted files? checked"))))
            << report.toStdString();
        // QProcess gives CrashExit when the child ended by the signal; then the report has to say
        // it was interrupted, and otherwise the check finished all six files before the signal
        // came.
        if (check->exitStatus() == QProcess::CrashExit) {
            EXPECT_TRUE(report.contains(QStringLiteral("interrupted: "))) << report.toStdString();
        } else {
            EXPECT_TRUE(report.contains(QStringLiteral("6 whole"))) << "finished before the interrupt";
        }
    }
    EXPECT_TRUE(reported);

    const QString out = path(QStringLiteral("out"));
    // Waiting for the first line break means at least one file was reported extracted before
    // SIGINT, so at least one is expected and fewer than all six.
    auto extract = interrupted({QStringLiteral("extract"), vault, out}, "\n");
    EXPECT_EQ(extract->exitStatus(), QProcess::CrashExit);
    // entriesOf includes hidden files, so any leftover partial file would show up here and fail
    // the byte comparison below.
    const QStringList written = entriesOf(out);
    EXPECT_GE(written.size(), 1);
    EXPECT_LT(written.size(), 6);
    for (const QString& name : written) {
        EXPECT_EQ(readFile(out + QLatin1Char('/') + name), readFile(path(QStringLiteral("big/")) + name))
            << name.toStdString();
    }
    // Neither interrupted command changed the vault.
    EXPECT_EQ(entriesOf(vault), vaultBefore);
}

// A name that is no UTF-8 beside a file whose name is its replacement text: every command tells
// the two apart, never opens the first through the second's name, and says why it leaves it.
TEST_F(KbxFolderTest, NamesThatAreNoTextAreNeverTakenForAnotherFile)
{
    // The twin's stored name is two U+FFFD characters, the text a non-UTF-8 name turns into.
    const QString vault = makeFolder(QStringLiteral("vault"));
    const QString twin = vault + QStringLiteral("/\uFFFD\uFFFD.kbxf");
    ASSERT_EQ(
        kbx({QStringLiteral("encrypt"), writeFile(QStringLiteral("twin.txt"), "twin"), twin}, line(Password))
            .exitCode,
        0);
    // putRaw makes the file with a raw byte name through open with O_EXCL, outside QString, so the
    // name on disk is no UTF-8; the bytes written are not a container.
    const auto putRaw = [](const QString& folder, const QByteArray& bytes) {
        const QByteArray raw = QFile::encodeName(folder) + "/\xff\xfe.kbxf";
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    };
    putRaw(vault, "not the twin");

    // The twin is listed under its original name, while the raw file is listed under its
    // replacement text as unreadable; sorting keeps the check independent of the listing order.
    KbxResult run = kbx({QStringLiteral("ls"), QStringLiteral("--json"), vault}, line(Password));
    QStringList kinds;
    for (const QJsonValue& value : parseJson(run.out).value(QStringLiteral("entries")).toArray()) {
        kinds.append(value[QStringLiteral("name")].toString() + QLatin1Char('=') +
                     value[QStringLiteral("kind")].toString());
    }
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({QStringLiteral("twin.txt=encrypted"),
                                  QStringLiteral("\uFFFD\uFFFD.kbxf=unreadable")}))
        << run.out.toStdString();

    // check reports only the raw file, and its detail says the name is no UTF-8.
    run = kbx({QStringLiteral("check"), QStringLiteral("--json"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    const QJsonArray problems = parseJson(run.out).value(QStringLiteral("problems")).toArray();
    ASSERT_EQ(problems.size(), 1) << run.out.toStdString();
    EXPECT_EQ(problems.at(0)[QStringLiteral("status")].toString(), QStringLiteral("unreadable"));
    EXPECT_TRUE(problems.at(0)[QStringLiteral("detail")].toString().contains(QStringLiteral("UTF-8")));

    const QString out = path(QStringLiteral("out"));
    // extract restores twin.txt with its own bytes and refuses the raw file with a message naming
    // UTF-8, instead of opening it through the twin's name.
    run = kbx({QStringLiteral("extract"), vault, out}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("UTF-8"))) << run.err.toStdString();
    EXPECT_EQ(entriesOf(out), QStringList{QStringLiteral("twin.txt")});
    EXPECT_EQ(readFile(out + QStringLiteral("/twin.txt")), "twin");

    // A tree to add that holds such a name is refused before anything is added or moved.
    const QString tree = path(QStringLiteral("tree"));
    // The tree holds a normal file next to one with a raw name.
    writeFile(QStringLiteral("tree/a.txt"), "a");
    putRaw(tree, "odd");
    const QStringList before = entriesOf(vault);
    // add -r --move is refused as a whole: nothing is added to the vault, a.txt is not moved, and
    // the raw file is still in place (checked with access on its byte path).
    run = kbx({QStringLiteral("add"), QStringLiteral("-r"), QStringLiteral("--move"), vault, tree},
              line(Password));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("UTF-8"))) << run.err.toStdString();
    EXPECT_EQ(entriesOf(vault), before);
    EXPECT_EQ(entriesOf(tree), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(::access((QFile::encodeName(tree) + "/\xff\xfe.kbxf").constData(), F_OK), 0);
    // The temporary folder's own removal walks by text too.
    for (const QString& folder : {vault, tree}) {
        ::unlink((QFile::encodeName(folder) + "/\xff\xfe.kbxf").constData());
    }
}

// Each case sets or removes locale variables in the child on top of the fixture's LC_ALL=C.UTF-8,
// and checks whether both help and error texts come out in Japanese.
TEST_F(KbxFolderTest, TextsFollowTheLocale)
{
    const QString missing = path(QStringLiteral("missing"));
    // A null QString in environment removes that variable, so a case can clear LC_ALL and let LANG
    // or LC_MESSAGES decide.
    struct Case
    {
        const char* name;
        QHash<QString, QString> environment;
        bool japanese;
    };
    const QList<Case> cases = {
        {"LANG Japanese",
         {{QStringLiteral("LC_ALL"), QString()}, {QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8")}},
         true},
        {"LC_MESSAGES Japanese",
         {{QStringLiteral("LC_ALL"), QString()},
          {QStringLiteral("LC_MESSAGES"), QStringLiteral("ja_JP.UTF-8")}},
         true},
        {"LC_ALL wins",
         {{QStringLiteral("LC_ALL"), QStringLiteral("C")},
          {QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8")}},
         false},
        {"English", {{QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8")}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning replaces the whole map, so one case's variables never carry over into the
        // next.
        m_environment = c.environment;
        // --help needs no password and goes to standard output.
        KbxResult run = kbx({QStringLiteral("ls"), QStringLiteral("--help")});
        EXPECT_EQ(run.out.startsWith(QStringLiteral("使い方: kbx ls")), c.japanese) << run.out.toStdString();
        // A missing folder is an error of exit 1, whose prefix shows the language of the messages.
        run = kbx({QStringLiteral("ls"), missing}, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.startsWith(QStringLiteral("kbx: エラー: ")), c.japanese) << run.err.toStdString();
    }
}

} // namespace

// A container whose stored original name extract and decrypt refuse cannot be restored: check
// reports it (the name escaped) and exits 1, whole as its contents are.
TEST_F(KbxFolderTest, CheckReportsStoredNamesNoRestoreCanUse)
{
    const QString source = writeFile(QStringLiteral("in/letter.txt"), "dear reader");
    const QString sound = path(QStringLiteral("letter.kbxf"));
    ASSERT_EQ(kbx({QStringLiteral("encrypt"), source, sound}, line(Password)).exitCode, 0);
    // Names that would leave the target folder, name a subfolder, be a dot entry, hold a line
    // break or hold a NUL character; each is written into an otherwise sound container.
    const QString names[] = {QStringLiteral("../x"),
                             QStringLiteral("/etc/passwd"),
                             QStringLiteral("a/b"),
                             QStringLiteral("."),
                             QStringLiteral(".."),
                             QStringLiteral("../a\nb"),
                             QStringLiteral("x") + QChar(0) + QStringLiteral("y")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // makeFolder returns the same folder each time, so the previous iteration's crafted file
        // is removed before a new one is written under the same stored name.
        const QString vault = makeFolder(QStringLiteral("crafted"));
        const QString crafted = vault + QStringLiteral("/0123456789ABCDEF-0123456789ABCDEF.kbxf");
        QFile::remove(crafted);
        ASSERT_TRUE(writeWithStoredName(sound, crafted, name));

        // Exactly one problem with status unusable-name, and the summary counts it, even though
        // the contents decipher whole.
        KbxResult run = kbx({QStringLiteral("check"), QStringLiteral("--json"), vault}, line(Password));
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        const QJsonObject report = parseJson(run.out);
        const QJsonArray problems = report.value(QStringLiteral("problems")).toArray();
        ASSERT_EQ(problems.size(), 1) << run.out.toStdString();
        EXPECT_EQ(problems.at(0)[QStringLiteral("status")].toString(), QStringLiteral("unusable-name"));
        EXPECT_EQ(report.value(QStringLiteral("summary"))[QStringLiteral("unusableNames")].toInt(), 1);

        // In the plain form the line break in "../a\nb" has to be escaped, so no output line
        // starts with the name's tail "b (".
        run = kbx({QStringLiteral("check"), vault}, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.out.contains(QLatin1Char('\n') + QStringLiteral("b (")))
            << "a line break in a name is escaped";
        EXPECT_TRUE(run.out.contains(QStringLiteral("unusable stored name"))) << run.out.toStdString();
    }
}

TEST_F(KbxFolderTest, AddNamesWhatItLeavesInATreeAndListShowsPartialFiles)
{
    const QString vault = makeFolder(QStringLiteral("vault2"));
    const QString tree = makeFolder(QStringLiteral("scans"));
    writeFile(QStringLiteral("scans/a.txt"), "page one");
    const QString link = tree + QStringLiteral("/link.txt");
    const QString pipe = tree + QStringLiteral("/pipe");
    // A link to a.txt and a named pipe are the two entries add cannot take from the tree.
    ASSERT_EQ(::symlink("a.txt", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // The rest is added and moved; what is left is named, and the command fails at the end.
    KbxResult run = kbx({QStringLiteral("add"), QStringLiteral("-r"), QStringLiteral("--move"), vault, tree},
                        line(Password) + line(Password));
    // a.txt is added and moved while the link and the pipe are named on standard error; the run
    // still ends with exit 1, and only those two remain in the tree.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(link + QStringLiteral(": a link is not followed"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(pipe + QStringLiteral(": not a regular file"))) << run.err.toStdString();
    EXPECT_EQ(entriesOf(tree), (QStringList{QStringLiteral("link.txt"), QStringLiteral("pipe")}));

    // A write that did not finish left its partial file: listed, marked, not taken for a file.
    // What is no file at all (a pipe, a link to a device) is no entry, but it is named.
    writeFile(QStringLiteral("vault2/scans/.0000000000000000-0000000000000000.kbxf.kbxpart"), "half");
    // A pipe and a link to /dev/null inside the vault; the link has a container's name.
    const QString fifo = vault + QStringLiteral("/scans/fifo");
    const QString device = vault + QStringLiteral("/scans/null.kbxf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(device).constData()), 0);
    // The plain listing shows the folder, the partial file with its marker and a.txt; the pipe and
    // the device link are not entries there, but each is named on standard error as skipped.
    run = kbx({QStringLiteral("ls"), QStringLiteral("-r"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("scans/\nscans/.0000000000000000-0000000000000000.kbxf.kbxpart  "
                                      "[partial file]\nscans/a.txt\n"));
    for (const QString& name : {fifo, device}) {
        EXPECT_TRUE(run.err.contains(name + QStringLiteral(": skipped: not a file")))
            << run.err.toStdString();
    }
    // The JSON form lists every entry, the two that are no file included as not-a-file, after the
    // folder, the partial file and the container.
    run = kbx({QStringLiteral("ls"), QStringLiteral("-r"), QStringLiteral("--json"), vault}, line(Password));
    QStringList kinds;
    QStringList paths;
    for (const QJsonValue& value : parseJson(run.out).value(QStringLiteral("entries")).toArray()) {
        kinds.append(value[QStringLiteral("kind")].toString());
        paths.append(value[QStringLiteral("path")].toString());
    }
    EXPECT_EQ(kinds,
              (QStringList{QStringLiteral("folder"), QStringLiteral("partial"), QStringLiteral("encrypted"),
                           QStringLiteral("not-a-file"), QStringLiteral("not-a-file")}));
    // The last two paths are the pipe and the device link, in that order.
    EXPECT_EQ(paths.mid(3), (QStringList{QStringLiteral("scans/fifo"), QStringLiteral("scans/null.kbxf")}));
}

TEST_F(KbxFolderTest, FoldersItMakesAreTheUsersAloneAndNoLinkIsFollowedOutOfTheTarget)
{
    const QString vault = makeVault();
    const QString out = path(QStringLiteral("out"));
    const QString outside = makeFolder(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(out));
    // out/sub is a link that leads out of the target into the outside folder.
    ASSERT_EQ(::symlink("../outside", QFile::encodeName(out + QStringLiteral("/sub")).constData()), 0);
    KbxResult run;
    {
        // Under umask 0, folders and files made with default modes would be open to everyone, so
        // whatever modes appear afterwards come from kbx itself.
        const ScopedUmask umask(0);
        run = kbx({QStringLiteral("extract"), QStringLiteral("-r"), vault, out}, line(Password));
    }
    // extract -r skips the linked sub/ and says so, ends with exit 1, writes nothing through the
    // link, and still extracts the top-level files.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(out + QStringLiteral("/sub: skipped: a link"))) << run.err.toStdString();
    EXPECT_EQ(entriesOf(outside), QStringList()) << "nothing is written through the link";
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/memo.txt")));

    // Made anew under umask 000: the target, its subfolders, and the folders add makes.
    const QString fresh = path(QStringLiteral("fresh"));
    const QString second = makeFolder(QStringLiteral("second"));
    {
        const ScopedUmask umask(0);
        // fresh does not exist yet, so extract makes the target and its sub/ itself.
        run = kbx({QStringLiteral("extract"), QStringLiteral("-r"), vault, fresh}, line(Password));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // second is a new folder that add -r fills from fresh/sub, so add makes second/sub.
        run = kbx({QStringLiteral("add"), QStringLiteral("-r"), second, fresh + QStringLiteral("/sub")},
                  line(OtherPassword) + line(OtherPassword));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    // Folders that kbx makes come out 0700 and extracted files 0600, whatever the umask was.
    EXPECT_EQ(OctalMode(fresh), "0700");
    EXPECT_EQ(OctalMode(fresh + QStringLiteral("/sub")), "0700");
    EXPECT_EQ(OctalMode(fresh + QStringLiteral("/memo.txt")), "0600");
    EXPECT_EQ(OctalMode(second + QStringLiteral("/sub")), "0700");
}
