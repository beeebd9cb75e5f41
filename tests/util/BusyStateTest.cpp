/*
 * Tests BusyState's nesting and cancel rules. busyChanged fires only when the level crosses zero,
 * and an unmatched EndBusy leaves the level at 0. A cancel request counts only while an abortable
 * scope is open.
 */
#include "util/BusyState.h"

#include <gtest/gtest.h>

TEST(BusyStateTest, NestedBusyLevelsEndAtTheOutermost)
{
    BusyState services;
    QList<bool> changes;
    QObject::connect(&services, &BusyState::busyChanged, [&](bool busy) { changes.append(busy); });

    services.BeginBusy();
    services.SetBusyText(QStringLiteral("/home/u/secret/report.txt"), true);
    // Passing true is expected to keep just the file name, so "/home/u/secret/report.txt" becomes
    // "report.txt".
    EXPECT_EQ(services.busyText(), QStringLiteral("report.txt"));
    services.BeginBusy();
    services.EndBusy();
    EXPECT_TRUE(services.IsBusy());
    services.EndBusy();
    EXPECT_FALSE(services.IsBusy());
    EXPECT_EQ(services.busyText(), QString());
    services.EndBusy(); // unmatched: stays idle
    EXPECT_EQ(services.busyLevel(), 0);
    // Two begins and three ends yield exactly one true and one false.
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

TEST(BusyStateTest, StopIsHonouredOnlyWhileAbortable)
{
    BusyState services;
    services.RequestCancel();
    EXPECT_FALSE(services.CancelRequested());
    {
        BusyScope scope(true, services);
        EXPECT_TRUE(services.isAbortable());
        services.RequestCancel();
        EXPECT_TRUE(services.CancelRequested());
    }
    EXPECT_FALSE(services.isAbortable());
    EXPECT_FALSE(services.IsBusy());
    // A new abortable operation starts without the old request.
    services.SetAbortable(true);
    EXPECT_FALSE(services.CancelRequested());
}
