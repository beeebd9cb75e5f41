/*
 * Runs the kbx command line against a vault that holds one encrypted file and two conflict copies
 * of it, whose names follow two sync-tool naming styles. It then checks how those copies are
 * listed, checked and extracted. SetUp adds the original with add and records its container's
 * stored name. It then encrypts two other contents directly into the vault under that name's base
 * with different conflict suffixes. The tests expect both copies to show the original name and be
 * tagged as conflicts, with a time and either a device or an author read from the suffix. Neither
 * copy may count as a duplicate name.
 */
#include "cli/KbxFolderFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

// kbx on an encrypted folder kept alike on several devices by a sync tool, which left the
// losing side of two changes beside the container under a changed name: the copy shows the
// same original name, and is listed, checked and written out as a conflict, never as a
// duplicate name.

namespace {

class KbxConflictTest : public KbxFolderTest
{
protected:
    // A vault holding memo.txt ("mine"), and two conflict copies of it ("theirs", "hers") under
    // names as two sync tools give them.
    void SetUp() override
    {
        vault = makeFolder(QStringLiteral("vault"));
        const QString memo = writeFile(QStringLiteral("mine/memo.txt"), "mine");
        // The password is fed as one line of input. If add fails, the test stops and shows kbx's
        // error output.
        KbxResult run = kbx({QStringLiteral("add"), vault, memo}, line(Password));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString original = containerOf(vault, QStringLiteral("memo.txt"));
        // The container's file name in the vault, later used as the key when indexing the JSON
        // listing.
        stored = QFileInfo(original).fileName();
        // completeBaseName drops only the last suffix, so both conflict names keep the container's
        // base and still end in .kbxf.
        const QString base = QFileInfo(original).completeBaseName();
        // Device-style suffix with a timestamp and a device identifier. The listing shows the
        // timestamp as a date with a dotted time and reports the identifier as device.
        deviceCopy = base + QStringLiteral(".sync-conflict-20261213-101010-ABC1234.kbxf");
        // Author-style suffix with an author and a date only. The listing shows just the date and
        // reports the name as author.
        authorCopy = base + QStringLiteral(" (Alice's conflicted copy 2026-12-14).kbxf");
        // The other sides: the same name with other contents, renamed as the tools do.
        for (const auto& [name, content] :
             {std::pair{deviceCopy, QByteArray("theirs")}, std::pair{authorCopy, QByteArray("hers")}}) {
            // The same source path is rewritten for each side, so each container gets its own
            // contents.
            const QString source = writeFile(QStringLiteral("other/memo.txt"), content);
            // --force with an explicit target name stores each container under its conflict name
            // instead of a freshly made one.
            run = kbx({QStringLiteral("encrypt"), QStringLiteral("--force"), source,
                       vault + QLatin1Char('/') + name},
                      line(Password));
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
    }

    // Set by SetUp and read by every test: the vault path, the original's stored name, and the two
    // conflict names.
    QString vault;
    QString stored;
    QString deviceCopy;
    QString authorCopy;
};

TEST_F(KbxConflictTest, ListMarksConflictCopiesBesideTheirOriginal)
{
    KbxResult run = kbx({QStringLiteral("ls"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Plain listing: the original first, then each copy under its shown name with a [conflict]
    // tag, one entry per line.
    EXPECT_EQ(run.out, QStringLiteral("memo.txt\n"
                                      "memo.txt (conflict 2026-12-13 10.10.10)  [conflict]\n"
                                      "memo.txt (conflict 2026-12-14)  [conflict]\n"));

    run = kbx({QStringLiteral("ls"), QStringLiteral("-l"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Long listing: the kind column is padded to a fixed width and followed by the format version
    // 001, and each copy's line ends with its shown path.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("encrypted      001 "))) << run.out.toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("conflict       001 "))) << run.out.toStdString();
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("  memo.txt (conflict 2026-12-13 10.10.10)")));

    run = kbx({QStringLiteral("ls"), QStringLiteral("--json"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QMap<QString, QJsonObject> byStored;
    // Entries are indexed by stored name, so their order in the JSON does not matter.
    for (const QJsonValue& value : parseJson(run.out).value(QStringLiteral("entries")).toArray()) {
        byStored.insert(value[QStringLiteral("stored")].toString(), value.toObject());
    }
    ASSERT_EQ(byStored.size(), 3);
    // The original carries no conflict object. Each copy's conflict object points back to stored
    // through "of" and adds a time and either a device or an author.
    EXPECT_FALSE(byStored.value(stored).contains(QStringLiteral("conflict")));
    const QJsonObject device = byStored.value(deviceCopy);
    EXPECT_EQ(device.value(QStringLiteral("kind")).toString(), QStringLiteral("encrypted"));
    EXPECT_EQ(device.value(QStringLiteral("name")).toString(), QStringLiteral("memo.txt"));
    EXPECT_EQ(device.value(QStringLiteral("path")).toString(),
              QStringLiteral("memo.txt (conflict 2026-12-13 10.10.10)"));
    EXPECT_EQ(device.value(QStringLiteral("conflict")).toObject(),
              (QJsonObject{{QStringLiteral("of"), stored},
                           {QStringLiteral("time"), QStringLiteral("2026-12-13T10:10:10")},
                           {QStringLiteral("device"), QStringLiteral("ABC1234")}}));
    EXPECT_EQ(byStored.value(authorCopy).value(QStringLiteral("conflict")).toObject(),
              (QJsonObject{{QStringLiteral("of"), stored},
                           {QStringLiteral("time"), QStringLiteral("2026-12-14")},
                           {QStringLiteral("author"), QStringLiteral("Alice")}}));
}

TEST_F(KbxConflictTest, CheckReportsConflictsAndNoDuplicateName)
{
    KbxResult run = kbx({QStringLiteral("check"), vault}, line(Password));
    // Conflicts make check exit with 1, yet no duplicate name is reported even though three
    // containers show memo.txt.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("duplicate name:"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("conflict: ") + deviceCopy + QStringLiteral(" (memo.txt): ") +
                                 QStringLiteral("a sync tool kept this copy beside ") + stored +
                                 QStringLiteral(" on 2026-12-13 10.10.10")))
        << run.out.toStdString();
    // The text summary counts all three containers as whole, none as duplicates, and two as
    // conflict copies.
    EXPECT_TRUE(run.out.contains(QStringLiteral("3 whole")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("0 with a duplicate name")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 conflict copies")));

    run = kbx({QStringLiteral("check"), QStringLiteral("--json"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 1);
    const QJsonObject report = parseJson(run.out);
    QStringList statuses;
    for (const QJsonValue& problem : report.value(QStringLiteral("problems")).toArray()) {
        statuses.append(problem[QStringLiteral("status")].toString());
    }
    // Exactly two problems, both with status conflict, match the counts in the JSON summary.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("conflict"), QStringLiteral("conflict")}));
    const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();
    EXPECT_EQ(summary.value(QStringLiteral("conflicts")).toInt(), 2);
    EXPECT_EQ(summary.value(QStringLiteral("duplicates")).toInt(), 0);

    // Keeping one side ends the conflict.
    ASSERT_TRUE(QFile::remove(vault + QLatin1Char('/') + deviceCopy));
    ASSERT_TRUE(QFile::remove(vault + QLatin1Char('/') + authorCopy));
    // With only the original left, check finds nothing to report and exits with 0.
    run = kbx({QStringLiteral("check"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
}

TEST_F(KbxConflictTest, ExtractWritesEachSideUnderItsOwnName)
{
    const QString out = path(QStringLiteral("out"));
    // Each side is written under its shown name, so none of the three contents overwrites another.
    KbxResult run = kbx({QStringLiteral("extract"), vault, out}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QMap<QString, QByteArray> expected{
        {QStringLiteral("memo.txt"), "mine"},
        {QStringLiteral("memo.txt (conflict 2026-12-13 10.10.10)"), "theirs"},
        {QStringLiteral("memo.txt (conflict 2026-12-14)"), "hers"}};
    // The expected map pairs each written file name with its contents.
    EXPECT_EQ(contentsBelow(out), expected);

    // A second run replaces neither side without --force.
    run = kbx({QStringLiteral("extract"), vault, out}, line(Password));
    // Exit code 1 together with unchanged contents shows that the existing files were kept.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(contentsBelow(out), expected);
}

} // namespace
