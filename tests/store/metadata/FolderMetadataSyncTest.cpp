/*
 * Tests how FolderMetadata keeps the enciphered metadata file of a registered folder: one record
 * per entry, rewritten only when an entry changed, and rebuilt, refused or left alone when the
 * file is damaged or cannot be written. Each test builds entries under the fixture's logged-in
 * root, calls SyncFolderMetadata or LoadEntryRecords, and then deciphers the file through the
 * fixture's records() to compare stored names and fields. identity() compares inode and change
 * time, so it shows whether the file was replaced rather than rewritten. Shown messages are
 * collected in `messages`, and many tests check their count and where they start or end. The last
 * tests drive WriteEncipheredText and ReadEncipheredText directly, and the shared MetadataFlags
 * that make readers and writers wait for each other.
 */
#include "store/metadata/MetadataFixture.h"
#include "support/SmallDisk.h"
#include "support/UnprivilegedScope.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

namespace {

using FolderMetadataSyncTest = MetadataTest;

// A record's WriteTime must be exactly fourteen digits, the same shape localDigits produces.
const QRegularExpression StoredTime(QStringLiteral("^\\d{14}$"));

// Formats a file's last-write time in local time as yyyyMMddHHmmss, so it can be compared with a
// stored WriteTime.
QString localDigits(const QString& file)
{
    return QFileInfo(file).lastModified().toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace

// The expected order of the first sync puts .hidden, then the container, then docs, then
// notes.txt.
TEST_F(FolderMetadataSyncTest, FirstSyncWritesOneRecordPerEntryAndAnUnchangedFolderIsNotRewritten)
{
    // The source lies outside root, so only the container enters the folder; its non-ASCII name
    // must come back as the display name.
    const QString source = path(QStringLiteral("plain/報告書.txt"));
    put(source, "contents of the report");
    // A fixed time in seconds since the epoch, so ModifiedAt can be compared in its yyyy/MM/dd
    // HH:mm:ss form.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    ASSERT_EQ(SetModifiedTime(source, modified), 0);
    const QString container =
        root + QStringLiteral("/") + ContainerFormat::ContainerFileName(QUuid::createUuid());
    ASSERT_EQ(crypt.EncryptIntoFolder(source, container, root), 0);
    put(root + QStringLiteral("/notes.txt"));
    put(root + QStringLiteral("/.hidden"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/docs")));
    // A container being written (or left by a crash) is no entry of the folder.
    put(ContainerCrypt::PartialPathFor(root + QStringLiteral("/next.kbxf")));
    // FileExists returns -1 for an absent file, so this first sync is the one that creates the
    // metadata file.
    ASSERT_EQ(FileExists(metadataFile()), -1);

    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();

    const QList<EntryRecord> first = records(metadataFile());
    // Four, not five: the partial container is dropped, while the dot file and the subfolder both
    // count.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(storedNames(first), QStringList({QStringLiteral(".hidden"), FileNamePart(container),
                                               QStringLiteral("docs"), QStringLiteral("notes.txt")}));
    ContainerInfo info;
    // Read with root's key, the header's encryption time is what the record must carry.
    ASSERT_EQ(crypt.ReadContainerInfo(container, &info, root, true), 0);
    const EntryRecord& encrypted = first.at(1);
    // WriteTime comes from the container file itself, not from the source file that was encrypted.
    EXPECT_EQ(encrypted.WriteTime, localDigits(container));
    EXPECT_EQ(encrypted.DisplayName, QStringLiteral("報告書.txt"));
    EXPECT_EQ(encrypted.EntryKind, EntryRecord::EncryptedFile);
    EXPECT_EQ(encrypted.OriginalSize, 22);
    EXPECT_EQ(encrypted.EncryptedAt, info.encryptedAt);
    EXPECT_EQ(encrypted.ModifiedAt, modified.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    const EntryRecord& folder = first.at(2);
    EXPECT_EQ(folder.DisplayName, QStringLiteral("docs"));
    EXPECT_EQ(folder.EntryKind, EntryRecord::Subfolder);
    // The folder's time is not fixed by the test, so only its shape is checked.
    EXPECT_TRUE(folder.WriteTime.contains(StoredTime)) << folder.WriteTime.toStdString();
    // notes.txt holds ten bytes, yet a plain file records size 0 and "0" for both times.
    EXPECT_EQ(first.at(3).EntryKind, EntryRecord::PlainFile);
    EXPECT_EQ(first.at(3).OriginalSize, 0);
    EXPECT_EQ(first.at(3).EncryptedAt, QStringLiteral("0"));
    EXPECT_EQ(first.at(3).ModifiedAt, QStringLiteral("0"));
    // The written file has no write bit for anyone.
    EXPECT_TRUE(isReadOnly(metadataFile()));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();

    // Nothing changed: nothing is written.
    const QString written = identity(metadataFile());
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);
    EXPECT_EQ(identity(metadataFile()), written);
    EXPECT_EQ(records(metadataFile()), first);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(metadataArea()).entryList(QDir::Files | QDir::Hidden), QStringList({"_snf.kbxn"}));
}

