/*
 * Checks the command enable rules, the command table's per-command flags and the command router
 * without building a window. The table test starts from one base state: a root folder is shown,
 * nothing runs and one pane has the focus. Each variant then changes one or two fields, so every
 * row tests one rule in `CommandEnabled(command, state)`. The router test shows that `run` hands
 * back the handler's own return value, gives -1 for a command with no handler, and that routing a
 * command again replaces its handler.
 */
#include "frame/commands/CommandRules.h"

#include "frame/commands/CommandRouter.h"
#include "frame/commands/CommandTable.h"

#include <gtest/gtest.h>

namespace {

// A folder is shown, nothing runs, and the given pane has the focus.
PaneState shownWithFocus(PaneState::Focus focus)
{
    // Starts from a default-constructed `PaneState` and sets only these fields. Selection counts,
    // busy, abortable, take-out-only and the decrypted-pane counts keep their defaults, which the
    // cases below override.
    PaneState state;
    state.focus = focus;
    state.rootShown = true;
    state.shownFolderIsRoot = true;
    state.treeItem = true;
    state.treeItemIsRoot = true;
    return state;
}

} // namespace

// Each row names a state, a command and the expected result, so a new rule means a new row rather
// than a new test.
TEST(CommandRulesTest, EnableRulesAsATable)
{
    const PaneState idleTree = shownWithFocus(PaneState::Tree);
    const PaneState idleList = shownWithFocus(PaneState::Contents);
    // Each variant copies an earlier state and changes one field, so a wrong result points at that
    // one field.
    PaneState oneSelected = idleList;
    oneSelected.contentsSelected = 1;
    PaneState twoSelected = idleList;
    twoSelected.contentsSelected = 2;
    // Built on `oneSelected`, where Open is enabled, so "busy: open" being false can only come
    // from the busy flag.
    PaneState busy = oneSelected;
    busy.busy = true;
    PaneState abortable = busy;
    abortable.abortable = true;
    // Also built on `oneSelected`: Open and TakeOut turn false here while SelectAll stays true,
    // which isolates what the take-out-only flag blocks.
    PaneState takeOutOnly = oneSelected;
    takeOutOnly.takeOutOnly = true;
    PaneState subfolderItem = idleTree;
    subfolderItem.treeItemIsRoot = false;
    PaneState loggedOut = idleTree;
    loggedOut.rootShown = false;
    PaneState inSubfolder = idleList;
    inSubfolder.shownFolderIsRoot = false;
    // Two decrypted rows with one selected and the focus in the decrypted pane.
    PaneState decrypted = shownWithFocus(PaneState::Decrypted);
    decrypted.decryptedRows = 2;
    decrypted.decryptedSelected = 1;
    // The same rows with the focus moved to the contents list. This separates WriteBackSelected,
    // which needs the focus in its pane, from WriteBackAll and EraseSelected, which do not.
    PaneState decryptedElsewhere = decrypted;
    decryptedElsewhere.focus = PaneState::Contents;

    struct Case
    {
        const char* name;
        PaneState state;
        Command command;
        bool enabled;
    };
    // The root/subfolder pairs mirror each other: Unregister is enabled only on a root tree item,
    // Delete only on a subfolder item, and Backup only from the tree.
    const Case cases[] = {
        {"open needs a selected row", idleList, Command::Open, false},
        {"open with a row selected", oneSelected, Command::Open, true},
        {"properties of one row", oneSelected, Command::Properties, true},
        {"properties of two rows", twoSelected, Command::Properties, false},
        {"open from the tree", idleTree, Command::Open, false},
        {"rename from the tree", idleTree, Command::Rename, false},
        {"properties of a tree item", idleTree, Command::Properties, true},
        {"unregister a root", idleTree, Command::Unregister, true},
        {"unregister a subfolder", subfolderItem, Command::Unregister, false},
        {"delete a root", idleTree, Command::Delete, false},
        {"delete a subfolder", subfolderItem, Command::Delete, true},
        {"unregister from the list", oneSelected, Command::Unregister, false},
        {"backup from the list", oneSelected, Command::Backup, false},
        {"backup from the tree", idleTree, Command::Backup, true},
        {"busy: open", busy, Command::Open, false},
        {"busy: exit", busy, Command::Exit, true},
        {"busy: stop", busy, Command::Stop, false},
        {"abortable: stop", abortable, Command::Stop, true},
        {"take-out-only: open", takeOutOnly, Command::Open, false},
        {"take-out-only: take out", takeOutOnly, Command::TakeOut, false},
        {"take-out-only: select all", takeOutOnly, Command::SelectAll, true},
        {"login while shown", idleTree, Command::Login, false},
        {"login while logged out", loggedOut, Command::Login, true},
        {"logout while shown", idleTree, Command::Logout, true},
        {"up from the root", idleList, Command::UpFolder, false},
        {"up from a subfolder", inSubfolder, Command::UpFolder, true},
        {"select all without a folder", loggedOut, Command::SelectAll, false},
        {"write back selected in its pane", decrypted, Command::WriteBackSelected, true},
        {"write back selected elsewhere", decryptedElsewhere, Command::WriteBackSelected, false},
        {"write back all", decryptedElsewhere, Command::WriteBackAll, true},
        {"write back all with nothing out", idleList, Command::WriteBackAll, false},
        {"erase selected", decryptedElsewhere, Command::EraseSelected, true},
        {"undo without a record", oneSelected, Command::Undo, false},
        {"list view always", busy, Command::ListView, true},
        {"focus elsewhere: copy", shownWithFocus(PaneState::Elsewhere), Command::Copy, false},
        {"register", idleList, Command::Register, true},
    };
    for (const Case& c : cases) {
        // The loop keeps going after a failed EXPECT, so the trace names the failing row in the
        // output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CommandEnabled(c.command, c.state), c.enabled);
    }
}

TEST(CommandRulesTest, TableKnowsWhichCommandsNeedWhat)
{
    // `FindCommand` gives nullptr for a command with no entry, so the ASSERT stops the test before
    // the pointer is read.
    const CommandEntry* open = FindCommand(Command::Open);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->needsSelection && open->listOnly && open->takeOutOnlyBlocks && !open->checkable);
    const CommandEntry* detail = FindCommand(Command::DetailView);
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->checkable && !detail->needsSelection);
    EXPECT_EQ(FindCommand(Command::Stop), nullptr); // on the toolbar only
}

TEST(CommandRouterTest, HandlersGiveTheirResultsBack)
{
    CommandRouter router;
    int runs = 0;
    // The handler's int result is what `run` returns to the caller.
    router.route(Command::Open, [&] {
        ++runs;
        return -9;
    });
    EXPECT_EQ(router.run(Command::Open), -9);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(router.isRouted(Command::Backup));
    EXPECT_EQ(router.run(Command::Backup), -1); // nothing carries it out
    // Routing Open again replaces the first handler: `runs` stays 1, so the counting lambda is not
    // called.
    router.route(Command::Open, [] { return 0; });
    EXPECT_EQ(router.run(Command::Open), 0);
    EXPECT_EQ(runs, 1);
}
