/*
 * Turns the program's stored time texts into the window's display form. Under English, either
 * stored pattern is parsed and printed in the locale's short format; under Japanese, and for
 * anything that does not parse, the text passes through unchanged.
 */
#include "views/common/WindowTime.h"

#include "util/DisplayLanguage.h"

#include <QDateTime>
#include <QLocale>

namespace {

QDateTime ParsedTime(const QString& text)
{
    // The patterns are tried in order, and the first that yields a valid time wins.
    for (const QString& format :
         {QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime time = QDateTime::fromString(text, format);
        if (time.isValid()) {
            return time;
        }
    }
    return {};
}

} // namespace

QString WindowTimeText(const QString& text)
{
    if (JapaneseInUse()) {
        return text;
    }
    // Only the parse sees trimmed text; a failure returns the original, spaces included.
    const QDateTime time = ParsedTime(text.trimmed());
    if (!time.isValid()) {
        return text;
    }
    QLocale locale;
    if (locale.language() == QLocale::Japanese) {
        // A Japanese system locale is swapped for US English, so that English text never shows
        // Japanese date forms.
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return locale.toString(time, QLocale::ShortFormat);
}
