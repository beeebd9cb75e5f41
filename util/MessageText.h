#pragma once

#include "res/MessageNames.h"

#include <QString>

// Texts of the two numbered message catalogues. Every message of the program is fetched
// through MsgA/MsgB by its name (Msg::PasswordTooLong, FixedText::ContainerSignature: the
// generated res/MessageNames.h gives each name its number and, for catalogue A, its English
// text), which ask the installed MessageTextSource (the loaded catalogues). Without one, a text
// is its catalogue key ("KbxMSGa0409"), so that a message still names which entry it is.

class MessageTextSource
{
public:
    // A source that goes away stops being the installed one.
    virtual ~MessageTextSource();
    virtual QString textA(int number) = 0;
    virtual QString textB(int number) = 0;

    // nullptr restores the key-only source.
    static void install(MessageTextSource* source);
};

QString MessageKeyA(int number); // "KbxMSGa" + number as %04d
QString MessageKeyB(int number);

// The text of an entry by its number, for what holds catalogue numbers rather than names: the
// catalogues' own checks and the tests that compare texts by their numbers. The program's code
// names its messages (MsgA, MsgB).
QString MessageTextA(int number);
QString MessageTextB(int number);

inline QString MsgA(Msg message)
{
    return MessageTextA(static_cast<int>(message));
}
inline QString MsgB(FixedText text)
{
    return MessageTextB(static_cast<int>(text));
}

// A message that ends in a password hint: `before`, the hint, `after`. In English a hint that is
// empty leaves the hint's line out: the message ends where `before` has its last blank line.
// Japanese shows the frame as it is.
QString WithHint(const QString& before, const QString& hint, const QString& after);