// Kept records stay first in their old order and b.txt's record is dropped; the new file and the
// touched file follow.
TEST_F(FolderMetadataSyncTest, ChangedEntriesAreRecordedAgainAtTheEndAndVanishedOnesDropped)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        put(root + QLatin1Char('/') + QLatin1String(name));
    }
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);

    // Moves a.txt's last-write time an hour later, so its stored WriteTime no longer matches.
    touch(root + QStringLiteral("/a.txt"));
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/b.txt")));
    put(root + QStringLiteral("/0-new.txt"));
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);

    const QList<EntryRecord> after = records(metadataFile());
    EXPECT_EQ(storedNames(after), QStringList({"c.txt", "0-new.txt", "a.txt"}));
    // The re-recorded a.txt carries its new time.
    EXPECT_EQ(after.last().WriteTime, localDigits(root + QStringLiteral("/a.txt")));

    // A caller that listed the folder itself gets the lines as written, changed or not.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            touch(root + QStringLiteral("/c.txt"));
        }
        QList<MetadataListing::Entry> listing;
        // A listing made by the caller is passed in, so sync works from it rather than listing the
        // folder again.
        ASSERT_EQ(MetadataListing::ListEntries(root, &listing), 0);
        QStringList lines;
        ASSERT_EQ(metadata.SyncFolderMetadata(root, root, &listing, &lines), 0);
        QStringList stored;
        ASSERT_EQ(metadata.LoadEntryRecords(root, root, 1, &stored), 0);
        EXPECT_EQ(lines, stored) << round;
    }
}

// A sync tool's file in the making is no entry of the folder: neither a file to show nor an
// unencrypted file to encrypt.
TEST_F(FolderMetadataSyncTest, FilesASyncToolIsStillWritingAreNotListed)
{
    // A real container, so the name that the tool's files borrow is itself a listed entry.
    const QString container = encrypt(root, QStringLiteral("memo.txt"));
    const QString name = QFileInfo(container).fileName();
    // A hidden temporary name holding the first 100 bytes of a real container, so its content
    // alone looks like the start of a container.
    writeFile(root + QStringLiteral("/.syncthing.") + name + QStringLiteral(".tmp"),
              readFile(container).left(100));
    // A .part file named after the container.
    writeFile(root + QStringLiteral("/") + name + QStringLiteral(".part"), "half of it");
    QList<MetadataListing::Entry> listing;
    QList<MetadataListing::LeftOut> leftOut;
    ASSERT_EQ(MetadataListing::ListEntries(root, &listing, &leftOut), 0);
    QStringList names;
    for (const MetadataListing::Entry& entry : listing) {
        names.append(entry.name);
    }
    EXPECT_TRUE(names.contains(name));
    EXPECT_FALSE(names.contains(name + QStringLiteral(".part")));
    EXPECT_FALSE(names.contains(QStringLiteral(".syncthing.") + name + QStringLiteral(".tmp")));
    // Both names are skipped silently rather than reported among the left-out entries.
    EXPECT_TRUE(leftOut.isEmpty());
}

