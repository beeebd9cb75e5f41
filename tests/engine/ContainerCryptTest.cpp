/*
 * Tests ContainerCrypt against a started CryptEngine with two key slots, one named Folder and one
 * named "/other", each with its own hint. The fixture writes plain files below a temporary folder,
 * encrypts them into container.kbxf, and can rewrite a container's enciphered header in place.
 * Progress observers set with setProgressObserver act once some bytes are done: they cancel, grow
 * the source, put a file at the target or fill a small disk. Each test then checks the return
 * code, the recorded MsgA texts, and through entries() that the older file stays byte for byte and
 * no hidden partial file is left.
 */
#include "engine/ContainerCrypt.h"

#include "engine/ContainerFormat.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/RecordingMessageService.h"
#include "support/SmallDisk.h"
#include "support/TestFiles.h"
#include "support/ThreadCount.h"
#include "util/BusyState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used as the key-slot name for the main password; the test never creates anything at this path.
const QString Folder = QStringLiteral("/home/u/secret");

// Repeats a fixed line followed by the byte count written so far and a newline until the data
// reaches size, then cuts it to exactly size; size 0 gives an empty array. It gives repetitive
// text, where RandomTestBytes gives bytes without structure.
QByteArray textBytes(qsizetype size)
{
    QByteArray line = "Kurabox keeps every file of the folder in its own container. ";
    QByteArray data;
    data.reserve(size + line.size());
    while (data.size() < size) {
        data += line + QByteArray::number(data.size()) + '\n';
    }
    data.truncate(size);
    return data;
}

class ContainerCryptTest : public ::testing::Test
{
protected:
    // Registers the slot used by most tests and a second slot with another hint for the wrong-key
    // cases, then clears what startup recorded so each test sees only its own messages.
    void SetUp() override
    {
        BusyState::instance().reset();
        ASSERT_EQ(StartEngine(m_engine, m_catalogue), 0);
        ASSERT_EQ(m_engine.SetKeySlot("folder-password", Folder, QStringLiteral("いつもの")), 0);
        ASSERT_EQ(m_engine.SetKeySlot("other-password", QStringLiteral("/other"), QStringLiteral("別")), 0);
        m_messages.clear();
    }

    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Hidden files are listed so that partial files, whose names begin with a dot, show up, and
    // sorting by name keeps the comparisons with fixed lists stable.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A container of `data` named `name` in the plain folder, written to container.kbxf.
    QString encrypt(const QByteArray& data, const QString& name = QStringLiteral("plain.txt"))
    {
        QDir().mkpath(path(QStringLiteral("in")));
        const QString plain = path(QStringLiteral("in/") + name);
        WriteTestFile(plain, data);
        const QString container = path(QStringLiteral("container.kbxf"));
        EXPECT_EQ(m_crypt.EncryptIntoFolder(plain, container, Folder), 0)
            << m_messages.texts().join('|').toStdString();
        return container;
    }

    // Rewrites the enciphered header of `container` after `edit` has changed its plain image.
    template <typename Edit>
    void editHeader(const QString& container, Edit edit)
    {
        QByteArray bytes = ReadTestFile(container);
        QByteArray image = bytes.left(ContainerFormat::HeaderSize);
        ASSERT_EQ(m_engine.DecipherWithIntrinsicKey(image.data(), image.size()), 0);
        edit(image);
        ASSERT_EQ(m_engine.EncipherWithIntrinsicKey(image.data(), image.size()), 0);
        bytes.replace(0, image.size(), image);
        WriteTestFile(container, bytes);
    }

    QTemporaryDir m_dir;
    CryptEngine m_engine;
    MessageCatalogue m_catalogue{m_engine};
    RecordingMessageService m_messages;
    ContainerCrypt m_crypt{m_engine};
};

// Asks for a cancel at every progress call after some bytes are done, so the cancel lands during
// the first chunk's write and not before the work starts.
class CancelAfterFirstChunk : public ProgressObserver
{
public:
    void progress(qint64 done, qint64) override
    {
        if (done > 0) {
            BusyState::instance().RequestCancel();
        }
    }
};

// Appends four bytes to the source once, at the first progress call with bytes done, so the source
// changes while it is read.
class GrowSource : public ProgressObserver
{
public:
    explicit GrowSource(QString path) : m_path(std::move(path)) {}
    void progress(qint64 done, qint64) override
    {
        if (done > 0 && !m_grown) {
            QFile f(m_path);
            f.open(QIODevice::Append);
            f.write("more");
            m_grown = true;
        }
    }

private:
    QString m_path;
    bool m_grown = false;
};

// Puts a file of its own at a path the moment the first chunk is done.
class CreateFileMeanwhile : public ProgressObserver
{
public:
    explicit CreateFileMeanwhile(QString path) : m_path(std::move(path)) {}
    void progress(qint64 done, qint64) override
    {
        // Writes only if nothing stands at the path yet, so its file is created once and never
        // overwritten on later calls.
        if (done > 0 && !QFileInfo::exists(m_path)) {
            WriteTestFile(m_path, "theirs");
        }
    }

private:
    QString m_path;
};

