#pragma once

#include <QCoreApplication>
#include <QString>

// A text of the window in the language in use. The code writes it in Japanese, the source
// language of the window's translations; res/translations/kurabox_en.ts holds its English (context
// "Window"). Names the program gives files are not window texts and never go through it.
inline QString WindowText(const char* japanese)
{
    return QCoreApplication::translate("Window", japanese);
}

// The same for a Japanese text that reads differently in English in different places: `which`
// tells the places apart (the translation's comment).
inline QString WindowText(const char* japanese, const char* which)
{
    return QCoreApplication::translate("Window", japanese, which);
}

// A window text that counts something: the Japanese holds %n where the count goes, and the
// English has a singular and a plural form (Qt's numerus forms in the translation).
inline QString WindowCountText(const char* japanese, int count)
{
    return QCoreApplication::translate("Window", japanese, nullptr, count);
}