// Every file that the folder key cannot open as a container is recorded as a plain file, with
// zeros and its stored name as display name.
TEST_F(FolderMetadataSyncTest, OnlyContainersThisKeyOpensAreEncryptedFiles)
{
    // A container written by a newer program: its header says version "003".
    const QString newer = encrypt(root, QStringLiteral("newer.txt"));
    // The header is enciphered with the intrinsic key, so it is deciphered and patched, enciphered
    // again, and written back over the first HeaderSize bytes.
    QByteArray bytes = readFile(newer);
    QByteArray header = bytes.left(ContainerFormat::HeaderSize);
    ASSERT_EQ(engine.DecipherWithIntrinsicKey(header.data(), header.size()), 0);
    // Six bytes at the Version offset: three characters, each followed by a zero byte.
    header.replace(ContainerFormat::Offset::Version, 6,
                   QByteArray("0\0"
                              "0\0"
                              "3\0",
                              6));
    ASSERT_EQ(engine.EncipherWithIntrinsicKey(header.data(), header.size()), 0);
    writeFile(newer, bytes.replace(0, header.size(), header));

    // A second key slot under another password, so other.txt is a sound container that root's key
    // cannot open.
    ASSERT_EQ(engine.SetKeySlot(CryptEngine::PasswordToBytes(QStringLiteral("Other-pass1")),
                                QStringLiteral("/elsewhere"), QString()),
              0);
    const QString otherKey = encrypt(root, QStringLiteral("other.txt"), QStringLiteral("/elsewhere"));
    QString lookalike;
    // A name of the container form, given to a file of plain text.
    ASSERT_EQ(ContainerName(root, &lookalike), 0);
    put(root + QLatin1Char('/') + lookalike, "not a container at all, though named like one");
    // Far shorter than a container header.
    put(root + QStringLiteral("/short.kbxf"), "tiny");
    const QString readable = encrypt(root, QStringLiteral("mine.txt"));
    messages.clear();

    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();

    const QList<EntryRecord> all = records(metadataFile());
    // Five records: the newer, other-key, lookalike, short and readable files.
    ASSERT_EQ(all.size(), 5);
    for (const EntryRecord& record : all) {
        SCOPED_TRACE(record.StoredName.toStdString());
        if (record.StoredName == FileNamePart(readable)) {
            EXPECT_EQ(record.EntryKind, EntryRecord::EncryptedFile);
            EXPECT_EQ(record.DisplayName, QStringLiteral("mine.txt"));
            continue;
        }
        EXPECT_EQ(record.EntryKind, EntryRecord::PlainFile);
        EXPECT_EQ(record.DisplayName, record.StoredName);
        EXPECT_EQ(record.OriginalSize, 0);
        EXPECT_EQ(record.EncryptedAt, QStringLiteral("0"));
        EXPECT_EQ(record.ModifiedAt, QStringLiteral("0"));
    }
    // A container of another key is still listed, only as a plain file.
    EXPECT_TRUE(storedNames(all).contains(FileNamePart(otherKey)));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();
}

// An entry that cannot be opened is left out without a message. Each later sync rewrites the file,
// because the folder is never marked up to date.
TEST_F(FolderMetadataSyncTest, FileThatCannotBeOpenedGetsNoRecordAndKeepsTheFolderOutOfDate)
{
    const QString readable = encrypt(root, QStringLiteral("mine.txt"));
    const QString locked = root + QStringLiteral("/locked.txt");
    put(locked);
    // Mode 0 takes every permission away, but root could still read the file, hence the scope
    // below.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Hands the whole test tree to an ordinary user, so the chmod binds.
    WithoutRootPowers asUser(path(QString()));
    // Sets up the metadata folder as that user.
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    EXPECT_EQ(storedNames(records(metadataFile())), QStringList({FileNamePart(readable)}));

    const QString written = identity(metadataFile());
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);
    // Nothing changed between the two syncs, yet the file was replaced again.
    EXPECT_NE(identity(metadataFile()), written);
    EXPECT_EQ(storedNames(records(metadataFile())), QStringList({FileNamePart(readable)}));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();
}