// Takes the last free byte of a disk once the first chunk is done.
class FillDiskMeanwhile : public ProgressObserver
{
public:
    // Holds a reference, so the SmallDisk must outlive the observer; fill runs once, after the
    // first chunk.
    explicit FillDiskMeanwhile(SmallDisk& disk) : m_disk(disk) {}
    void progress(qint64 done, qint64) override
    {
        if (done > 0 && !m_filled) {
            m_disk.fill();
            m_filled = true;
        }
    }

private:
    SmallDisk& m_disk;
    bool m_filled = false;
};

} // namespace

TEST_F(ContainerCryptTest, RoundTripsAtChunkBoundaries)
{
    // Sizes straddle the 16-byte block (15, 16, 17) and the 128000-byte chunk (127999, 128000,
    // 128001), and 3 * 128000 + 5 = 384005 ends five bytes into a fourth chunk.
    const qsizetype sizes[] = {0, 1, 15, 16, 17, 127999, 128000, 128001, 3 * 128000 + 5};
    for (qsizetype size : sizes) {
        for (bool random : {false, true}) {
            const QByteArray data = random ? RandomTestBytes(size, quint32(size)) : textBytes(size);
            const QString container = encrypt(data);
            const QDateTime written = QFileInfo(path(QStringLiteral("in/plain.txt"))).lastModified();

            const qint64 containerSize = QFileInfo(container).size();
            // "plain.txt" has 9 characters; after taking off the 384-byte header and this name
            // block, the rest must be whole 16-byte blocks.
            const int nameBlock = ContainerFormat::NameBlockLength(9);
            EXPECT_EQ((containerSize - 384 - nameBlock) % 16, 0) << size;

            const QString out = path(QStringLiteral("out.txt"));
            ASSERT_EQ(m_crypt.DecryptToFile(container, out, Folder), 0) << size;
            EXPECT_EQ(ReadTestFile(out), data) << size << (random ? " random" : " text");
            // Compared in whole seconds, so the test passes whether or not sub-second times are
            // kept.
            EXPECT_EQ(QFileInfo(out).lastModified().toSecsSinceEpoch(), written.toSecsSinceEpoch()) << size;
            // The output must not be readable by group or others, whatever the umask gave the
            // plain source.
            EXPECT_EQ(QFileInfo(out).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << size;
            // The last plain chunk is where the data's last full chunk ends.
            EXPECT_EQ(m_crypt.lastChunk().offset, size == 0 ? 0 : (size - 1) / 128000 * 128000) << size;
            QFile::remove(out);
        }
    }
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join('|').toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("container.kbxf")}); // nothing half-written left
}

TEST_F(ContainerCryptTest, DamagedOrForeignFilesLeaveNoOutput)
{
    const QByteArray data = RandomTestBytes(300000, 7);
    const QString good = encrypt(data);
    const QByteArray bytes = ReadTestFile(good);

    struct Case
    {
        const char* what;
        QByteArray file;
        QString slot;
        int message;
    };
    // Flipping one bit in the middle byte damages the body while header and length stay whole.
    QByteArray flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x10);
    // The last field is the MsgA number expected first; 0 means only the closing message is
    // checked for that row.
    const Case cases[] = {
        {"wrong key", bytes, QStringLiteral("/other"), 375},
        {"not a container", RandomTestBytes(1000, 3), Folder, 375},
        {"shorter than a header", RandomTestBytes(100, 4), Folder, 373},
        {"body cut by a block", bytes.left(bytes.size() - 16), Folder, 0},
        {"body cut by a few bytes", bytes.left(bytes.size() - 5), Folder, 382},
        {"a flipped bit", flipped, Folder, 0},
        {"empty file", QByteArray(), Folder, 371},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << (&c - std::data(cases)));
        m_messages.clear();
        const QString damaged = path(QStringLiteral("damaged.kbxf"));
        WriteTestFile(damaged, c.file);
        const QString out = path(QStringLiteral("out.bin"));
        EXPECT_NE(m_crypt.DecryptToFile(damaged, out, c.slot), 0) << c.what;
        EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
        const QStringList texts = m_messages.texts();
        ASSERT_FALSE(texts.isEmpty()) << c.what;
        if (c.message) {
            EXPECT_EQ(texts.first(), MsgA(c.message)) << c.what;
        }
        // Every failure ends with MsgA(336) followed by the path of the file that could not be
        // read.
        EXPECT_EQ(texts.last(), MsgA(336) + damaged) << c.what;
        // No system error caused these: none may be named.
        EXPECT_FALSE(texts.join('|').contains(QLatin1String("ErrNo="))) << c.what;
        // The damaged file is left as it was, and neither the output nor a partial file is left
        // beside it.
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("container.kbxf"), QStringLiteral("damaged.kbxf")}))
            << c.what;
    }
}

