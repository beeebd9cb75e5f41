#pragma once

#include <QStyledItemDelegate>

// The delegate of the contents list, which differs from Qt's in one thing: the box of an in-place
// rename is a child of the widget that holds the list (the list's parent), laid over the cell,
// rather than a child of the list's viewport. A screen reader walks an item view as its cells
// only, so a box inside the viewport is out of its reach; beside the list it is an ordinary
// control it finds, with the name 「名前の変更」 and the current name as its description. When the
// list's parent is a splitter (which would take any child as a pane of its own) the box stays in
// the viewport, as Qt places it.
class RenameEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RenameEditorDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The widget that holds the box for a list whose viewport is `viewport`.
    static QWidget* EditorHost(QWidget* viewport);
};