// Records must survive names that hold marker text, a line break, a star or the escape character.
TEST_F(FolderMetadataSyncTest, NamesThatLookLikeMarkersOrBreakLinesKeepTheirRecordsWhole)
{
    // Legal file names here, though they hold a marker, a line break and the escape character.
    const QString tricky = QStringLiteral("a:*3*:2:*4*:b");
    const QString container = encrypt(root, tricky);
    const QStringList plainNames = {QStringLiteral("line\nbreak"), QStringLiteral("star*.txt"),
                                    QStringLiteral("esc\uE000e.txt")};
    for (const QString& name : plainNames) {
        put(root + QLatin1Char('/') + name);
    }

    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    const QString written = identity(metadataFile());
    // The second sync leaves the file untouched, so every record parsed back equal to its entry.
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    EXPECT_EQ(identity(metadataFile()), written);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();

    const QList<EntryRecord> all = records(metadataFile());
    ASSERT_EQ(all.size(), 4);
    QStringList names = storedNames(all);
    names.removeOne(FileNamePart(container));
    EXPECT_EQ(names.size(), 3);
    for (const QString& name : plainNames) {
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    }
    // None of the tricky names, the line break among them, was read back as a subfolder record.
    EXPECT_FALSE(metadata.HasSubfolderRecords(root, root));
    QString found;
    int kind = -1;
    // The display name still leads back to the container path and its kind.
    ASSERT_EQ(metadata.ResolveDisplayName(root, tricky, root, &found, &kind), 0);
    EXPECT_EQ(found, container);
    EXPECT_EQ(kind, EntryRecord::EncryptedFile);
}

TEST_F(FolderMetadataSyncTest, UnusableMetadataFilesAreStartedAfreshOrRefused)
{
    put(root + QStringLiteral("/a.txt"));
    ASSERT_TRUE(QDir().mkpath(metadataArea()));
    const QString file = metadataFile();
    // Builds a file image from text and enciphers it with root's key, in the same form as a real
    // metadata file.
    auto enciphered = [this](const QString& text) {
        QByteArray image = MetadataImage(text);
        EXPECT_EQ(engine.EncipherBuffer(image.data(), image.size(), root), 0);
        return image;
    };
    // The header line and CRLF that the fixture's records() expects at the start.
    const QString header = MsgB(2) + QStringLiteral("\r\n");

    // An empty file is deleted and made again.
    writeFile(file, QByteArray());
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    EXPECT_EQ(storedNames(records(file)), QStringList({"a.txt"}));

    // Records of the older layout, without the last field, are thrown away.
    QFile::remove(file);
    // A record with only the :*0*: to :*2*: fields.
    writeFile(file, enciphered(header + QStringLiteral(":*0*:gone.txt:*1*:20200101000000:*2*:gone.txt\r\n")));
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    EXPECT_EQ(storedNames(records(file)), QStringList({"a.txt"}));
    // Both kinds are replaced silently.
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();

    // A file with another header line is refused and left as it is, by both readers.
    QFile::remove(file);
    // Enciphered correctly, but its first line is not the expected header.
    const QByteArray foreign = enciphered(QStringLiteral("some other file\r\n"));
    writeFile(file, foreign);
    EXPECT_EQ(metadata.SyncFolderMetadata(root, root), -1);
    QStringList lines;
    EXPECT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), -1);
    // One message from each call: the first starts with MsgA(282) and names the file, the second
    // starts with MsgA(288).
    ASSERT_EQ(messages.shown().size(), 2);
    EXPECT_TRUE(messages.texts().at(0).startsWith(MsgA(282)));
    EXPECT_TRUE(messages.texts().at(0).endsWith(file));
    EXPECT_TRUE(messages.texts().at(1).startsWith(MsgA(288)));
    // A refused file keeps its bytes.
    EXPECT_EQ(readFile(file), foreign);
}

