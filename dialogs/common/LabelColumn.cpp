/*
 * ColumnLabel marks a label with a dynamic property. AlignLabelColumn finds every marked QLabel
 * under the dialog and raises each one's minimum width to the widest size hint among them.
 */
#include "dialogs/common/LabelColumn.h"

#include <QLabel>

namespace {

const char* const ColumnMark = "sharesLabelColumn";

} // namespace

QLabel* ColumnLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty(ColumnMark, true);
    return label;
}

void AlignLabelColumn(QWidget* dialog)
{
    QList<QLabel*> labels;
    int widest = 0;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->property(ColumnMark).toBool()) {
            labels.append(label);
            widest = qMax(widest, label->sizeHint().width());
        }
    }
    for (QLabel* label : std::as_const(labels)) {
        // A label's own larger minimum width is kept.
        label->setMinimumWidth(qMax(widest, label->minimumWidth()));
    }
}
