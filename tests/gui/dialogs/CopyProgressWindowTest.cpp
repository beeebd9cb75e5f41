/*
 * Checks that CopyProgressWindow shows only the file name from the shared busy text, keeps the bar
 * at the right share when the byte counts are too large for an int, and that its dialog's button
 * sets the cancel request on BusyState.
 */
#include "dialogs/confirmation/CopyProgressWindow.h"

#include "util/BusyState.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(CopyProgressWindowTest, ShowsTheFileAndTheShareDoneAndItsButtonStopsTheOperation)
{
    BusyState& services = BusyState::instance();
    // The singleton outlives the test, so it is cleared before and after; otherwise another test
    // would see this test's cancel request.
    services.reset();
    QWidget owner;
    CopyProgressWindow window(&owner, QStringLiteral("バックアップ"));
    auto* dialog = owner.findChild<QProgressDialog*>(QStringLiteral("copyProgress"));
    ASSERT_NE(dialog, nullptr);
    {
        BusyScope busy(true);
        services.SetBusyText(QStringLiteral("/vault/secret/a.kbxf"), true);
        window.progress(3LL << 40, 4LL << 40); // sizes beyond the bar's int range
        EXPECT_EQ(dialog->labelText(), QStringLiteral("a.kbxf"));
        // 3 TiB of 4 TiB must leave the bar at three quarters, whatever maximum the window scales
        // to.
        EXPECT_EQ(dialog->value() * 4, dialog->maximum() * 3);
        EXPECT_FALSE(services.CancelRequested());
        dialog->findChild<QPushButton*>()->click();
        EXPECT_TRUE(services.CancelRequested());
    }
    services.reset();
}