// The metadata file is a cache: one cut short of a whole cipher block or a link in its place is
// rebuilt from the containers without a message, never writing through the link; a folder in
// its place is set aside with one message that names it, and the records are made anew.
TEST_F(FolderMetadataSyncTest, CutOrLinkedMetadataFileIsRebuiltAndAFolderInItsPlaceSetAside)
{
    const QString container = encrypt(root, QStringLiteral("memo.txt"));
    const QString stored = QFileInfo(container).fileName();
    const QString file = metadataFile();
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    // The bytes of a good file, which the cut-short case truncates by five bytes.
    const QByteArray whole = readFile(file);
    const QString outside = path(QStringLiteral("outside.txt"));

    const struct
    {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"cut short", [&] { writeFile(file, whole.left(whole.size() - 5)); }},
        {"a link to a file elsewhere",
         [&] {
             writeFile(outside, "not ours");
             QFile::remove(file);
             // On this platform QFile::link makes a symbolic link.
             ASSERT_TRUE(QFile::link(outside, file));
         }},
        {"a dangling link",
         [&] {
             QFile::remove(file);
             ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), file));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a read-only file, as a sync leaves it.
        SetAttributeBits(file, FileAttribute::ReadOnly, true);
        c.damage();
        messages.clear();
        ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
        QStringList lines;
        ASSERT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), 0) << shownMessages();
        EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages();
        // After the rebuild, a real file stands where the link was.
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        EXPECT_EQ(storedNames(records(file)), QStringList{stored});
    }
    EXPECT_EQ(readFile(outside), QByteArray("not ours"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));

    SetAttributeBits(file, FileAttribute::ReadOnly, true);
    QFile::remove(file);
    // A folder with content stands in the file's place.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
    messages.clear();
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    QStringList lines;
    ASSERT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), 0) << shownMessages();
    // Exactly one message, naming the file and containing the phrase checked below.
    ASSERT_EQ(messages.shown().size(), 1) << shownMessages();
    EXPECT_TRUE(messages.texts().first().contains(file)) << shownMessages();
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("フォルダーが置かれています")))
        << shownMessages();
    EXPECT_EQ(storedNames(records(file)), QStringList{stored});
    // The folder is renamed with a .damaged- suffix, and its content moves along with it.
    const QStringList aside =
        QDir(metadataArea()).entryList({QStringLiteral("_snf.kbxn.damaged-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(
        QFileInfo::exists(metadataArea() + QLatin1Char('/') + aside.first() + QStringLiteral("/inside")));
}

// A metadata file the user may read but not replace (its folder is read-only to them): the
// records still come from it, a change that needs a write gives one message naming the file, and
// the file stays as it was.
TEST_F(FolderMetadataSyncTest, MetadataFileThatCannotBeReplacedGivesOneMessage)
{
    // The first sync records one container, and the second adds a record that needs a write.
    encrypt(root, QStringLiteral("memo.txt"));
    const QString file = metadataFile();
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    const QByteArray before = readFile(file);
    encrypt(root, QStringLiteral("second.txt")); // the next sync has a record to add
    // Skips where an ordinary user's permissions cannot be made to take effect.
    UnprivilegedScope user(path(QString()));
    if (!user.binds()) {
        GTEST_SKIP() << "permissions cannot be made to bind here";
    }
    // 0500 lets the owner read and enter the area but not create files, so the file cannot be
    // replaced through a new one.
    ASSERT_EQ(::chmod(QFile::encodeName(metadataArea()).constData(), 0500), 0);
    messages.clear();
    EXPECT_EQ(metadata.SyncFolderMetadata(root, root), -1);
    QStringList lines;
    // The read still answers with the one record from the old file.
    EXPECT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), 0) << shownMessages();
    EXPECT_EQ(lines.size(), 1);
    ASSERT_EQ(messages.shown().size(), 1) << shownMessages();
    EXPECT_TRUE(messages.texts().first().contains(file)) << shownMessages();
    ::chmod(QFile::encodeName(metadataArea()).constData(), 0700);
    // The area is writable again; the file kept its old bytes.
    EXPECT_EQ(readFile(file), before);
}

