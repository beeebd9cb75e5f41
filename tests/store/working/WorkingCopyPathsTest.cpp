/*
 * Tests WorkingCopyPaths and the decrypted-copy guard, used through the fixture's paths and guard.
 * Mapping runs both ways. A container, folder or plain file in a registered folder maps to its
 * place below the store folder's Ac or To, under its display name. A copy in Ac, To or Re maps
 * back to its container. Input that cannot be mapped yields the no-location marker, with or
 * without a message. SetUp encrypts one file below docs/2024 and clears messages, so each test
 * sees only its own.
 */
#include "store/checks/StoreChecksFixture.h"
#include "store/metadata/MetadataLocation.h"
#include "util/FileQueries.h"
#include "util/MessageText.h"
#include "util/PathText.h"

class WorkingCopyPathsTest : public StoreChecksTest
{
protected:
    void SetUp() override
    {
        StoreChecksTest::SetUp();
        sub = root + QStringLiteral("/docs/2024");
        container = encrypt(sub, QStringLiteral("plan.txt"));
        messages.clear();
    }
    // True when text is the marker that mapping returns for an item with no place.
    static bool isMarker(const QString& text) { return MetadataLocation::IsNoLocation(text); }

    QString sub, container;
};

TEST_F(WorkingCopyPathsTest, ItemsMapBelowTheirAreaUnderTheirDisplayNames)
{
    // The container maps under its display name plan.txt, at the same relative path below Ac or
    // To.
    EXPECT_EQ(paths.WorkingCopyPathOf(container), store() + QStringLiteral("/Ac/docs/2024/plan.txt"));
    EXPECT_EQ(paths.TakeOutCopyPathOf(container), store() + QStringLiteral("/To/docs/2024/plan.txt"));
    EXPECT_EQ(paths.WorkingCopyPathOf(sub), store() + QStringLiteral("/Ac/docs/2024"));
    // The registered folder itself maps to the Ac area.
    EXPECT_EQ(paths.WorkingCopyPathOf(root), store() + QStringLiteral("/Ac"));
    put(sub + QStringLiteral("/plain.txt"));
    EXPECT_EQ(paths.WorkingCopyPathOf(sub + QStringLiteral("/plain.txt")),
              store() + QStringLiteral("/Ac/docs/2024/plain.txt"));
    // Results keep the order of the input.
    EXPECT_EQ(paths.TakeOutCopiesOf({container, sub}),
              (QStringList{store() + QStringLiteral("/To/docs/2024/plan.txt"),
                           store() + QStringLiteral("/To/docs/2024")}));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    // A missing container yields the marker without a message.
    EXPECT_TRUE(isMarker(paths.WorkingCopyPathOf(sub + QStringLiteral("/gone.kbxf"))));
    EXPECT_TRUE(messages.shown().isEmpty());

    // A path that leaves the registered folder through .. counts as outside too. Each of these
    // paths gives the marker and MsgA(156) with the path as given.
    for (const QString& outside : {path(QStringLiteral("elsewhere/a.txt")),
                                   root + QStringLiteral("/../secret2/x"), path(QStringLiteral("vault"))}) {
        messages.clear();
        EXPECT_TRUE(isMarker(paths.WorkingCopyPathOf(outside))) << outside.toStdString();
        EXPECT_EQ(messages.texts(), QStringList{MsgA(156) + outside});
    }
}

TEST_F(WorkingCopyPathsTest, ACraftedStoredNameNeverLeadsOutOfTheArea)
{
    const QString crafted = craftedContainer(sub, QStringLiteral("../../../../../escape.txt"));
    messages.clear();
    // A stored name with .. parts is refused with the marker and MsgA(290), instead of being
    // turned into a path outside Ac.
    EXPECT_TRUE(isMarker(paths.WorkingCopyPathOf(crafted)));
    EXPECT_EQ(messages.texts(), QStringList{MsgA(290) + crafted});
}

TEST_F(WorkingCopyPathsTest, CopiesMapBackToTheirContainers)
{
    for (const QString& area : {QStringLiteral("Ac"), QStringLiteral("To"), QStringLiteral("Re")}) {
        // Copies at the same relative path in Ac, To and Re all lead back to the one container.
        EXPECT_EQ(paths.ContainerPathOf(
                      store() + QLatin1Char('/') + area + QStringLiteral("/docs/2024/plan.txt"), false),
                  container)
            << area.toStdString();
    }
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    // A new file in the copy's folder: a fresh container name is proposed in the registered folder.
    const QString fresh = store() + QStringLiteral("/Ac/docs/2024/new.txt");
    QString proposal;
    // With true and no container yet, the result is empty. proposal then names a .kbxf container
    // in the matching registered folder, and no file of that name exists yet.
    EXPECT_EQ(paths.ContainerPathOf(fresh, true, &proposal), QString());
    EXPECT_EQ(DirectoryPart(proposal), sub);
    EXPECT_TRUE(proposal.endsWith(QStringLiteral(".kbxf")));
    EXPECT_NE(FileExists(proposal), 0);
    EXPECT_TRUE(messages.shown().isEmpty());

    const struct
    {
        QString copy;
        QString message;
    } refusals[] = {
        {fresh, MsgA(162)},
        {path(QStringLiteral("elsewhere/plan.txt")), MsgA(158) + path(QStringLiteral("elsewhere/plan.txt"))},
        {store() + QStringLiteral("/Nf/docs/plan.txt"),
         MsgA(160) + store() + QStringLiteral("/Nf/docs/plan.txt")},
        {store() + QStringLiteral("/Ac"), MsgA(160) + store() + QStringLiteral("/Ac")},
        {store() + QStringLiteral("/Ac/gone/plan.txt"), MsgA(161)},
    };
    // With false, the fresh copy gets MsgA(162) alone. A path outside the areas gets MsgA(158). A
    // path in Nf, or the bare Ac area itself, gets MsgA(160). A copy whose folder no longer exists
    // gets MsgA(161).
    for (const auto& r : refusals) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - std::data(refusals)));
        messages.clear();
        EXPECT_TRUE(isMarker(paths.ContainerPathOf(r.copy, false))) << r.copy.toStdString();
        EXPECT_EQ(messages.texts(), QStringList{r.message});
    }
}

