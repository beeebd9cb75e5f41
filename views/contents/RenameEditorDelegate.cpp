/*
 * Puts the in-place rename editor beside the list instead of inside its viewport. EditorHost picks
 * that parent, and it falls back to the viewport when there is no item view or the holder is a
 * splitter. createEditor creates the editor there and labels it for accessibility.
 * updateEditorGeometry then shifts the position Qt computed in viewport coordinates into the
 * holder's coordinates.
 */
#include "views/contents/RenameEditorDelegate.h"

#include "views/common/WindowText.h"

#include <QAbstractItemView>
#include <QSplitter>

RenameEditorDelegate::RenameEditorDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* RenameEditorDelegate::EditorHost(QWidget* viewport)
{
    // When the viewport is null or its parent is not an item view, holder stays null and the
    // viewport itself is returned, as Qt would.
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    QWidget* holder = view ? view->parentWidget() : nullptr;
    if (!holder || qobject_cast<QSplitter*>(holder)) {
        return viewport;
    }
    return holder;
}

QWidget* RenameEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(EditorHost(parent), option, index);
    if (editor) {
        editor->setObjectName(QStringLiteral("renameEditor"));
        editor->setAccessibleName(WindowText("名前の変更"));
        editor->setAccessibleDescription(index.data(Qt::DisplayRole).toString());
    }
    return editor;
}

void RenameEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    // Qt's geometry is in the viewport's coordinates; a box beside the list is moved by the
    // viewport's place in its holder.
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Only an editor hosted outside the viewport needs moving: with the viewport at (2, 30) in the
    // holder, Qt's (0, 40) becomes (2, 70). raise keeps the editor, now a sibling of the list,
    // drawn above it.
    if (view && editor->parentWidget() != view->viewport()) {
        editor->move(view->viewport()->mapTo(editor->parentWidget(), editor->pos()));
        editor->raise();
    }
}