TEST_F(ContainerCryptTest, HeaderInformationAndStatus)
{
    const QString container = encrypt(textBytes(5000), QStringLiteral("報告書.txt"));
    ContainerInfo info;
    int status = -1;
    QString text;
    ASSERT_EQ(m_crypt.GetContainerStatus(container, Folder, &info, true, &status, &text), 0);
    EXPECT_EQ(status, ContainerReadable);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(info.plainName, QString::fromUtf8("報告書.txt"));
    EXPECT_EQ(info.plainSize, 5000);
    // Seven UTF-16 units, as for "1234567" in the rename test, take a 16-byte name block.
    EXPECT_EQ(info.nameBlockLength, 16);
    EXPECT_EQ(info.hint.trimmed(), QString::fromUtf8("いつもの"));
    // The hint is stored padded with spaces to 48 characters, which is why it is compared trimmed.
    EXPECT_EQ(info.hint.size(), 48);
    // 19 characters is the length of the "yyyy/MM/dd HH:mm:ss" form used for modifiedAt below.
    EXPECT_EQ(info.encryptedAt.size(), 19);
    const QString modified = QFileInfo(path(QStringLiteral("in/報告書.txt")))
                                 .lastModified()
                                 .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    EXPECT_EQ(info.modifiedAt, modified);

    // Another key: size and hint stay readable, name and times do not.
    ASSERT_EQ(m_crypt.GetContainerStatus(container, QStringLiteral("/other"), &info, true, &status, &text),
              0);
    EXPECT_EQ(status, OtherKey);
    EXPECT_EQ(info.plainSize, 5000);
    EXPECT_TRUE(info.plainName.isEmpty());
    // With the wrong key the status text names the container and quotes the hint of the slot it
    // was written with.
    EXPECT_EQ(text, MsgA(421) + container + MsgA(422) + QString::fromUtf8("いつもの 」です。　"));

    // A newer format.
    QByteArray bytes = ReadTestFile(container);
    // The first 384 bytes are the header, the same span as ContainerFormat::HeaderSize in
    // editHeader.
    QByteArray header = bytes.left(384);
    ASSERT_EQ(m_engine.DecipherWithIntrinsicKey(header.data(), header.size()), 0);
    header[28] = '3'; // "003": a version this build does not know
    ASSERT_EQ(m_engine.EncipherWithIntrinsicKey(header.data(), header.size()), 0);
    const QString newer = path(QStringLiteral("newer.kbxf"));
    WriteTestFile(newer, header + bytes.mid(384));
    ASSERT_EQ(m_crypt.GetContainerStatus(newer, Folder, &info, true, &status, &text), 0);
    EXPECT_EQ(status, NewerFormat);
    EXPECT_EQ(text, MsgA(424) + QStringLiteral("\n\n") + newer);

    // Not containers: zeros, and a file too short for a header.
    for (const QByteArray& content : {QByteArray(384, '\0'), QByteArray(100, 'x')}) {
        const QString other = path(QStringLiteral("other.kbxf"));
        WriteTestFile(other, content);
        ASSERT_EQ(m_crypt.GetContainerStatus(other, Folder, &info, true, &status, &text), 0);
        EXPECT_EQ(status, NotAContainer);
        EXPECT_TRUE(info.plainName.isEmpty());
    }
    // After the 100-byte round the header image is reported as 384 '0' characters, not as the
    // bytes of the file.
    EXPECT_EQ(info.header, QByteArray(384, '0'));
    // A missing file is no container status but an error: -1.
    EXPECT_EQ(
        m_crypt.GetContainerStatus(path(QStringLiteral("missing")), Folder, &info, false, &status, &text),
        -1);
    // None of these status queries may show a message to the user.
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join('|').toStdString();
}

