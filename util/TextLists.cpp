/*
 * Splits text into lines and orders lists of texts by code-unit comparison without a locale.
 * SortTexts and ParallelSort both use stable sorts over ordinalLess, so equal texts keep their
 * first order. ParallelSort sorts indexes by the keys ParallelSortKey builds and applies that one
 * order to all four lists.
 */
#include "util/TextLists.h"

#include "util/ResultCodes.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype kSortKeyNameWidth = 256;

bool ordinalLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// order holds each index of list once, so the result is list rearranged with nothing lost or
// repeated.
QStringList permuted(const QStringList& list, const std::vector<qsizetype>& order)
{
    QStringList result;
    result.reserve(list.size());
    for (const qsizetype index : order) {
        result.append(list.at(index));
    }
    return result;
}

} // namespace

// Example: in "ab\r\ncd", position 0 gives "ab" with next position 4, and position 4 gives "cd",
// Result::Failed and next position 6.
int NextLine(const QString& text, qsizetype position, QString* line, qsizetype* nextPosition)
{
    if (position < 0 || position > text.size()) {
        position = text.size();
    }
    qsizetype k = position;
    while (k < text.size() && text[k] != QLatin1Char('\r') && text[k] != QLatin1Char('\n')) {
        ++k;
    }
    if (line) {
        *line = text.mid(position, k - position);
    }
    if (k == text.size()) {
        if (nextPosition) {
            *nextPosition = text.size();
        }
        return Result::Failed;
    }
    // Only a CR LF pair is skipped as two characters: a lone CR or LF is one, so the first
    // character of the next line is never lost.
    const bool pair = text[k] == QLatin1Char('\r') && k + 1 < text.size() && text[k + 1] == QLatin1Char('\n');
    if (nextPosition) {
        *nextPosition = k + (pair ? 2 : 1);
    }
    return 0;
}

void SortTexts(QStringList& texts)
{
    std::stable_sort(texts.begin(), texts.end(), ordinalLess);
}

QStringList RepeatedTexts(QStringList texts)
{
    SortTexts(texts);
    QStringList repeated;
    // After sorting, equal texts sit together, so each text equal to the one before adds one copy:
    // {"b","a","b","b"} sorts to a,b,b,b and gives b,b.
    for (qsizetype i = 1; i < texts.size(); ++i) {
        if (texts.at(i) == texts.at(i - 1)) {
            repeated.append(texts.at(i));
        }
    }
    return repeated;
}

QString ParallelSortKey(const QString& name, const QString& flag)
{
    // The padding makes the whole name compare before the flag. "ab" with flag "z" against "abc"
    // with flag "0" compares a space with 'c', so "ab" comes first, whereas unpadded "abz" against
    // "abc0" would put "abc" first.
    return name.leftJustified(kSortKeyNameWidth, QLatin1Char(' ')) + flag;
}

int ParallelSort(QStringList& names, QStringList& times, QStringList& paths, QStringList& flags)
{
    const qsizetype count = names.size();
    // Lists of different lengths are refused before any of them changes.
    if (times.size() != count || paths.size() != count || flags.size() != count) {
        return Result::Failed;
    }
    QStringList keys;
    keys.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        keys.append(ParallelSortKey(names.at(i), flags.at(i)));
    }
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Indexes are sorted instead of the lists themselves, so the one order can rearrange all four.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return ordinalLess(keys.at(a), keys.at(b)); });

    // All four are permuted before any is replaced, so that a list passed twice stays sound.
    QStringList sortedNames = permuted(names, order);
    QStringList sortedTimes = permuted(times, order);
    QStringList sortedPaths = permuted(paths, order);
    QStringList sortedFlags = permuted(flags, order);
    names = std::move(sortedNames);
    times = std::move(sortedTimes);
    paths = std::move(sortedPaths);
    flags = std::move(sortedFlags);
    return 0;
}

bool SameTextLists(const QStringList& first, const QStringList& second)
{
    return first == second;
}

QString TrimmedRight(const QString& text)
{
    qsizetype end = text.size();
    // isSpace counts all Unicode white space, tabs and line breaks included.
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}
