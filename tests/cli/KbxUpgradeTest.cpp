#include "cli/KbxFolderFixture.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// kbx upgrade: a folder's containers converted to the strong format in place, with nothing of
// what they hold lost, whatever stops the conversion.

namespace {

class KbxUpgradeTest : public KbxTest
{
protected:
    // Plain files by path below the tree: empty, small with a set time, larger than a body
    // chunk in a subfolder, a Japanese name.
    QMap<QString, QByteArray> m_plain = {
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("memo.txt"), QByteArray("a memo")},
        {QStringLiteral("sub/data.bin"), pseudoRandomBytes(1300001, 4)},
        {QStringLiteral("sub/日本語の名前.txt"), QByteArray("にほんご")},
    };
    const QDateTime m_memoTime = QDateTime::fromString(QStringLiteral("2020-01-02T03:04:05Z"), Qt::ISODate);

    // The encrypted folder made from m_plain with kbx add, in the compatible format.
    QString makeVault(const QString& name = QStringLiteral("vault"))
    {
        const QString vault = makeFolder(name);
        makeFolder(name + QStringLiteral("/sub"));
        for (auto it = m_plain.cbegin(); it != m_plain.cend(); ++it) {
            const QString source = writeFile(QStringLiteral("plain/") + it.key(), it.value());
            if (it.key() == QLatin1String("memo.txt")) {
                setModified(source, m_memoTime);
            }
            const QString into =
                vault + (it.key().startsWith(QLatin1String("sub/")) ? QStringLiteral("/sub") : QString());
            const KbxResult run = kbx({QStringLiteral("add"), into, source}, line(Password));
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        }
        return vault;
    }

    // The format of every entry of the folder tree by original path ("001", "002").
    QMap<QString, QString> formats(const QString& vault)
    {
        const KbxResult run = kbx(
            {QStringLiteral("ls"), QStringLiteral("-r"), QStringLiteral("--json"), vault}, line(Password));
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QMap<QString, QString> found;
        const QJsonArray entries =
            QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("entries")).toArray();
        for (const QJsonValue& entry : entries) {
            const QJsonObject object = entry.toObject();
            if (object.value(QStringLiteral("kind")).toString() == QLatin1String("encrypted")) {
                found.insert(object.value(QStringLiteral("path")).toString(),
                             object.value(QStringLiteral("format")).toString());
            }
        }
        return found;
    }

    // What the folder decrypts to, by original path.
    QMap<QString, QByteArray> extracted(const QString& vault, const QString& target)
    {
        QDir(target).removeRecursively();
        kbx({QStringLiteral("extract"), QStringLiteral("-r"), vault, target}, line(Password));
        return contentsBelow(target);
    }
};

TEST_F(KbxUpgradeTest, ConvertsEveryFileAndKeepsWhatItHolds)
{
    const QString vault = makeVault();
    const QString foreign = writeFile(QStringLiteral("vault/foreign.kbxf"), QByteArray());
    ASSERT_EQ(kbx({QStringLiteral("encrypt"), QStringLiteral("--force"),
                   path(QStringLiteral("plain/memo.txt")), foreign},
                  line(OtherPassword))
                  .exitCode,
              0);
    const QByteArray foreignBytes = readFile(foreign);
    // A container the user made readable to others stays so.
    const QString memoContainer =
        QDir(vault).entryInfoList({QStringLiteral("*.kbxf")}, QDir::Files).constFirst().filePath();
    ::chmod(QFile::encodeName(memoContainer).constData(), 0644);
    QMap<QString, QString> modes;
    for (const QString& file : contentsBelow(vault).keys()) {
        struct stat st;
        ::stat(QFile::encodeName(vault + QLatin1Char('/') + file).constData(), &st);
        modes.insert(file, QString::number(st.st_mode & 07777, 8));
    }

    const KbxResult run = kbx({QStringLiteral("upgrade"), QStringLiteral("-r"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 1) << "the file of another password is not converted";
    EXPECT_TRUE(run.err.contains(foreign)) << run.err.toStdString();
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), m_plain.size())
        << run.out.toStdString();
    EXPECT_EQ(readFile(foreign), foreignBytes);

    const QMap<QString, QString> after = formats(vault);
    EXPECT_EQ(after.keys(), m_plain.keys());
    for (const QString& format : after) {
        EXPECT_EQ(format, QStringLiteral("002"));
    }
    const QString out = path(QStringLiteral("out"));
    EXPECT_EQ(extracted(vault, out), m_plain);
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/memo.txt")).lastModified(), m_memoTime);
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        struct stat st;
        ::stat(QFile::encodeName(vault + QLatin1Char('/') + it.key()).constData(), &st);
        EXPECT_EQ(QString::number(st.st_mode & 07777, 8), it.value()) << it.key().toStdString();
    }

    // Run again: nothing is left to do, and without the foreign file it succeeds.
    QFile::remove(foreign);
    const QMap<QString, QByteArray> converted = contentsBelow(vault);
    const KbxResult again = kbx({QStringLiteral("upgrade"), QStringLiteral("-r"), vault}, line(Password));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QString());
    EXPECT_EQ(contentsBelow(vault), converted);

    // Files added afterwards follow the folder into the new format.
    const QString added = writeFile(QStringLiteral("plain/added.txt"), "added later");
    ASSERT_EQ(kbx({QStringLiteral("add"), vault, added}, line(Password)).exitCode, 0);
    EXPECT_EQ(formats(vault).value(QStringLiteral("added.txt")), QStringLiteral("002"));
}

