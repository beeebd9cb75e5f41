/*
 * Builds the display name for a conflicting edit by putting a localized "conflict" mark with a
 * minute-precision time, plus an ordinal above 1, in parentheses before the last extension.
 */
#include "operations/open/ConflictCopyName.h"

#include "util/LanguageText.h"

QString ConflictCopyName(const QString& displayName, const QDateTime& when, int ordinal)
{
    QString mark =
        Tr("conflict", "競合") + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    if (ordinal > 1) {
        mark += QLatin1Char(' ') + QString::number(ordinal);
    }
    const qsizetype dot = displayName.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 (".profile") or as the last character ("memo.") is not an extension: for
    // "memo.txt", dot is 4 of 8 and the mark goes between "memo" and ".txt".
    const bool hasExtension = dot > 0 && dot < displayName.size() - 1;
    const QString stem = hasExtension ? displayName.left(dot) : displayName;
    const QString extension = hasExtension ? displayName.mid(dot) : QString();
    return stem + QStringLiteral(" (") + mark + QLatin1Char(')') + extension;
}
