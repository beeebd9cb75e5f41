#include "engine/SyncConflictName.h"

#include <gtest/gtest.h>

TEST(SyncConflictNameTest, ConflictCopiesAreReadWithTheirOriginalAndMoment)
{
    struct Case
    {
        const char* fileName;
        const char* original;
        const char* stamp;
        const char* iso;
        const char* device;
        const char* author;
    };
    const Case cases[] = {
        {"0123456789ABCDEF-0123456789ABCDEF.sync-conflict-20261213-101010-ABC1234.kbxf",
         "0123456789ABCDEF-0123456789ABCDEF.kbxf", "2026-12-13 10.10.10", "2026-12-13T10:10:10", "ABC1234",
         ""},
        {"0123456789ABCDEF-0123456789ABCDEF (conflicted copy 2026-12-13 101010).kbxf",
         "0123456789ABCDEF-0123456789ABCDEF.kbxf", "2026-12-13 10.10.10", "2026-12-13T10:10:10", "", ""},
        {"AB (Alice's conflicted copy 2026-12-13).kbxf", "AB.kbxf", "2026-12-13", "2026-12-13", "", "Alice"},
        {"AB (Jean Luc\u2019s conflicted copy 2026-02-28 235959).kbxf", "AB.kbxf", "2026-02-28 23.59.59",
         "2026-02-28T23:59:59", "", "Jean Luc"},
        // The tool may keep a conflict of a conflict copy: the nearest original is named.
        {"AB.sync-conflict-20260101-000000-ZZZZZZZ.sync-conflict-20260102-000000-YYYYYYY.kbxf",
         "AB.sync-conflict-20260101-000000-ZZZZZZZ.kbxf", "2026-01-02 00.00.00", "2026-01-02T00:00:00",
         "YYYYYYY", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        SyncConflictName conflict;
        ASSERT_TRUE(ReadSyncConflictName(QString::fromUtf8(c.fileName), &conflict));
        EXPECT_EQ(conflict.originalFileName, QString::fromUtf8(c.original));
        EXPECT_EQ(SyncConflictStamp(conflict), QString::fromUtf8(c.stamp));
        EXPECT_EQ(SyncConflictIsoTime(conflict), QString::fromUtf8(c.iso));
        EXPECT_EQ(conflict.device, QString::fromUtf8(c.device));
        EXPECT_EQ(conflict.author, QString::fromUtf8(c.author));
    }
}

TEST(SyncConflictNameTest, OtherNamesAreNoConflictCopies)
{
    const char* const names[] = {
        "0123456789ABCDEF-0123456789ABCDEF.kbxf",         // a generated name
        "conflict.kbxf",                                  // merely the word
        "my conflicted copy.kbxf",                        // no parentheses or date
        "AB (conflicted copy).kbxf",                      // no date
        "AB.sync-conflict-20261213-101010-abc1234.kbxf",  // lower-case device
        "AB.sync-conflict-20261213-101010-ABC123.kbxf",   // six-character device
        "AB.sync-conflict-20261313-101010-ABC1234.kbxf",  // no such month
        "AB.sync-conflict-20261213-251010-ABC1234.kbxf",  // no such hour
        "AB (conflicted copy 2026-02-30).kbxf",           // no such day
        "AB (conflicted copy 2026-12-13 1010).kbxf",      // a time cut short
        "AB.sync-conflict-20261213-101010-ABC1234.txt",   // no encrypted file
        "AB (conflicted copy 2026-12-13).kbxf.part",      // a partial output
        ".sync-conflict-20261213-101010-ABC1234.kbxf",    // no original name
        "AB.sync-conflict-20261213-101010-ABC1234.kbxf2", // a tool file
    };
    for (const char* name : names) {
        EXPECT_FALSE(ReadSyncConflictName(QString::fromUtf8(name))) << name;
    }
}

TEST(SyncConflictNameTest, FilesASyncToolIsStillWritingAreKnownByTheirNames)
{
    const struct
    {
        const char* name;
        bool temporary;
    } cases[] = {
        {".syncthing.0123456789ABCDEF-0123456789ABCDEF.kbxf.tmp", true},
        {"~syncthing~0123456789ABCDEF-0123456789ABCDEF.kbxf.tmp", true},
        {"~0123456789ABCDEF.tmp", true},
        {"0123456789ABCDEF-0123456789ABCDEF.kbxf.part", true},
        {"0123456789ABCDEF-0123456789ABCDEF.kbxf", false},
        {"notes.tmp", false}, // a user's file of that extension
        {"~.tmp", false},     // nothing between the marks
        {".part", false},     // a name that is only the extension
        {"report.partial", false},
        {".syncthing.memo.txt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSyncToolTemporaryName(QString::fromUtf8(c.name)), c.temporary) << c.name;
    }
}
