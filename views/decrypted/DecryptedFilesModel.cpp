/*
 * Holds decrypted-copy rows in TextRowModel's text columns and adds two roles on top: a tooltip
 * built from the name, changed flag and container folder, and a file-type icon on the title
 * column; every other role falls through to TextRowModel.
 */
#include "views/decrypted/DecryptedFilesModel.h"

#include "util/MessageText.h"
#include "views/common/FileTypeIcons.h"
#include "views/common/WindowText.h"

#include <QFileInfo>

DecryptedFilesModel::DecryptedFilesModel(QObject* parent)
    : TextRowModel({WindowText("復号中ファイル"), WindowText("状態"), WindowText("ファイル名"),
                    WindowText("フルパス"), WindowText("チェック"), WindowText("暗号ファイルパス")},
                   parent)
{
}

QString DecryptedFilesModel::ToolTipOf(int row) const
{
    const QString name = text(row, FileName);
    const QString container = text(row, ContainerPath);
    if (container.isEmpty()) {
        return MsgA(Msg::CopyNewFileLabel) + name;
    }
    // Only the exact text "1" counts as changed; the location is the container's folder, so
    // container "/x/a.enc" yields "/x".
    const QString changed =
        text(row, Changed) == QLatin1String("1") ? MsgA(Msg::CopyChangedLabel) : QString();
    return changed + name + QLatin1Char('\n') + MsgA(Msg::CopyLocationLabel) + QFileInfo(container).path();
}

QVariant DecryptedFilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::ToolTipRole) {
        return ToolTipOf(index.row());
    }
    if (role == Qt::DecorationRole && index.column() == Title) {
        return IconForFileName(text(index.row(), FileName));
    }
    return TextRowModel::data(index, role);
}