TEST_F(ContainerCryptTest, RenameGrowsTheNameBlockAndKeepsTheBody)
{
    const QString container =
        encrypt(RandomTestBytes(200000, 11), QStringLiteral("1234567")); // 7 units: K = 16
    const QString renamed = path(QStringLiteral("renamed.kbxf"));
    ASSERT_EQ(m_crypt.RenameContainer(container, renamed, QStringLiteral("12345678"), Folder, true), 0);
    const QByteArray before = ReadTestFile(container);
    const QByteArray after = ReadTestFile(renamed);
    // "12345678" needs a name block 16 bytes longer than "1234567" (32 against 16), so the file
    // grows by exactly 16 bytes.
    EXPECT_EQ(after.size(), before.size() + 16);
    // The body starts after header plus name block, at 384 + 32 in the new file and 384 + 16 in
    // the old one.
    EXPECT_EQ(after.mid(384 + 32), before.mid(384 + 16)); // the body byte for byte

    ContainerInfo info;
    ASSERT_EQ(m_crypt.ReadContainerInfo(renamed, &info, Folder, true), 0);
    EXPECT_EQ(info.plainName, QStringLiteral("12345678"));
    const QString out = path(QStringLiteral("out"));
    ASSERT_EQ(m_crypt.DecryptToFile(renamed, out, Folder), 0);
    EXPECT_EQ(ReadTestFile(out), ReadTestFile(path(QStringLiteral("in/1234567"))));

    // A key the container was not written with would make it unreadable: refused.
    m_messages.clear();
    // Refused before anything is written: no renamed file and no partial file exist afterwards.
    EXPECT_EQ(m_crypt.RenameContainer(container, path(QStringLiteral("r2.kbxf")), QStringLiteral("x"),
                                      QStringLiteral("/other"), true),
              -1);
    EXPECT_EQ(m_messages.texts().first(), MsgA(389));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("r2.kbxf"))));
    EXPECT_FALSE(QFileInfo::exists(ContainerCrypt::PartialPathFor(path(QStringLiteral("r2.kbxf")))));
}

TEST_F(ContainerCryptTest, HintUpdatesOnlyWhenTheTextChanges)
{
    const QString container = encrypt(textBytes(1000));
    const QByteArray original = ReadTestFile(container);

    ASSERT_EQ(m_crypt.UpdateContainerHint(container, QString::fromUtf8("いつもの   ")), 0);
    EXPECT_EQ(ReadTestFile(container), original); // only trailing spaces differ: nothing written

    ASSERT_EQ(m_crypt.UpdateContainerHint(container, QString::fromUtf8("新しいヒント")), 0);
    const QByteArray updated = ReadTestFile(container);
    EXPECT_EQ(updated.size(), original.size());
    // The new hint changes only the header: same size and identical bytes from 384 on.
    EXPECT_EQ(updated.mid(384), original.mid(384));
    ContainerInfo info;
    ASSERT_EQ(m_crypt.ReadContainerInfo(container, &info, Folder, true), 0);
    EXPECT_EQ(info.hint.trimmed(), QString::fromUtf8("新しいヒント"));
    EXPECT_EQ(info.plainName, QStringLiteral("plain.txt"));
    EXPECT_TRUE(m_messages.shown().isEmpty());

    const QString foreign = path(QStringLiteral("foreign.kbxf"));
    WriteTestFile(foreign, RandomTestBytes(500, 9));
    // A file that is no encrypted file is refused in one message, with no error number of an
    // earlier call behind it.
    EXPECT_EQ(m_crypt.UpdateContainerHint(foreign, QStringLiteral("x")), -1);
    EXPECT_EQ(ReadTestFile(foreign), RandomTestBytes(500, 9));
    // Exactly one message, combining MsgA(418) and MsgA(423) at its start.
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().constFirst().startsWith(MsgA(418) + MsgA(423)));
}

TEST_F(ContainerCryptTest, TailComparison)
{
    // a and b share their last 16 bytes and differ before them; a and c differ only in their last
    // byte.
    WriteTestFile(path(QStringLiteral("a")), "0123456789abcdefXYZ");
    WriteTestFile(path(QStringLiteral("b")), "--3456789abcdefXYZ");
    WriteTestFile(path(QStringLiteral("c")), "0123456789abcdefXYz");
    EXPECT_EQ(m_crypt.CompareFileTails(path(QStringLiteral("a")), path(QStringLiteral("b")), false), 0);
    // The same pair a and b fails when the third argument is true, so that flag asks for more than
    // equal tails.
    EXPECT_EQ(m_crypt.CompareFileTails(path(QStringLiteral("a")), path(QStringLiteral("b")), true), -1);
    EXPECT_EQ(m_crypt.CompareFileTails(path(QStringLiteral("a")), path(QStringLiteral("c")), false), -1);
    EXPECT_EQ(m_messages.texts().last(),
              MsgA(449) + path(QStringLiteral("a")) + QLatin1Char('\n') + path(QStringLiteral("c")));
}

// On one thread and on several: the cancel stops every worker and leaves no file.
TEST_F(ContainerCryptTest, CancelLeavesNothingAndReportsOnlyTheCancel)
{
    const QString container = encrypt(textBytes(100));
    const QByteArray old = ReadTestFile(container);
    WriteTestFile(path(QStringLiteral("in/big.bin")), RandomTestBytes(1200000, 5));
    CancelAfterFirstChunk cancel;
    m_crypt.setProgressObserver(&cancel);
    // Runs with one, two and four compression threads so the cancel has to reach every worker.
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        m_crypt.setCompressionThreads(threads);
        m_messages.clear();
        // Cancelling is allowed only while abortable is set, and it is switched off at once so
        // later calls are not cancelled.
        BusyState::instance().SetAbortable(true);
        // -9 is the code for a cancel, and MsgA(334) must be the only message: no write or read
        // error may follow it.
        EXPECT_EQ(m_crypt.EncryptIntoFolder(path(QStringLiteral("in/big.bin")), container, Folder), -9);
        BusyState::instance().SetAbortable(false);
        EXPECT_EQ(m_messages.texts(), QStringList{MsgA(334)});
        EXPECT_EQ(ReadTestFile(container), old); // the container it was to replace is untouched
        EXPECT_EQ(entries(), QStringList{QStringLiteral("container.kbxf")});
        // No engine thread may still run after the call returns.
        EXPECT_EQ(EngineThreadCount(), 0);
    }
    m_crypt.setProgressObserver(nullptr);
}

