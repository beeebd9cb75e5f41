#include "dialogs/common/OpeningDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextDocument>

namespace {

// The widest a wrapped text of a dialog grows before it breaks into more lines.
constexpr int ReadableWidth = 560;

// A wrapped label asks for the width of its longest line, up to a readable measure: a dialog is
// then as wide as its text needs in the language shown, instead of breaking a short sentence
// into ragged lines at the width Qt guesses for wrapped text.
void WidenWrappedLabels(QWidget* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text())) {
            continue;
        }
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        }
        const int frame = 2 * (label->margin() + label->frameWidth()) + qMax(0, label->indent()) + 2;
        label->setMinimumWidth(qMin(ReadableWidth, widest + frame));
    }
}

} // namespace

OpeningDialog::OpeningDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool OpeningDialog::prepare()
{
    if (!m_prepared) {
        m_prepared = true;
        m_ended = !initDialog();
    }
    return !m_ended;
}

int OpeningDialog::exec()
{
    if (!prepare()) {
        return result();
    }
    return QDialog::exec();
}

void OpeningDialog::endAtOpening(DialogCode code)
{
    setResult(code);
}

void OpeningDialog::fitToContents()
{
    WidenWrappedLabels(this);
    if (layout()) {
        layout()->activate();
    }
    setFixedSize(sizeHint());
}

void OpeningDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (enter && modifiers == Qt::NoModifier && focused && focused->isVisible() && focused->isEnabled()) {
        event->accept();
        focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
