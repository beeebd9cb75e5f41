/*
 * Builds the contents list's context menus: one for a selection, one for empty space, and two for
 * drops. Each action carries its Command as data, and callers get the Command back with CommandOf.
 * AddCommand also disables any entry the context's `available` callback rejects. Every menu is
 * created with the given parent, and the caller runs and deletes it.
 */
#include "views/contents/ContentsMenus.h"

#include "operations/contents/SelectionAnalysis.h"
#include "views/common/WindowText.h"

#include <QMenu>

namespace {

QAction* AddCommand(QMenu* menu, Command id, const QString& text, const ContentsMenuContext& context)
{
    QAction* action = menu->addAction(text);
    action->setData(CommandData(id));
    // An empty `available` callback leaves every entry enabled.
    action->setEnabled(!context.available || context.available(id));
    return action;
}

} // namespace

QMenu* BuildSelectionMenu(const SelectionAnalysis& selection, const ContentsMenuContext& context,
                          QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("contentsMenu"));
    // takeOutOnly gives a menu with this single entry and nothing else.
    if (context.takeOutOnly) {
        AddCommand(menu, Command::ListTakeOutAsIsOnly, WindowText("このまま取り出す(&S)..."), context);
        return menu;
    }
    QAction* properties = nullptr;
    if (selection.plainFiles > 0) {
        // For example, 3 plain files among 3 rows is all plain; a mix of plain and encrypted rows
        // gets only delete and properties.
        const bool allPlain = selection.plainFiles == selection.rows;
        if (allPlain) {
            AddCommand(menu, Command::ListTakeOutAsIs, WindowText("このまま取り出す(&S)..."), context);
            // Encrypt is offered only when none of the plain rows is a foreign container.
            if (selection.foreignContainers == 0) {
                AddCommand(menu, Command::ListEncrypt, WindowText("暗号化する(&U)"), context);
            }
            menu->addSeparator();
        }
        AddCommand(menu, Command::ListDelete, WindowText("削除(&D)"), context);
        properties = AddCommand(menu, Command::ListProperties, WindowText("プロパティ(&R)"), context);
    } else {
        const bool folder = selection.folderSelected;
        // Folders and files open through different commands; this entry is the menu's default
        // action.
        QAction* open = AddCommand(menu, folder ? Command::ListOpenFolder : Command::ListOpen,
                                   WindowText("開く(&O)"), context);
        menu->setDefaultAction(open);
        if (!folder) {
            QMenu* with = menu->addMenu(WindowText("プログラムから開く"));
            with->setObjectName(QStringLiteral("openWith"));
            // `index` counts only the names used, so empty names leave no gap: for "", "A", "B", A
            // becomes OpenWithCommand(0) and B OpenWithCommand(1); names past OpenWithCount are
            // dropped.
            int index = 0;
            for (const QString& name : context.openWithNames) {
                if (!name.isEmpty() && index < OpenWithCount) {
                    AddCommand(with, OpenWithCommand(index++), name, context);
                }
            }
            // A disabled placeholder, so the submenu never opens empty.
            if (with->isEmpty()) {
                with->addAction(WindowText("なし"))->setEnabled(false);
            }
        }
        menu->addSeparator();
        AddCommand(menu, Command::ListTakeOut, WindowText("取り出す(&G)..."), context);
        // Mail entries are added for files only, never for folders.
        if (!folder) {
            AddCommand(menu, Command::ListMail, WindowText("メールに添付(&H)..."), context);
        }
        AddCommand(menu, Command::ListTakeOutEncrypted, WindowText("暗号化したまま取り出す(&S)..."), context);
        AddCommand(menu, Command::ListTakeOutNewPassword,
                   WindowText("暗号化パスワードを変更して取り出す(&U)..."), context);
        if (!folder) {
            AddCommand(menu, Command::ListMailNewPassword,
                       WindowText("暗号化パスワードを変更してメールに添付(&V)..."), context);
        }
        menu->addSeparator();
        AddCommand(menu, Command::ListCut, WindowText("切り取り （inside） (&T)"), context);
        AddCommand(menu, Command::ListCopy, WindowText("コピー （inside） (&C)"), context);
        menu->addSeparator();
        AddCommand(menu, Command::ListDelete, WindowText("削除(&D)"), context);
        AddCommand(menu, Command::ListRename, WindowText("名前の変更(&M)"), context);
        menu->addSeparator();
        properties = AddCommand(menu, Command::ListProperties, WindowText("プロパティ(&R)"), context);
    }
    // Both paths reaching here set `properties`; anything other than exactly one row disables it,
    // even where `available` allowed it.
    if (context.selectedRows != 1) {
        properties->setEnabled(false);
    }
    return menu;
}

QMenu* BuildEmptySpaceMenu(const ContentsMenuContext& context, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("contentsMenu"));
    // A non-empty pasteText replaces the default label; an empty one disables the entry whatever
    // `available` says.
    QAction* paste =
        AddCommand(menu, Command::ListPaste,
                   context.pasteText.isEmpty() ? WindowText("貼り付け(&P)") : context.pasteText, context);
    if (context.pasteText.isEmpty()) {
        paste->setEnabled(false);
    }
    menu->addSeparator();
    QMenu* create = menu->addMenu(WindowText("新規作成(&W)"));
    AddCommand(create, Command::ListNewFolder, WindowText("フォルダー(&F)"), context);
    // A separator only when there are new-file entries to follow the folder.
    if (!context.newFiles.isEmpty()) {
        create->addSeparator();
    }
    // At most NewFileCount entries; entry i gets NewFileCommand(i), so the ids follow the list
    // order.
    for (int i = 0; i < context.newFiles.size() && i < NewFileCount; ++i) {
        QAction* entry = AddCommand(create, NewFileCommand(i), context.newFiles.at(i).text, context);
        entry->setIcon(context.newFiles.at(i).icon);
    }
    return menu;
}

QMenu* BuildRowDropMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("rowDropMenu"));
    menu->addAction(WindowText("ここにコピー(&C)"))->setData(CommandData(Command::DropCopyHere));
    menu->addAction(WindowText("ここに移動(&M)"))->setData(CommandData(Command::DropMoveHere));
    menu->addSeparator();
    // Cancel carries Command::None, the same result as dismissing the menu.
    menu->addAction(WindowText("キャンセル"))->setData(CommandData(Command::None));
    return menu;
}

QMenu* BuildDropMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("dropMenu"));
    menu->addAction(WindowText("暗号化してコピーする(&C)"))->setData(CommandData(Command::DropEncryptCopy));
    menu->addAction(WindowText("暗号化して移動する(&M)"))->setData(CommandData(Command::DropEncryptMove));
    menu->addSeparator();
    menu->addAction(WindowText("キャンセル"))->setData(CommandData(Command::None));
    return menu;
}