// A disk that fills up while a container is replaced: the write fails half-way, the old
// container stays readable and nothing half-written is left.
TEST_F(ContainerCryptTest, FailedReplacementKeepsTheOldContainer)
{
    const QByteArray oldData = textBytes(3000);
    const QString container = encrypt(oldData);
    WriteTestFile(path(QStringLiteral("in/new.bin")), RandomTestBytes(1 << 20, 12));

    // Ignoring SIGXFSZ turns a write past the file size limit into a failed write instead of a
    // killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit previous;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit limited = previous;
    // 300000 bytes is too little for the 1 MiB random source as a container, so the new container
    // fails part-way.
    limited.rlim_cur = 300000; // files may not grow beyond this
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int rc = m_crypt.EncryptIntoFolder(path(QStringLiteral("in/new.bin")), container, Folder);
    // The limit is lifted at once so that the decryption below and later tests can write freely.
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(rc, -8);
    ASSERT_GE(m_messages.texts().size(), 2);
    EXPECT_TRUE(m_messages.texts().at(0).startsWith(MsgA(342)));
    // The last message names the source whose encryption failed, after the write error that caused
    // it.
    EXPECT_EQ(m_messages.texts().last(), MsgA(335) + path(QStringLiteral("in/new.bin")));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("container.kbxf")});
    ASSERT_EQ(m_crypt.DecryptToFile(container, path(QStringLiteral("old.txt")), Folder), 0);
    EXPECT_EQ(ReadTestFile(path(QStringLiteral("old.txt"))), oldData);
}

TEST_F(ContainerCryptTest, SourceThatChangesWhileEncryptedIsRefused)
{
    WriteTestFile(path(QStringLiteral("growing.txt")), textBytes(400000));
    GrowSource grow(path(QStringLiteral("growing.txt")));
    m_crypt.setProgressObserver(&grow);
    const QString container = path(QStringLiteral("c.kbxf"));
    EXPECT_EQ(m_crypt.EncryptIntoFolder(path(QStringLiteral("growing.txt")), container, Folder), -1);
    m_crypt.setProgressObserver(nullptr);
    EXPECT_TRUE(m_messages.texts().first().startsWith(MsgA(366)));
    EXPECT_FALSE(QFileInfo::exists(container));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("growing.txt")});
}

TEST_F(ContainerCryptTest, ToolFormatRoundTrip)
{
    const QByteArray data = textBytes(130001);
    WriteTestFile(path(QStringLiteral("tool.txt")), data);
    // SetTemporaryKey returns the name of the slot it made, which both raw calls use.
    const QString slot = m_engine.SetTemporaryKey(QString::fromUtf16(u"Kr7qZUmi3580214"), QString());
    QString written;
    ASSERT_EQ(m_crypt.RawEncryptFile(path(QStringLiteral("tool.txt")), slot, &written), 0);
    EXPECT_EQ(written, path(QStringLiteral("tool.txt.kbxf2")));
    // The tool format appends ".kbxf2" and rounds the size up to 16 bytes: 130001 becomes 130016.
    EXPECT_EQ(QFileInfo(written).size(), (data.size() + 15) / 16 * 16);
    ASSERT_EQ(m_crypt.RawDecryptFile(written, path(QStringLiteral("back.txt")), slot), 0);
    const QByteArray back = ReadTestFile(path(QStringLiteral("back.txt")));
    EXPECT_EQ(back.left(data.size()), data);
    // Decryption writes the full 130016 bytes, so the 15 fill bytes come back as zeros after the
    // data.
    EXPECT_EQ(back.mid(data.size()), QByteArray(back.size() - data.size(), '\0')); // the zero fill stays
}

