/*
 * Resolves catalogue numbers to texts through one process-wide source and falls back to the
 * numbered key when none is installed. It also trims the frame of hint messages in English when
 * the hint is empty.
 */
#include "util/MessageText.h"

#include "util/DisplayLanguage.h"

namespace {

MessageTextSource* g_source = nullptr;

} // namespace

MessageTextSource::~MessageTextSource()
{
    // Clears the global only if it still points here, so destroying a source that was already
    // replaced leaves the newer one installed.
    if (g_source == this) {
        g_source = nullptr;
    }
}

void MessageTextSource::install(MessageTextSource* source)
{
    g_source = source;
}

QString MessageKeyA(int number)
{
    // Zero-padded to four digits: 409 gives "KbxMSGa0409" and 12345 gives "KbxMSGa12345".
    return QStringLiteral("KbxMSGa%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString MessageKeyB(int number)
{
    return QStringLiteral("KbxMSGb%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString MessageTextA(int number)
{
    // Without a source the key itself is returned, so a message still shows which entry it stands
    // for.
    return g_source ? g_source->textA(number) : MessageKeyA(number);
}

QString MessageTextB(int number)
{
    return g_source ? g_source->textB(number) : MessageKeyB(number);
}

QString WithHint(const QString& before, const QString& hint, const QString& after)
{
    // Example: before "Enter the password.\n\nHint: " with an empty hint in English gives "Enter
    // the password.", and `after` is dropped too. Without a blank line in before, the plain
    // concatenation follows.
    if (hint.isEmpty() && !JapaneseInUse()) {
        const qsizetype end = before.lastIndexOf(QStringLiteral("\n\n"));
        if (end >= 0) {
            return before.left(end);
        }
    }
    return before + hint + after;
}
