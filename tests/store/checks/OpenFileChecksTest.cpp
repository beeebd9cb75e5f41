/*
 * Tests IsOpenElsewhere and AnyFileOpenElsewhere. holdOpen starts a shell that opens the file on
 * descriptor 3 and prints "ready", and the wait for that output ensures the descriptor is open
 * before the checks run. TearDown kills the shell if a test left it running.
 */
#include "store/checks/OpenFileChecks.h"

#include "store/StoreTestFixture.h"

#include <QFile>
#include <QProcess>

class OpenFileChecksTest : public StoreTest
{
protected:
    // Another program that keeps the file open until it is stopped.
    void holdOpen(const QString& file)
    {
        // "sh" fills `$0` and the file is `$1`. `exec sleep` keeps the same process, and with it
        // descriptor 3, alive.
        holder.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; echo ready; exec sleep 60"),
                      QStringLiteral("sh"), file});
        ASSERT_TRUE(holder.waitForReadyRead(5000));
    }
    void TearDown() override
    {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
        StoreTest::TearDown();
    }

    QProcess holder;
};

TEST_F(OpenFileChecksTest, AFileHeldByAnotherProcessIsOpenElsewhere)
{
    const QString folder = path(QStringLiteral("f"));
    const QString held = folder + QStringLiteral("/sub/held.txt");
    const QString free = folder + QStringLiteral("/free.txt");
    QDir().mkpath(folder + QStringLiteral("/sub"));
    writeFile(held, "held");
    writeFile(free, "free");

    // A handle of the test process itself does not count as open elsewhere.
    QFile ownHandle(free);
    ASSERT_TRUE(ownHandle.open(QIODevice::ReadOnly));
    EXPECT_FALSE(IsOpenElsewhere(free)) << "the program's own handles do not count";
    QString name;
    EXPECT_FALSE(AnyFileOpenElsewhere(folder, &name));

    holdOpen(held);
    EXPECT_TRUE(IsOpenElsewhere(held));
    EXPECT_TRUE(AnyFileOpenElsewhere(folder, &name));
    // The held file lies in `sub`, yet only its bare file name is reported.
    EXPECT_EQ(name, QStringLiteral("held.txt"));

    // Once the holder has finished, the file is no longer open anywhere else. A missing path also
    // reports false.
    holder.kill();
    holder.waitForFinished();
    EXPECT_FALSE(IsOpenElsewhere(held));
    EXPECT_FALSE(IsOpenElsewhere(path(QStringLiteral("missing"))));
}
