/*
 * Decides whether a command is enabled from a PaneState snapshot alone, combining the table flags
 * found by FindCommand with hand-written conditions. CommandEnabled first applies its early exits:
 * Stop, the always-on commands, the busy rule and the take-out-only rule. It then runs a switch
 * with a case for each command. selectionAllows and treeItemAllows hold the rules that depend on
 * focus and on the tree, which several cases share.
 */
#include "frame/commands/CommandRules.h"

#include "frame/commands/CommandTable.h"

namespace {

// The tree rule: the item concerned must exist; unregistering needs a root, deleting and the
// inside clipboard an item below one.
bool treeItemAllows(Command id, const PaneState& state)
{
    // Without a tree item, this rule denies every command.
    if (!state.treeItem) {
        return false;
    }
    if (id == Command::Unregister) {
        return state.treeItemIsRoot;
    }
    if (id == Command::Delete || id == Command::Cut || id == Command::Copy) {
        return !state.treeItemIsRoot;
    }
    return true;
}

// The selection rule: which commands the focused pane and its selection allow.
bool selectionAllows(Command id, const CommandEntry* entry, const PaneState& state)
{
    // Focus elsewhere or on the decrypted list denies every command that reaches this rule.
    switch (state.focus) {
    case PaneState::Contents:
        // These commands concern the tree, so they are off while the contents list has the focus.
        if (id == Command::Unregister || id == Command::Backup || id == Command::Login ||
            id == Command::Logout) {
            return false;
        }
        if (state.contentsSelected == 0 && entry && entry->needsSelection) {
            return false;
        }
        // Properties allows exactly one row; with 0 rows it has already failed on needsSelection,
        // and with 2 it fails here.
        return !(id == Command::Properties && state.contentsSelected > 1);
    case PaneState::Tree:
        // List-only commands are greyed while the tree has the focus, whatever the tree item.
        return !(entry && entry->listOnly) && treeItemAllows(id, state);
    default:
        return false;
    }
}

} // namespace

bool CommandEnabled(Command id, const PaneState& state)
{
    // Checked before the busy rule, so Stop stays usable while an operation runs.
    if (id == Command::Stop) {
        return state.abortable;
    }
    if (id == Command::Exit || id == Command::ListView) {
        return true;
    }
    // This is null for commands without a menu row, and then every table flag below is skipped.
    const CommandEntry* entry = FindCommand(id);
    if (entry && entry->general && state.busy) {
        return false;
    }
    if (entry && entry->takeOutOnlyBlocks && state.takeOutOnly) {
        return false;
    }
    switch (id) {
    case Command::Login:
        return !state.abortable && state.treeItem && state.treeItemIsRoot && !state.rootShown;
    case Command::Logout:
        return !state.abortable && state.treeItem && state.rootShown;
    case Command::UpFolder:
        return !state.abortable && state.rootShown && !state.shownFolderIsRoot;
    case Command::SwitchView:
        return !state.abortable && state.rootShown;
    case Command::WriteBackAll:
        return !state.abortable && state.decryptedRows > 0;
    case Command::WriteBackSelected:
        return state.focus == PaneState::Decrypted && state.decryptedSelected > 0;
    case Command::EraseSelected:
        return state.decryptedSelected > 0;
    case Command::SelectAll:
    case Command::IconView:
    case Command::DetailView:
    case Command::Refresh:
    case Command::ToggleDragEncrypted:
    case Command::PlainFileCheck:
    case Command::ContainerCheck:
    case Command::ConvertFormat:
        return state.rootShown;
    case Command::Unregister:
    case Command::Backup:
        // Both rules must pass: with the tree focused on a root item, Unregister is on; with the
        // contents list focused, it is off.
        return selectionAllows(id, entry, state) && treeItemAllows(id, state);
    case Command::Paste:
        return selectionAllows(id, entry, state);
    case Command::Undo:
        return state.undoAvailable;
    default:
        // Commands flagged needsSelection go through the focused pane's rule; all others are
        // enabled.
        return entry && entry->needsSelection ? selectionAllows(id, entry, state) : true;
    }
}
