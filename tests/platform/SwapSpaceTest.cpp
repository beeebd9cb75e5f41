#include "platform/SwapSpace.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

TEST(SwapSpaceTest, ActiveAreasAreReadFromTheKernelsList)
{
    const QByteArray swaps = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                             "/dev/sda2                               partition\t8388604\t\t0\t\t-2\n"
                             "/swap\\040file                           file\t\t1048572\t\t0\t\t-3\n"
                             "/dev/zram0                              partition\t4194300\t\t0\t\t100\n";
    EXPECT_EQ(ActiveSwapAreas(swaps), QStringList({QStringLiteral("/dev/sda2"), QStringLiteral("/swap file"),
                                                   QStringLiteral("/dev/zram0")}));
    EXPECT_EQ(ActiveSwapAreas("Filename\tType\tSize\tUsed\tPriority\n"), QStringList());
    EXPECT_EQ(ActiveSwapAreas(QByteArray()), QStringList());
}

// A swap file is as safe as the device its file system lies on: the device is found in a sysfs
// tree of the test's own, as the kernel shows mapped devices (a crypt target, LVM over it).
TEST(SwapSpaceTest, ASwapFileIsProtectedOnlyOnACryptDevice)
{
    QTemporaryDir dir;
    const QString swapFile = dir.filePath(QStringLiteral("swapfile"));
    WriteTestFile(swapFile, "swap");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(swapFile).constData(), &st), 0);
    const QString sys = dir.filePath(QStringLiteral("sys"));
    const QString deviceLink =
        sys + QStringLiteral("/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));

    // name: the device the file system is on; uuid: its mapping (none for a disk); slaves:
    // what it is made of, each with a uuid of its own.
    const struct
    {
        const char* name;
        const char* uuid;
        QList<const char*> slaveUuids;
        bool isProtected;
    } cases[] = {
        {"sda2", nullptr, {}, false},
        {"dm-0", "CRYPT-LUKS2-0123456789abcdef-root", {}, true},
        {"dm-1", "LVM-abcdef", {"CRYPT-LUKS2-0123-pv"}, true},
        {"dm-2", "LVM-abcdef", {nullptr}, false},
        {"dm-3", "LVM-abcdef", {"CRYPT-LUKS1-a", nullptr}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(sys).removeRecursively();
        const QString block = sys + QStringLiteral("/devices/virtual/block/") + QLatin1String(c.name);
        ASSERT_TRUE(QDir().mkpath(block + QStringLiteral("/slaves")));
        if (c.uuid) {
            WriteTestFile(block + QStringLiteral("/dm/uuid"), QByteArray(c.uuid) + '\n');
        }
        for (qsizetype i = 0; i < c.slaveUuids.size(); ++i) {
            const QString slave = block + QStringLiteral("/slaves/part%1").arg(i);
            ASSERT_TRUE(QDir().mkpath(slave));
            if (c.slaveUuids[i]) {
                WriteTestFile(slave + QStringLiteral("/dm/uuid"), QByteArray(c.slaveUuids[i]) + '\n');
            }
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(deviceLink).path()));
        ASSERT_TRUE(QFile::link(block, deviceLink));
        EXPECT_EQ(IsProtectedSwapArea(swapFile, sys), c.isProtected);
    }
    // Compressed memory is no disk, whatever sysfs says.
    EXPECT_TRUE(IsProtectedSwapArea(QStringLiteral("/dev/zram0"), sys));
}