// What a crash in the middle of a write leaves is named so that it is never taken for a
// container or a user's file, and it can be cleared away.
TEST_F(ContainerCryptTest, LeftoversOfACrashAreRecognisedAndRemoved)
{
    const QString container = encrypt(textBytes(100));
    const QString partial = ContainerCrypt::PartialPathFor(container);
    // A partial file sits beside its target, named with a leading dot, the target name and
    // ".kbxpart".
    EXPECT_EQ(partial, path(QStringLiteral(".container.kbxf.kbxpart")));
    WriteTestFile(partial, "half a container");
    EXPECT_TRUE(ContainerCrypt::IsPartialFileName(QFileInfo(partial).fileName()));
    EXPECT_FALSE(ContainerCrypt::IsPartialFileName(QStringLiteral("container.kbxf")));
    EXPECT_FALSE(ContainerFormat::IsContainerFileName(QFileInfo(partial).fileName()));

    // A new write over the same target starts afresh, and a clean-up removes what is left.
    ASSERT_EQ(m_crypt.EncryptIntoFolder(path(QStringLiteral("in/plain.txt")), container, Folder), 0);
    EXPECT_FALSE(QFileInfo::exists(partial));
    WriteTestFile(path(QStringLiteral(".other.kbxf.kbxpart")), "x");
    // The encryption above already removed its own partial file, so only ".other.kbxf.kbxpart" is
    // left to count.
    EXPECT_EQ(ContainerCrypt::RemovePartialFiles(m_dir.path()), 1);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("container.kbxf")});
}

// A pipe where a container was expected is refused at once instead of waiting for a writer.
TEST_F(ContainerCryptTest, PipesAreNotRead)
{
    const QString pipe = path(QStringLiteral("pipe.kbxf"));
    // A FIFO with no writer would block a plain open for reading; the calls below must return at
    // once with an error.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ContainerInfo info;
    int status = -1;
    QString text;
    EXPECT_EQ(m_crypt.GetContainerStatus(pipe, Folder, &info, false, &status, &text), -1);
    EXPECT_NE(m_crypt.DecryptToFile(pipe, path(QStringLiteral("out")), Folder), 0);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
}

// A body that inflates to more than its header records is stopped at that size, before the
// excess reaches the disk; a negative size is refused outright.
TEST_F(ContainerCryptTest, OutputNeverGrowsPastTheRecordedSize)
{
    // 10 is far below the 384005 bytes the body holds, and -1 is a size no file can have.
    for (const qint64 recorded : {qint64(10), qint64(-1)}) {
        SCOPED_TRACE(recorded);
        // Zeros inflate from a small body, so a body can expand far past a recorded size of 10.
        const QString container = encrypt(QByteArray(3 * 128000 + 5, '\0'));
        editHeader(container, [recorded](QByteArray& image) {
            qToLittleEndian<qint64>(recorded, image.data() + ContainerFormat::Offset::PlainSize);
        });
        m_messages.clear();
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit previous;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        struct rlimit limited = previous;
        // 64000 bytes is half a 128000-byte chunk, so a chunk written before the size check would
        // fail with a write error instead of MsgA(377).
        limited.rlim_cur = 64000; // a write of a whole chunk would fail
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const int rc = m_crypt.DecryptToFile(container, path(QStringLiteral("out.bin")), Folder);
        setrlimit(RLIMIT_FSIZE, &previous);
        EXPECT_NE(rc, 0);
        ASSERT_FALSE(m_messages.texts().isEmpty());
        EXPECT_TRUE(m_messages.texts().first().startsWith(MsgA(377)))
            << m_messages.texts().first().toStdString();
        // Neither out.bin nor its partial file may be left.
        EXPECT_EQ(entries(), QStringList{QStringLiteral("container.kbxf")});
    }
}

// A container of a newer format is never read as if it were of this one.
TEST_F(ContainerCryptTest, NewerFormatIsRefusedEverywhere)
{
    const QString container = encrypt(textBytes(1000));
    editHeader(container, [](QByteArray& image) {
        image[ContainerFormat::Offset::Version + 4] = '3'; /* "003" in UTF-16 */
    });
    m_messages.clear();
    EXPECT_NE(m_crypt.DecryptToFile(container, path(QStringLiteral("out.txt")), Folder), 0);
    EXPECT_TRUE(m_messages.texts().value(0).startsWith(MsgA(424)));
    m_messages.clear();
    EXPECT_NE(m_crypt.RenameContainer(container, path(QStringLiteral("renamed.kbxf")),
                                      QStringLiteral("x.txt"), Folder, true),
              0);
    EXPECT_TRUE(m_messages.texts().value(0).startsWith(MsgA(424)));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("container.kbxf")});
}

// Without leave to replace, a file that appears at the target while the output is written is
// kept, not replaced at the last moment.
TEST_F(ContainerCryptTest, FileAppearingAtTheTargetIsNotReplaced)
{
    const QString container = encrypt(RandomTestBytes(400000, 5));
    const QString target = path(QStringLiteral("out.bin"));
    // Creates out.bin after the first chunk, while the decryption is writing to its partial file.
    CreateFileMeanwhile appear(target);
    m_crypt.setProgressObserver(&appear);
    // Without leave to replace, the final step must fail if something stands at the target by
    // then.
    m_crypt.setReplaceTargets(false);
    EXPECT_NE(m_crypt.DecryptToFile(container, target, Folder), 0);
    m_crypt.setProgressObserver(nullptr);
    EXPECT_EQ(ReadTestFile(target), QByteArray("theirs"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("container.kbxf"), QStringLiteral("out.bin")}));
}

