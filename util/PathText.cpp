/*
 * Pure text work on slash-separated paths: prefix and equality tests, splitting into pieces,
 * relations that block a copy or move onto itself, checks on file names, and expansion of %NAME%
 * variables. Comparisons go through PathCaseSensitivity, so the case rule lives in one place. The
 * containment tests add a trailing "/" to both sides before comparing, while PathsOverlap and
 * PathStartsWith compare the raw texts.
 */
#include "util/PathText.h"

#include "util/ResultCodes.h"

#include <QFile>
#include <QtGlobal>

namespace {

// Shared by SplitPath and PathIsValid, so a path that passes PathIsValid can always be split.
constexpr qsizetype MaxSplitLength = 512;

QString withSeparator(const QString& path)
{
    // Adding one separator makes "/a/Work" not count as inside "/a/WorkFolder", and makes "/a" and
    // "/a/" compare equal.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

Qt::CaseSensitivity PathCaseSensitivity()
{
    return Qt::CaseSensitive;
}

bool PathIsInside(const QString& inner, const QString& outer)
{
    return withSeparator(inner).startsWith(withSeparator(outer), PathCaseSensitivity());
}

bool SamePath(const QString& a, const QString& b)
{
    return withSeparator(a).compare(withSeparator(b), PathCaseSensitivity()) == 0;
}

QString FileNamePart(const QString& path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? path : path.mid(at + 1);
}

QString DirectoryPart(const QString& path)
{
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    // For "/x" the result is empty, since the only slash is the first character.
    return at < 0 ? path : path.left(at);
}

QString FileTitle(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString SplitPath(const QString& path, int piece)
{
    if (path.size() > MaxSplitLength) {
        return {};
    }
    // With no slash, slash is -1: the name is the whole path and the directory is empty. Example:
    // "/a/b.tar.gz" gives directory "/a/", base name "b.tar" and extension "gz".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    switch (static_cast<PathPiece>(piece)) {
    case PathPiece::Drive:
        return {};
    case PathPiece::Directory:
        return path.left(slash + 1);
    case PathPiece::BaseName:
        return dot < 0 ? name : name.left(dot);
    case PathPiece::Extension:
        return dot < 0 ? QString() : name.mid(dot + 1).remove(QLatin1Char('.'));
    }
    // Reached for a piece number outside the enum.
    return {};
}

int PathIsValid(const QString& path)
{
    return !path.isEmpty() && path.size() <= MaxSplitLength && !path.contains(QChar(u'\0')) ? 0 : -1;
}

int PathsOverlap(const QString& a, const QString& b)
{
    // With equal lengths, a is taken as the shorter one. An empty path overlaps every path.
    const QString& shorter = a.size() <= b.size() ? a : b;
    const QString& longer = a.size() <= b.size() ? b : a;
    return longer.startsWith(shorter, PathCaseSensitivity()) ? 0 : -1;
}

int PathStartsWith(const QString& prefix, const QString& path)
{
    return path.startsWith(prefix, PathCaseSensitivity()) ? 0 : -1;
}

int PathRelation(const QString& source, const QString& target, int* kind)
{
    int relation = PathsUnrelated;
    // Sameness is tested first, because PathIsInside also counts equal paths as inside.
    if (SamePath(source, target)) {
        relation = PathsSame;
    } else if (PathIsInside(target, source)) {
        relation = TargetInsideSource;
    } else if (SamePath(DirectoryPart(source), target) && source.contains(QLatin1Char('/'))) {
        relation = TargetHoldsSource;
    }
    if (kind) {
        *kind = relation;
    }
    return relation == PathsUnrelated ? 0 : -1;
}

QString NameOnDisk(const QString& name)
{
    // Round trip through the file-system encoding of QFile, so the result is the name as it reads
    // back from disk.
    return QFile::decodeName(QFile::encodeName(name));
}

bool IsSingleFileName(const QString& name)
{
    constexpr qsizetype MaxFileNameBytes = 255;
    // The length limit counts encoded bytes, not characters, so a name of multibyte characters
    // reaches it sooner.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0')) &&
           QFile::encodeName(name).size() <= MaxFileNameBytes;
}

bool SameNameOrWithExtension(const QString& a, const QString& b)
{
    if (a == b) {
        return true;
    }
    const qsizetype dot = b.lastIndexOf(QLatin1Char('.'));
    // Only the last extension of b is tried: "report" matches "report.pdf" but not
    // "report.tar.gz", which matches "report.tar".
    return dot >= 0 && b == a + QLatin1Char('.') + b.mid(dot + 1);
}

QString ExpandEnvironmentPath(const QString& path)
{
    QString result = path;
    qsizetype from = 0;
    for (;;) {
        // A % with no closing partner ends the expansion and is left in place.
        const qsizetype open = result.indexOf(QLatin1Char('%'), from);
        const qsizetype close = open < 0 ? -1 : result.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            return result;
        }
        const QString name = result.mid(open + 1, close - open - 1);
        const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
        result.replace(open, close - open + 1, value);
        // Scanning resumes after the inserted value, so a % inside a value is never read as the
        // start of a name.
        from = open + value.size(); // a value is not expanded again
    }
}
