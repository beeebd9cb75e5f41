#pragma once

#include "frame/commands/Command.h"

#include <QList>
#include <QString>

// The entries of the main window's menus and toolbar: their texts, the top-level menu they stand
// in and the general rules that decide whether they are enabled.
struct CommandEntry
{
    Command id;             // Command::None for a separator line
    int menu;               // index of the top-level menu
    QString text;           // in Japanese, the source of CommandMenuText; "&" marks the access key,
                            // "\t" starts the shortcut
    bool general;           // rule G: disabled while busy
    bool takeOutOnlyBlocks; // disabled in the take-out-only state
    bool checkable;         // shown with a check mark while its setting is on
    bool listOnly;          // works on rows of the contents list: disabled while the tree has the focus
    bool needsSelection;    // works on the selected items: disabled when none is selected
};

// The top-level menus, in order, in the language in use. All of them are greyed while the
// program is busy.
QList<QString> TopLevelMenus();
// The menu text of a command in the language in use, shortcut included.
QString CommandMenuText(const CommandEntry& entry);
// Every command with a menu item, in menu order (separators included). Removed items are not
// in it; the stop command lives on the toolbar only.
const QList<CommandEntry>& MenuCommands();
// The entry of a command with a menu item; nullptr for the toolbar-only stop command and for
// removed items.
const CommandEntry* FindCommand(Command id);
// The toolbar: its ten entries, separators as Command::None.
QList<Command> ToolbarCommands();
// The tip (and the name a screen reader reads) of a toolbar button, in the language in use.
QString ToolbarTip(Command id);
