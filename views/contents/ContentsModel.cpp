/*
 * A table model for the contents list, built on TextRowModel's text columns. It adds icons,
 * tooltips, display times, conflict names and colour, and in-place renaming of one row. The flag
 * columns hold "1" for folders and for plain files; a row with a status that is neither counts as
 * a sync tool's conflict copy. Edits are never stored: setData only reports the new name through
 * nameEdited.
 */
#include "views/contents/ContentsModel.h"

#include "views/common/FileTypeIcons.h"
#include "views/common/WindowText.h"
#include "views/common/WindowTime.h"

ContentsModel::ContentsModel(QObject* parent)
    : TextRowModel({WindowText("名前"), WindowText("元のサイズ"), WindowText("種類"), WindowText("更新日時"),
                    WindowText("暗号化日時"), WindowText("更新日時"), WindowText("状態"),
                    WindowText("元ﾌｧｲﾙ名"), WindowText("ﾌﾙﾊﾟｽ"), WindowText("非暗号"),
                    WindowText("ﾌｫﾙﾀﾞ識別")},
                   parent)
{
}

bool ContentsModel::isFolderRow(int row) const
{
    // Only the exact text "1" counts; empty or any other text reads as false.
    return text(row, FolderFlag) == QLatin1String("1");
}

bool ContentsModel::isPlainRow(int row) const
{
    return text(row, PlainFlag) == QLatin1String("1");
}

bool ContentsModel::isConflictRow(int row) const
{
    // For example, a Status of "X" with an empty folder flag and plain flag makes the row a
    // conflict copy; a folder or plain file with a status does not.
    return !text(row, Status).isEmpty() && !isFolderRow(row) && !isPlainRow(row);
}

QString ContentsModel::shownName(int row) const
{
    // For display only; EditRole returns the bare name, so renaming starts from the real name.
    return isConflictRow(row) ? WindowText("%1 (競合 %2)").arg(text(row, Name), text(row, Status))
                              : text(row, Name);
}

QString ContentsModel::stateText(int row) const
{
    return isConflictRow(row) ? WindowText("同期ツールが %1 に残した競合コピーです").arg(text(row, Status))
                              : QString();
}

void ContentsModel::setConflictColour(const QColor& colour)
{
    m_conflictColour = colour;
    // An empty model emits nothing; otherwise every cell is marked, for the foreground role only.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::ForegroundRole});
    }
}

QString ContentsModel::ToolTipOf(int row) const
{
    QString tip = text(row, OriginalName);
    if (isConflictRow(row)) {
        tip += QLatin1Char('\n') + stateText(row);
    }
    // Type, time and size are added only for encrypted files; the size is trimmed of surrounding
    // spaces.
    if (!isFolderRow(row) && !isPlainRow(row)) {
        tip += WindowText("\n種類： ") + text(row, TypeName) + WindowText("\n更新日時： ") +
               WindowTimeText(text(row, ModifiedAt)) + WindowText("\n元のサイズ： ") +
               text(row, OriginalSize).trimmed();
    }
    return tip;
}

QVariant ContentsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
    case Qt::DecorationRole:
        if (index.column() != Name) {
            return {};
        }
        // The icon follows the original file name, not the row's name.
        return isFolderRow(index.row()) ? FolderIcon() : IconForFileName(text(index.row(), OriginalName));
    case Qt::ToolTipRole:
        return ToolTipOf(index.row());
    case Qt::AccessibleDescriptionRole:
        return stateText(index.row());
    case Qt::ForegroundRole:
        // Until a colour is set it is invalid, and the base model decides.
        if (m_conflictColour.isValid() && isConflictRow(index.row())) {
            return m_conflictColour;
        }
        return TextRowModel::data(index, role);
    case Qt::EditRole:
        // The raw text, so an editor gets the stored name rather than the decorated name or a
        // reformatted time.
        return text(index.row(), index.column());
    case Qt::DisplayRole:
        if (index.column() == ModifiedAt || index.column() == EncryptedAt) {
            return WindowTimeText(text(index.row(), index.column()));
        }
        if (index.column() == Name) {
            return shownName(index.row());
        }
        return TextRowModel::data(index, role);
    case Qt::TextAlignmentRole:
        // Size is right-aligned, matching its header below; other cells have no alignment set.
        return index.column() == OriginalSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return TextRowModel::data(index, role);
    }
}

QVariant ContentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        return section == OriginalSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return TextRowModel::headerData(section, orientation, role);
}

Qt::ItemFlags ContentsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = TextRowModel::flags(index);
    // Only the Name cell of m_editableRow is ever editable.
    if (index.isValid() && index.row() == m_editableRow && index.column() == Name) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool ContentsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.row() != m_editableRow || index.column() != Name) {
        return false;
    }
    emit nameEdited(index.row(), value.toString());
    // Returns false even after emitting: the model keeps its text, and only what the receiver does
    // changes the row.
    return false;
}
