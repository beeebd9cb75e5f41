#pragma once

#include <QString>

class QFormLayout;
class QFrame;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

// A row of a property sheet: the label and a read-only box that shows its value in full, with
// an icon in front of the box when one is given.
QLineEdit* AddPropertyRow(QFormLayout* form, const QString& label, const QString& objectName,
                          QLabel* icon = nullptr);
// Gives every row label of `sheet` the width of the widest, so that the values of all its groups
// start in one column whatever the language. Call it once the rows are added.
void AlignPropertyLabels(QWidget* sheet);
// The line between groups of rows.
QFrame* PropertySeparator();
// The head of a property sheet: the item's icon and its name in a read-only box, then a line.
QLineEdit* AddPropertyHeader(QVBoxLayout* layout, QLabel* icon);
// A size as "1.50MB　（1,572,864 バイト）".
QString SizeWithBytesText(qint64 size);