// A name that just fits the file system can be written; a longer one is refused with the limit.
TEST_F(ContainerCryptTest, NamesNearTheLengthLimit)
{
    // Each U+3042 is three bytes in UTF-8: 83 * 3 + 4 = 253 bytes, under a 255-byte limit.
    const QString fits = QString(83, QChar(0x3042)) + QStringLiteral(".txt"); // 253 bytes
    const QString container = encrypt(textBytes(1000), fits);
    ASSERT_EQ(m_crypt.DecryptToFile(container, path(fits), Folder), 0)
        << m_messages.texts().join('|').toStdString();
    EXPECT_EQ(ReadTestFile(path(fits)), textBytes(1000));
    // 83 * 3 + 4 = 253 bytes again, so a container name of that length is accepted as well.
    const QString longContainer = QString(83, QChar(0x3044)) + QStringLiteral(".kbx");
    ASSERT_EQ(m_crypt.EncryptIntoFolder(path(fits), path(longContainer), Folder), 0);

    m_messages.clear();
    // 86 * 3 = 258 bytes, so the message must name the 255-byte limit.
    const QString tooLong = QString(86, QChar(0x3042)); // 258 bytes
    EXPECT_NE(m_crypt.DecryptToFile(container, path(tooLong), Folder), 0);
    EXPECT_TRUE(m_messages.texts().join('|').contains(QStringLiteral("255")));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("container.kbxf"), fits, longContainer}));

    // The tool format adds ".kbxf2" to the name: a name without room for it is refused before
    // anything is written.
    const QString noRoom = QString(83, QChar(0x3046)) + QStringLiteral(".t"); // 251 bytes
    WriteTestFile(path(noRoom), "x");
    m_messages.clear();
    EXPECT_NE(m_crypt.RawEncryptFile(path(noRoom), Folder), 0);
    EXPECT_TRUE(m_messages.texts().join('|').contains(QStringLiteral("255")))
        << m_messages.texts().join('|').toStdString();
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("container.kbxf"), fits, longContainer, noRoom}));
}