TEST_F(WorkingCopyPathsTest, TakeOutPathLengthsCountEveryCopyBelowAFolder)
{
    QString error;
    EXPECT_EQ(paths.CheckTakeOutPathLengths({container, root + QStringLiteral("/docs")}, &error), 0);
    EXPECT_TRUE(error.isEmpty());

    // Fits as a container name, but not under its original name in the take-out area.
    const QString longName = QString(250 - store().size(), QLatin1Char('n')) + QStringLiteral(".txt");
    encrypt(sub, longName);
    const QString longCopy = store() + QStringLiteral("/To/docs/2024/") + longName;
    EXPECT_EQ(paths.CheckTakeOutPathLengths({root + QStringLiteral("/docs")}, &error), -1);
    // The error is only returned: MsgA(468), the limit, MsgA(469), then the over-long copy path on
    // a new line.
    EXPECT_EQ(error, MsgA(468) + QStringLiteral("256") + MsgA(469) + QStringLiteral("\n") + longCopy);
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();
}

// The same fixture under its own name, for the guard tests.
class DecryptedCopyGuardTest : public WorkingCopyPathsTest
{
};

TEST_F(DecryptedCopyGuardTest, ItemsWithAWorkingCopyAreRefused)
{
    const QString docs = root + QStringLiteral("/docs");
    // Before any working copy exists, every check passes with 0.
    EXPECT_EQ(guard.RefuseIfDecryptedCopy(docs, root), 0);
    EXPECT_EQ(guard.RefuseIfDecryptedCopy(container, root), 0);
    EXPECT_EQ(guard.RefuseIfEntryDecrypted(sub + QStringLiteral("/plan.txt"), root), 0);
    EXPECT_FALSE(guard.WorkingCopyExists(container));
    EXPECT_TRUE(messages.shown().isEmpty()) << shownMessages().toStdString();

    put(store() + QStringLiteral("/Ac/docs/2024/plan.txt"), "decrypted for use");
    EXPECT_TRUE(guard.WorkingCopyExists(container));
    // A braced list evaluates its elements left to right. The calls therefore run in the order
    // written, and their messages line up with expected.
    const struct
    {
        int rc;
        QString message;
    } results[] = {
        {guard.RefuseIfDecryptedCopy(docs, root), MsgA(295) + QStringLiteral("docs") + MsgA(296)},
        {guard.RefuseIfDecryptedCopy(container, root), MsgA(297) + QStringLiteral("plan.txt") + MsgA(298)},
        {guard.RefuseIfEntryDecrypted(sub + QStringLiteral("/plan.txt"), root),
         MsgA(297) + QStringLiteral("plan.txt") + MsgA(298)},
        {guard.RefuseIfDecryptedCopy(sub + QStringLiteral("/gone.kbxf"), root),
         MsgA(299) + sub + QStringLiteral("/gone.kbxf")},
    };
    // A folder's refusal wraps its display name docs in MsgA(295) and MsgA(296). File refusals, by
    // container or by display name, wrap plan.txt in MsgA(297) and MsgA(298). A missing container
    // gets MsgA(299) with its path.
    QStringList expected;
    for (const auto& r : results) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - std::data(results)));
        EXPECT_EQ(r.rc, -1);
        expected.append(r.message);
    }
    EXPECT_EQ(messages.texts(), expected);
    for (const auto& shown : messages.shown()) {
        EXPECT_EQ(shown.style, MessageStyle::warning());
    }
    messages.clear();
    // A display name with no container behind it is no decrypted entry, so it passes.
    EXPECT_EQ(guard.RefuseIfEntryDecrypted(sub + QStringLiteral("/no such name.txt"), root), 0);
    EXPECT_EQ(guard.RefuseIfDecryptedCopy(root + QStringLiteral("/other"), root), -1)
        << "a missing item is no file";

    EXPECT_FALSE(guard.IsWorkingCopyOpen(container));
    // IsWorkingCopyOpen turns true once the platform reports the Ac copy as open elsewhere.
    platform.setOpenElsewhere(store() + QStringLiteral("/Ac/docs/2024/plan.txt"));
    EXPECT_TRUE(guard.IsWorkingCopyOpen(container));
}