// A link to a container is no file of the folder to replace: it stays a link, its file stays
// as it was, and the command says so and fails until the file it leads to is converted where it
// lies.
TEST_F(KbxUpgradeTest, LinksAreSkippedWithAWarningAndNeverReplaced)
{
    m_plain = {{QStringLiteral("memo.txt"), QByteArray("a memo")}};
    const QString vault = makeVault();
    const QString outside = makeVault(QStringLiteral("outside"));
    const QString target =
        QDir(outside).entryInfoList({QStringLiteral("*.kbxf")}, QDir::Files).constFirst().filePath();
    const QByteArray targetBytes = readFile(target);
    const QString link = vault + QStringLiteral("/linked.kbxf");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);

    KbxResult run = kbx({QStringLiteral("upgrade"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 1) << "the folder still shows a file of format 001";
    EXPECT_TRUE(run.err.contains(link + QStringLiteral(": skipped: a link"))) << run.err.toStdString();
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1) << run.out.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(readFile(target), targetBytes);

    ASSERT_EQ(kbx({QStringLiteral("upgrade"), outside}, line(Password)).exitCode, 0);
    run = kbx({QStringLiteral("upgrade"), vault}, line(Password));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Partial files beside converted ones: what a killed write left is removed, so that a folder
// all in the new format succeeds; a partial file whose writer still runs is left to it, named.
TEST_F(KbxUpgradeTest, PartialFilesOfEarlierWritesAreRemovedButNotOneBeingWritten)
{
    m_plain = {{QStringLiteral("memo.txt"), QByteArray("a memo")}};
    const struct
    {
        const char* name;
        bool held;
    } cases[] = {{"left by a killed write", false}, {"held by a running write", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString vault =
            makeVault(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        ASSERT_EQ(kbx({QStringLiteral("upgrade"), vault}, line(Password)).exitCode, 0);
        const QString container =
            QDir(vault).entryInfoList({QStringLiteral("*.kbxf")}, QDir::Files).constFirst().filePath();
        const QString partial =
            vault + QStringLiteral("/.") + QFileInfo(container).fileName() + QStringLiteral(".kbxpart");
        writeFile(QDir(m_dir.path()).relativeFilePath(partial), "half");
        const int writer = ::open(QFile::encodeName(partial).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_TRUE(!c.held || ::flock(writer, LOCK_EX) == 0);

        const KbxResult run = kbx({QStringLiteral("upgrade"), vault}, line(Password));
        EXPECT_EQ(run.exitCode, c.held ? 1 : 0) << run.err.toStdString();
        EXPECT_EQ(QFileInfo::exists(partial), c.held);
        EXPECT_EQ(run.err.contains(partial + QStringLiteral(": skipped: a write into it is still running")),
                  c.held)
            << run.err.toStdString();
        ::close(writer);
    }
}

// An old container whose body does not hold what its header promises is refused: it stays as
// it was, for the user to take out what can be, and no partial file is left.
TEST_F(KbxUpgradeTest, DamagedOldFileIsRefusedAndLeftAsItWas)
{
    const struct
    {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"a flipped byte in the body", [](QByteArray& bytes) { bytes[bytes.size() / 2] ^= 0x20; }},
        {"the body cut short", [](QByteArray& bytes) { bytes.chop(bytes.size() / 3); }},
    };
    m_plain = {{QStringLiteral("big.bin"), pseudoRandomBytes(700000, 8)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString vault =
            makeVault(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString container =
            QDir(vault).entryInfoList({QStringLiteral("*.kbxf")}, QDir::Files).constFirst().filePath();
        QByteArray bytes = readFile(container);
        c.damage(bytes);
        QFile::setPermissions(container, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeFile(QDir(m_dir.path()).relativeFilePath(container), bytes);

        const QStringList before = entriesOf(vault);
        const KbxResult run = kbx({QStringLiteral("upgrade"), vault}, line(Password));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(readFile(container), bytes);
        EXPECT_EQ(entriesOf(vault), before);
    }
}

// kill -9 at random moments of a conversion: every file is its old container or a whole new
// one, and the next run goes on where the killed one stopped.
TEST_F(KbxUpgradeTest, KilledAtAnyMomentLosesNothing)
{
    for (int i = 0; i < 3; ++i) {
        m_plain.insert(QStringLiteral("sub/part%1.bin").arg(i), pseudoRandomBytes(900000 + i, 20 + i));
    }
    const QString vault = makeVault();
    const QMap<QString, QByteArray> original = contentsBelow(vault);
    const QString out = path(QStringLiteral("out"));
    const QStringList arguments = {QStringLiteral("upgrade"), QStringLiteral("-r"), vault};

    auto restore = [&] {
        QDir(vault).removeRecursively();
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            writeFile(QStringLiteral("vault/") + it.key(), it.value());
        }
    };
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(kbx(arguments, line(Password)).exitCode, 0);
    const qint64 fullRun = qMax<qint64>(clock.elapsed(), 20);
    restore();

    QRandomGenerator random(23);
    int kills = 0;
    for (int round = 0; round < 80 && kills < 30; ++round) {
        SCOPED_TRACE(round);
        const std::unique_ptr<QProcess> process = startKbx(arguments, line(Password));
        if (!process->waitForFinished(int(random.bounded(fullRun + 1)))) {
            process->kill();
            process->waitForFinished(10000);
            ++kills;
        }
        // Old bytes or a new container, and either way the same content.
        const QMap<QString, QString> found = formats(vault);
        ASSERT_EQ(found.keys(), m_plain.keys());
        const QMap<QString, QByteArray> now = contentsBelow(vault);
        for (auto it = original.cbegin(); it != original.cend(); ++it) {
            ASSERT_TRUE(now.contains(it.key())) << it.key().toStdString();
        }
        ASSERT_EQ(extracted(vault, out), m_plain);
        if (!found.values().contains(QStringLiteral("001"))) {
            restore();
        }
    }
    EXPECT_GE(kills, 30);
    const KbxResult finish = kbx(arguments, line(Password));
    EXPECT_EQ(finish.exitCode, 0) << finish.err.toStdString();
    for (const QString& format : formats(vault)) {
        EXPECT_EQ(format, QStringLiteral("002"));
    }
    EXPECT_EQ(contentsBelow(vault).keys().filter(QStringLiteral(".kbxpart")), QStringList());
    EXPECT_EQ(extracted(vault, out), m_plain);
}

// A folder registered in the window inside the documents folder (whose root the folder table
// keeps in its special-folder form on disk) becomes a strong folder whose files carry the salt of
// its record, so that a login derives one key for all of them.
TEST_F(KbxUpgradeTest, RegisteredFolderInTheDocumentsFolderKeepsTheSaltOfItsRecord)
{
    const QString documents = makeFolder(QStringLiteral("Documents"));
    writeFile(QStringLiteral("xdg-config/user-dirs.dirs"),
              QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    m_plain = {{QStringLiteral("memo.txt"), QByteArray("a memo")}};
    const QString vault = makeVault(QStringLiteral("Documents/vault"));
    useWindowFolders();
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    {
        WindowStore window;
        ASSERT_EQ(window.store.Start(), 0) << window.messages.texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(window.add(vault), 0);
    }

    const KbxResult run = kbx({QStringLiteral("upgrade"), vault}, line(Password));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    WindowStore window;
    ASSERT_EQ(window.store.Start(), 0);
    const std::optional<StrongKey::Params> params = window.store.folders().StrongParamsOf(vault);
    ASSERT_TRUE(params.has_value());
    ContainerInfo info;
    StrongFormat::Header header;
    const QString container = run.out.trimmed();
    ASSERT_EQ(window.crypt.ReadContainerInfo(container, &info, CryptEngine::IntrinsicSlotName, true), 0);
    ASSERT_TRUE(StrongFormat::ParseHeaderImage(info.header, &header)) << container.toStdString();
    EXPECT_EQ(header.params, *params);
}

} // namespace