// A partial file whose writer still holds its lock is not taken for a crash leftover.
TEST_F(ContainerCryptTest, PartialFileOfAnotherWriterIsLeftAlone)
{
    const QString container = encrypt(textBytes(1000));
    const QString target = path(QStringLiteral("out.txt"));
    const QString partial = ContainerCrypt::PartialPathFor(target);
    WriteTestFile(partial, "being written");
    // The exclusive flock stands for a writer that is still running; the decryption and the
    // clean-up must both leave this partial file alone.
    const int fd = ::open(QFile::encodeName(partial).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_NE(m_crypt.DecryptToFile(container, target, Folder), 0);
    EXPECT_EQ(ContainerCrypt::RemovePartialFiles(m_dir.path()), 0);
    EXPECT_EQ(ReadTestFile(partial), QByteArray("being written"));
    EXPECT_FALSE(QFileInfo::exists(target));
    ::close(fd);
    // Once the lock is released, the same partial file counts as a leftover and is replaced by a
    // finished write.
    EXPECT_EQ(m_crypt.DecryptToFile(container, target, Folder), 0);
    EXPECT_FALSE(QFileInfo::exists(partial));
}

// A new hint through a link changes the file it points to, and the link stays a link.
TEST_F(ContainerCryptTest, HintThroughALinkKeepsTheLink)
{
    const QString container = encrypt(textBytes(1000));
    const QString link = path(QStringLiteral("link.kbxf"));
    ASSERT_TRUE(QFile::link(container, link));
    // The hint is written into the file the link leads to, read back through the container path
    // below.
    ASSERT_EQ(m_crypt.UpdateContainerHint(link, QStringLiteral("new")), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    ContainerInfo info;
    ASSERT_EQ(m_crypt.ReadContainerInfo(container, &info, Folder, true), 0);
    EXPECT_EQ(info.hint.trimmed(), QStringLiteral("new"));
}

// Header values outside what a container can hold are shown as they are stored, and a
// modification time no file can have leaves the output with the time it was written.
TEST_F(ContainerCryptTest, HeaderValuesOutOfRangeAreShownAsStored)
{
    const QString container = encrypt(textBytes(100));
    CryptEngine& engine = m_engine;
    quint16 fill = 0;
    // Saves the real fill count so it can be put back, writes 0xFFFF in its place, and puts times
    // enciphered with the folder slot over the stored times.
    editHeader(container, [&engine, &fill](QByteArray& image) {
        fill = qFromLittleEndian<quint16>(image.constData() + ContainerFormat::Offset::FillCount);
        qToLittleEndian<quint16>(0xFFFF, image.data() + ContainerFormat::Offset::FillCount);
        QByteArray times = ContainerFormat::TimesPlain(123, -5);
        ASSERT_EQ(engine.EncipherBuffer(times.data(), times.size(), Folder), 0);
        image.replace(ContainerFormat::Offset::Times, times.size(), times);
    });
    ContainerInfo info;
    ASSERT_EQ(m_crypt.ReadContainerInfo(container, &info, Folder, true), 0);
    EXPECT_EQ(info.fillCount, 65535);
    // Times outside any valid date are shown as "invalid" with the stored number.
    EXPECT_EQ(info.encryptedAt, QStringLiteral("invalid (123)"));
    EXPECT_EQ(info.modifiedAt, QStringLiteral("invalid (-5)"));

    // Only the fill count is restored, so the container decrypts but its modification time stays
    // -5.
    editHeader(container, [fill](QByteArray& image) {
        qToLittleEndian<quint16>(fill, image.data() + ContainerFormat::Offset::FillCount);
    });
    const QString out = path(QStringLiteral("out.txt"));
    ASSERT_EQ(m_crypt.DecryptToFile(container, out, Folder), 0) << m_messages.texts().join('|').toStdString();
    // With no usable stored time, the output keeps the time it was written, within the last ten
    // minutes.
    EXPECT_GT(QFileInfo(out).lastModified(), QDateTime::currentDateTime().addSecs(-600));

    // Renaming what is no container says so.
    m_messages.clear();
    WriteTestFile(out, RandomTestBytes(1000, 2));
    EXPECT_NE(m_crypt.RenameContainer(out, path(QStringLiteral("r.kbxf")), QStringLiteral("x"), Folder, true),
              0);
    EXPECT_TRUE(m_messages.texts().value(0).startsWith(MsgA(423)))
        << m_messages.texts().join('|').toStdString();
}

// A disk that fills up while a container or a plain file is written over an older one, on one
// thread and with the chunks written on a thread of their own: the older file stays byte for
// byte and no partial file is left.
TEST_F(ContainerCryptTest, FullDiskDuringAWriteKeepsTheOldFile)
{
    SmallDisk disk;
    QString reason;
    const QString mounted = path(QStringLiteral("disk"));
    // The small disk is 2 MiB (2 << 20 bytes); where it cannot be mounted the test is skipped with
    // the reason.
    if (!disk.mount(mounted, 2 << 20, &reason)) {
        GTEST_SKIP() << reason.toStdString();
    }
    const QString container = mounted + QStringLiteral("/report.kbxf");
    const QString plain = mounted + QStringLiteral("/report.txt");
    WriteTestFile(path(QStringLiteral("old.bin")), RandomTestBytes(200000, 1));
    ASSERT_EQ(m_crypt.EncryptIntoFolder(path(QStringLiteral("old.bin")), container, Folder), 0);
    WriteTestFile(plain, "the old plain file");
    const QString source = path(QStringLiteral("new.bin"));
    WriteTestFile(source, RandomTestBytes(600000, 2));
    // This container sits on the normal disk; decrypting its 600000 bytes onto the small disk
    // fails once that disk is full.
    const QString bigContainer = encrypt(RandomTestBytes(600000, 3));

    struct Case
    {
        const char* what;
        std::function<int()> write;
        QString kept;
    };
    const Case cases[] = {
        {"encrypt over a container", [&] { return m_crypt.EncryptIntoFolder(source, container, Folder); },
         container},
        {"decrypt over a plain file", [&] { return m_crypt.DecryptToFile(bigContainer, plain, Folder); },
         plain},
    };
    // One thread writes the chunks on the calling thread; two puts them on a thread of their own,
    // which must stop as well.
    for (const int threads : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
            m_crypt.setCompressionThreads(threads);
            const QByteArray before = ReadTestFile(c.kept);
            const QStringList names = QDir(mounted).entryList(QDir::Files | QDir::Hidden);
            FillDiskMeanwhile fill(disk);
            m_crypt.setProgressObserver(&fill);
            m_messages.clear();
            EXPECT_NE(c.write(), 0);
            // Unlike the damaged-file cases, this failure has a system cause, and ENOSPC must be
            // named in the messages.
            EXPECT_TRUE(m_messages.texts().join('|').contains(QStringLiteral("ErrNo=%1").arg(ENOSPC)))
                << m_messages.texts().join('|').toStdString();
            m_crypt.setProgressObserver(nullptr);
            // Frees the space again so the next case starts with room on the disk.
            disk.release();
            EXPECT_EQ(ReadTestFile(c.kept), before);
            // The file names on the small disk are the same as before the write, so no partial
            // file is left.
            EXPECT_EQ(QDir(mounted).entryList(QDir::Files | QDir::Hidden), names);
            EXPECT_EQ(EngineThreadCount(), 0);
        }
    }
}