// After a logout the sync fails with a message and creates nothing.
TEST_F(FolderMetadataSyncTest, LoggedOutFolderWritesNothing)
{
    put(root + QStringLiteral("/a.txt"));
    engine.ClearKeySlot(root);
    EXPECT_EQ(metadata.SyncFolderMetadata(root, root), -1);
    EXPECT_EQ(FileExists(metadataFile()), -1);
    EXPECT_FALSE(messages.shown().isEmpty());
}

// Records kept in memory give way to a file another writer replaced, and are not answered once the
// key is gone.
TEST_F(FolderMetadataSyncTest, RecordsKeptInMemoryGiveWayToAnotherWritersFileAndToALogout)
{
    put(root + QStringLiteral("/a.txt"));
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);
    QStringList lines;
    ASSERT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), 0);
    ASSERT_EQ(lines.size(), 1);

    // The command-line tool replaces the file at once with one of the same size: its records are
    // what the window reads from then on, not those it kept.
    EntryRecord record;
    // The written line is parsed back so only the display name changes; a.txt and b.txt are the
    // same length, so the file size stays the same.
    ASSERT_EQ(ParseEntryRecord(lines.at(0), &record), 0);
    record.DisplayName = QStringLiteral("b.txt");
    const QString lineBreak = QStringLiteral("\r\n");
    ASSERT_EQ(WriteEncipheredText(engine, metadataFile(),
                                  MetadataHeaderLine() + lineBreak + FormatEntryRecord(record) + lineBreak,
                                  root),
              0);
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);
    ASSERT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), 0);
    // The load returns the other writer's record, not the one kept from the first sync.
    EXPECT_EQ(lines, QStringList{FormatEntryRecord(record)});

    // Without the key nothing is answered, as when the file is read.
    engine.ClearKeySlot(root);
    // With the key cleared, a load fails even though records were kept in memory.
    EXPECT_EQ(metadata.LoadEntryRecords(root, root, 1, &lines), -1);
    EXPECT_EQ(metadata.SyncFolderMetadata(root, root), -1);
}

// A write that fails for permission keeps the old file, still read-only, and shows one message
// that starts with MsgA(286) and names the file.
TEST_F(FolderMetadataSyncTest, FailedWriteKeepsThePreviousFile)
{
    put(root + QStringLiteral("/a.txt"));
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);
    const QByteArray before = readFile(metadataFile());
    put(root + QStringLiteral("/b.txt"));
    {
        WithoutRootPowers asUser(path(QString()));
        // 0555 leaves the area readable but not writable, so the new file cannot be created.
        ASSERT_EQ(::chmod(QFile::encodeName(metadataArea()).constData(), 0555), 0);
        EXPECT_EQ(metadata.SyncFolderMetadata(root, root), -1);
        ::chmod(QFile::encodeName(metadataArea()).constData(), 0700);
    }
    EXPECT_EQ(readFile(metadataFile()), before);
    EXPECT_TRUE(isReadOnly(metadataFile()));
    ASSERT_EQ(messages.shown().size(), 1) << shownMessages();
    EXPECT_TRUE(messages.texts().at(0).startsWith(MsgA(286)));
    EXPECT_TRUE(messages.texts().at(0).endsWith(metadataFile()));
}

