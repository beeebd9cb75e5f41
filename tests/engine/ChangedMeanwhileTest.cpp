/*
 * Checks that the engine notices when a file it reads or converts is changed under it. The first
 * test opens a file with PosixFile, changes its path in one way while it is open, closes it, and
 * asks unchangedAt whether the path still holds the same file. The second starts an engine with a
 * folder key slot and writes two compatible-format containers from two versions of a text. It then
 * turns on strong writing and converts one with ConvertToStrong while a ReplaceMeanwhile observer
 * renames the other over it at the first progress call. The conversion must fail, keep the other
 * version, leave no partial file, and succeed when run again untouched.
 */
#include "engine/ContainerCrypt.h"
#include "engine/EngineMessages.h"
#include "engine/PosixFile.h"
#include "store/catalogue/EngineStartup.h"
#include "store/catalogue/MessageCatalogue.h"
#include "support/RecordingMessageService.h"
#include "support/TestFiles.h"
#include "util/BusyState.h"
#include "util/FileChanges.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Used only as a key-slot and folder argument to the engine; nothing in the test is created at
// this path.
const QString Folder = QStringLiteral("/home/u/secret");

// Whether a file opened for reading is still what stands at its path, after what others may do
// to that path meanwhile.
TEST(PosixFileTest, UnchangedAtTellsAReplacedOrWrittenFileApart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("container.kbxf"));
    const QString other = dir.filePath(QStringLiteral("other"));
    // Each case is one change made to the path while the file is open, and only "nothing" must
    // count as unchanged. The rename and in-place cases both keep the size at 10 bytes, so a size
    // check alone could not tell them apart.
    const struct
    {
        const char* name;
        std::function<void()> meanwhile;
        bool unchanged;
    } cases[] = {
        {"nothing", [] {}, true},
        {"another file renamed over it",
         [&] {
             WriteTestFile(other, "same size!");
             std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData());
         },
         false},
        {"written in place, same size", [&] { WriteTestFile(file, "SAME SIZE!"); }, false},
        {"its time set", [&] { SetModifiedTime(file, QDateTime::currentDateTime().addSecs(-60)); }, false},
        {"removed", [&] { QFile::remove(file); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewriting the file each round recreates it after the "removed" case and undoes the
        // rename of the earlier round.
        WriteTestFile(file, "same size!");
        // An hour back, so both the in-place write (now) and the time set 60 seconds back give a
        // modification time different from the one seen at opening.
        SetModifiedTime(file, QDateTime::currentDateTime().addSecs(-3600));
        PosixFile in;
        ASSERT_TRUE(in.openForReading(file));
        c.meanwhile();
        // unchangedAt is asked only after close, so it has to compare the path with what
        // openForReading recorded, not with the open descriptor.
        in.close();
        EXPECT_EQ(in.unchangedAt(file), c.unchanged);
    }
}

// Puts another file over the container the moment the conversion begins to read it, as
// a sync tool brings in another device's version.
class ReplaceMeanwhile : public ProgressObserver
{
public:
    ReplaceMeanwhile(QString container, QString replacement)
        : m_container(std::move(container)), m_replacement(std::move(replacement))
    {
    }
    // Renames at most once; m_done becomes true only when rename succeeds, so a failed rename is
    // tried again at the next progress call.
    void progress(qint64, qint64) override
    {
        if (!m_done) {
            m_done = std::rename(QFile::encodeName(m_replacement).constData(),
                                 QFile::encodeName(m_container).constData()) == 0;
        }
    }

private:
    QString m_container;
    QString m_replacement;
    // Once true, theirs.kbxf no longer exists, which is why the folder listing below shows only
    // a.kbxf and memo.txt.
    bool m_done = false;
};

// A conversion in place never puts its result over a container that changed while it ran.
TEST(ChangedMeanwhileTest, ConversionLeavesAContainerReplacedWhileItRan)
{
    QTemporaryDir dir;
    CryptEngine engine;
    MessageCatalogue catalogue{engine};
    RecordingMessageService messages;
    ContainerCrypt crypt{engine};
    // BusyState is reached through instance() and shared by the whole process; resetting it keeps
    // a cancel or busy flag of another test out of this one.
    BusyState::instance().reset();
    ASSERT_EQ(StartEngine(engine, catalogue), 0);
    ASSERT_EQ(engine.SetKeySlot("folder-password", Folder, QString()), 0);
    // A fixed salt of fives and the smallest limits give known parameters for the strong format
    // that SetStrongWriting turns on below.
    StrongKey::Params params;
    params.salt.fill(5);
    params.opsLimit = 1;
    params.memLimit = 1 << 20;

    QByteArray plain;
    // Grows the text until it holds at least 3 MiB (3 << 20 = 3145728 bytes), enough that the
    // observer runs while the conversion is still reading.
    for (int i = 0; plain.size() < (3 << 20); ++i) {
        plain += "line " + QByteArray::number(i) + " of a long enough text\n";
    }
    const QString source = dir.filePath(QStringLiteral("memo.txt"));
    WriteTestFile(source, plain);
    const QString container = dir.filePath(QStringLiteral("a.kbxf"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.kbxf"));
    ASSERT_EQ(crypt.EncryptIntoFolder(source, container, Folder), 0);
    // The second version differs by an appended line, so theirBytes differs from the container
    // being converted.
    WriteTestFile(source, plain + "another device's edit\n");
    ASSERT_EQ(crypt.EncryptIntoFolder(source, theirs, Folder), 0);
    const QByteArray theirBytes = ReadTestFile(theirs);
    // Both are in the compatible format; the conversion writes the new one.
    ASSERT_EQ(engine.SetStrongWriting(Folder, params), 0);

    ReplaceMeanwhile replace(container, theirs);
    crypt.setProgressObserver(&replace);
    messages.clear();
    // Starts true so the check below proves ConvertToStrong set it to false.
    bool converted = true;
    EXPECT_NE(crypt.ConvertToStrong(container, Folder, &converted), 0);
    crypt.setProgressObserver(nullptr);
    EXPECT_FALSE(converted);
    EXPECT_EQ(ReadTestFile(container), theirBytes) << "the other version stays";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("a.kbxf"), QStringLiteral("memo.txt")}))
        << "no partial file is left";
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(messages.texts().last(), ChangedMeanwhileText(container));

    // Untouched, the same conversion goes through.
    messages.clear();
    // The container now holds the other device's version and the observer is gone, so nothing
    // changes the file while this conversion runs.
    EXPECT_EQ(crypt.ConvertToStrong(container, Folder, &converted), 0)
        << messages.texts().join('|').toStdString();
    EXPECT_TRUE(converted);
}

} // namespace
