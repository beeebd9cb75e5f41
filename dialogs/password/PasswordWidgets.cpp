/*
 * Provides a line edit for passwords that refuses copying, cutting, dragging and a context menu, a
 * strength bar fed by PasswordRules, and helpers the password dialogs share to wipe boxes, warn
 * and ask.
 */
#include "dialogs/password/PasswordWidgets.h"

#include "util/MessageService.h"
#include "util/PasswordRules.h"
#include "views/common/WindowText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

PasswordLineEdit::PasswordLineEdit(bool hidden, QWidget* parent) : QLineEdit(parent)
{
    // With hidden false the characters are shown, as for a password typed in clear; every other
    // guard below applies either way.
    setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setMaxLength(256);
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                        Qt::ImhPreferLatin);
}

void PasswordLineEdit::wipe()
{
    // Overwrite before clearing so the characters do not linger in the box's own buffer.
    setText(QString(text().size(), QLatin1Char('0')));
    clear();
}

void PasswordLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Copy and Cut shortcuts are swallowed so the password is not put on the clipboard from the
    // keyboard; all other keys go on to QLineEdit.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

StrengthMeter::StrengthMeter(QWidget* parent) : QWidget(parent), m_bar(new QProgressBar)
{
    m_bar->setObjectName(QStringLiteral("strength"));
    // The bar's range follows the strength scale, so a PasswordStrength result maps directly onto
    // it.
    m_bar->setRange(0, PasswordRules::MaxStrength);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(WindowText("パスワードの安全性"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(WindowText("（安全性）　低")));
    layout->addWidget(m_bar, 1);
    layout->addWidget(new QLabel(WindowText("高")));
}

void StrengthMeter::showStrengthOf(const QString& password)
{
    m_bar->setValue(PasswordRules::PasswordStrength(password));
}

int StrengthMeter::value() const
{
    return m_bar->value();
}

void WipePasswordBoxes(QWidget* dialog)
{
    // findChildren searches all descendants, so every password box of the dialog is wiped, however
    // deeply nested.
    for (PasswordLineEdit* box : dialog->findChildren<PasswordLineEdit*>()) {
        box->wipe();
    }
}

void WarnAndFocus(const QString& text, QWidget* box)
{
    ShowMessage(text, MessageStyle::warning());
    if (box) {
        box->setFocus();
    }
}

bool AskYesNo(const QString& text)
{
    // Any answer but Yes counts as no.
    return ShowMessage(text, MessageStyle::question()) == MsgButton::Yes;
}