// The same on a working folder whose disk is really full: the previous file stays byte for byte,
// nothing is left beside it, and the failure is shown and returned.
TEST_F(FolderMetadataSyncTest, FullDiskKeepsThePreviousFile)
{
    // A one-MiB (1 << 20 bytes) disk mounted as the working folder; the test is skipped where
    // mounting fails.
    SmallDisk disk;
    QString reason;
    if (!disk.mount(workingFolder(), 1 << 20, &reason)) {
        GTEST_SKIP() << reason.toStdString();
    }
    put(root + QStringLiteral("/a.txt"));
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    const QByteArray before = readFile(metadataFile());
    // A listing of the area taken before the failure, which must match it afterwards.
    const QStringList entries =
        QDir(metadataArea()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    put(root + QStringLiteral("/b.txt"));

    // Fills the disk, so the next sync cannot write its new file.
    disk.fill();
    EXPECT_EQ(metadata.SyncFolderMetadata(root, root), -1);
    EXPECT_EQ(readFile(metadataFile()), before);
    EXPECT_EQ(QDir(metadataArea()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), entries);
    EXPECT_TRUE(isReadOnly(metadataFile()));
    ASSERT_EQ(messages.shown().size(), 1) << shownMessages();
    EXPECT_TRUE(messages.texts().at(0).startsWith(MsgA(286)));
    EXPECT_TRUE(messages.texts().at(0).endsWith(metadataFile()));

    disk.release();
    // Once space is freed, the sync that failed succeeds and adds b.txt.
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0) << shownMessages();
    EXPECT_EQ(storedNames(records(metadataFile())), QStringList({"a.txt", "b.txt"}));
}

// Texts are stored as UTF-16 and zero-padded to 16-byte blocks. A text already a whole number of
// blocks gets one more block of zeros.
TEST_F(FolderMetadataSyncTest, TextsArePaddedToWholeBlocksAndReadBackUnchanged)
{
    ASSERT_TRUE(QDir().mkpath(metadataArea()));
    const QString file = metadataFile();
    struct Case
    {
        QString text;
        qsizetype fileSize;
    };
    // 7 characters are 14 bytes, padded to 16; 8 are 16 bytes, padded to 32; 5 are 10 bytes,
    // padded to 16.
    const QList<Case> cases = {
        {QStringLiteral("1234567"), 16},  // 14 bytes: two zero bytes
        {QStringLiteral("12345678"), 32}, // 16 bytes: a whole block of zeros
        {QStringLiteral("コピー\r\n"), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_EQ(WriteEncipheredText(engine, file, c.text, root), 0);
        EXPECT_EQ(readFile(file).size(), c.fileSize);
        EXPECT_TRUE(isReadOnly(file));
        QString back;
        ASSERT_EQ(ReadEncipheredText(engine, file, root, &back), 0);
        EXPECT_EQ(back, c.text);
    }
    // Trailing spaces do not survive a read.
    ASSERT_EQ(WriteEncipheredText(engine, file, QStringLiteral("text   "), root), 0);
    QString back;
    ASSERT_EQ(ReadEncipheredText(engine, file, root, &back), 0);
    EXPECT_EQ(back, QStringLiteral("text"));
}

// A writer waits while the reading flag is set.
TEST_F(FolderMetadataSyncTest, WriterWaitsForAReadInProgress)
{
    ASSERT_TRUE(QDir().mkpath(metadataArea()));
    MetadataFlags& flags = MetadataFlags::instance();
    flags.reading = true;
    // The timer can only fire if the writer's wait runs the Qt event loop.
    QTimer::singleShot(300, [&flags] { flags.reading = false; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(WriteEncipheredText(engine, metadataFile(), QStringLiteral("text"), root), 0);
    // 250 leaves room under the 300 ms timer for clock granularity.
    EXPECT_GE(clock.elapsed(), 250);
    // The writer clears its own flag when done.
    EXPECT_FALSE(flags.writing);
    EXPECT_EQ(FileExists(metadataFile()), 0);
}

// A load passed 0 as its third argument answers from the file even while syncBusy is set.
TEST_F(FolderMetadataSyncTest, LoadDoesNotWaitForeverOnASynchronisationItInterrupted)
{
    put(root + QStringLiteral("/a.txt"));
    ASSERT_EQ(metadata.SyncFolderMetadata(root, root), 0);
    // Seen from a call made while a synchronisation waits: its flag stays set until that call ends.
    MetadataFlags::instance().syncBusy = true;
    QStringList lines;
    EXPECT_EQ(metadata.LoadEntryRecords(root, root, 0, &lines), 0);
    EXPECT_EQ(lines.size(), 1);
    // The load leaves the flag as it found it, so the test clears it itself.
    EXPECT_TRUE(MetadataFlags::instance().syncBusy);
    MetadataFlags::instance().syncBusy = false;
}
