#pragma once

#include "frame/commands/Command.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;
struct SelectionAnalysis;

// One entry of the new-file menu: the type's icon and the text shown.
struct NewFileEntry
{
    QIcon icon;
    QString text;
};

// What decides the entries of a menu besides the selection.
struct ContentsMenuContext
{
    bool takeOutOnly = false;
    QString pasteText;         // the paste entry's text; empty: disabled
    QStringList openWithNames; // the programs offered for the selection's one extension
    int selectedRows = 0;
    QList<NewFileEntry> newFiles; // the new-file menu's entries after the folder, in id order
    // Whether a command has an operation behind it; entries without one are shown disabled.
    std::function<bool(Command)> available;
};

// Menu 195, 143 or 130 for a selection (see the list's rules), each action carrying its id as
// data; the default entry is the menu's default action.
QMenu* BuildSelectionMenu(const SelectionAnalysis& selection, const ContentsMenuContext& context,
                          QWidget* parent);
// Menu 137, for files dragged in from outside: encrypt them by copying or by moving.
QMenu* BuildDropMenu(QWidget* parent);
// Menu 135, for rows of the list dropped onto a folder: copy or move them there.
QMenu* BuildRowDropMenu(QWidget* parent);
// Menu 134, for a click on empty space in the list.
QMenu* BuildEmptySpaceMenu(const ContentsMenuContext& context, QWidget* parent);
