#pragma once

#include <QString>

class QLabel;
class QWidget;

// Labels of form rows that share one column across the groups of a dialog: each group is its
// own form, and the boxes of all of them still start in one line, whatever width the language
// gives the labels.

// A label for a form row that takes part in the shared column.
QLabel* ColumnLabel(const QString& text);
// Gives every ColumnLabel below `dialog` the width of the widest. Call it once the rows are added.
void AlignLabelColumn(QWidget* dialog);
