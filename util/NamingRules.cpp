/*
 * Makes the names the program gives to new folders and copies, and swaps the documents and desktop
 * folders at the start of stored paths for tokens and back. The counted names share one search,
 * firstFree, which offers numbered candidates to a predicate that says whether a name is taken.
 * Fresh short names come from random GUIDs instead. Encoding tries the documents folder before the
 * desktop, and decoding reads the folders from the platform each time, so a stored path follows
 * them if they move.
 */
#include "util/NamingRules.h"

#include "platform/Platform.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"

#include <QUuid>

namespace {

// Upper bound of every search, both for the numbered candidates and for the GUID draws.
constexpr qint64 MaxCandidates = 999999999;
constexpr int ShortNameLength = 6;

// The first candidate (numbered 1, 2, …) that is not taken.
QString firstFree(const std::function<QString(qint64)>& candidate,
                  const std::function<bool(const QString&)>& taken)
{
    // Candidate 1 is the plain form without a counter, so the second name carries "(2)". When
    // every candidate up to the bound is taken, the result is an empty text.
    for (qint64 n = 1; n <= MaxCandidates; ++n) {
        const QString name = candidate(n);
        if (!taken(name)) {
            return name;
        }
    }
    return {};
}

std::function<bool(const QString&)> folderIn(const QString& parent)
{
    // A folder of that name in parent makes the name taken; a file of that name does not, as
    // DirectoryExists is asked.
    return [parent](const QString& name) { return DirectoryExists(parent + QLatin1Char('/') + name) == 0; };
}

QString replacePrefix(const QString& path, const QString& prefix, const QString& replacement)
{
    // Empty when the special folder is unknown, when the path lies outside it, or when the path is
    // the folder itself. Example: prefix "/h/Documents" with path "/h/Documents/a" gives the
    // replacement + "/a".
    if (prefix.isEmpty() || !PathIsInside(path, prefix) || SamePath(path, prefix)) {
        return {};
    }
    return replacement + path.mid(prefix.size());
}

} // namespace

int ShortFolderName(const QString& parent, QString* name)
{
    for (qint64 n = 0; n < MaxCandidates; ++n) {
        // Each draw is a new random GUID, so a clash in parent only costs another draw.
        const QUuid guid = QUuid::createUuid();
        // A null GUID means no random value could be had; the user is told and nothing is chosen.
        if (guid.isNull()) {
            ShowMessage(MsgA(Msg::StoreNameNotChosen), MessageStyle::error());
            return Result::Failed;
        }
        // The leading hex digits of the GUID, as they begin a container name.
        const QString candidate = QString::asprintf("%08X", guid.data1).left(ShortNameLength);
        // DirectoryExists returns nonzero when no folder is there, which makes the candidate free.
        // The search ends without a message after MaxCandidates clashes.
        if (DirectoryExists(parent + QLatin1Char('/') + candidate) != 0) {
            *name = candidate;
            return 0;
        }
    }
    return Result::Failed;
}

QString NewFolderName(const QString& parent)
{
    const QString base = QStringLiteral("新しいフォルダー");
    // Example: with "新しいフォルダー" and "新しいフォルダー (2)" already in parent, the result is "新しいフォルダー (3)".
    return firstFree([&](qint64 n) { return n == 1 ? base : base + QStringLiteral(" (%1)").arg(n); },
                     folderIn(parent));
}

QString CopyName(const QString& parent, const QString& base)
{
    return firstFree(
        [&](qint64 n) {
            return n == 1 ? base + QStringLiteral(" - コピー")
                          : base + QStringLiteral(" - コピー (%1)").arg(n);
        },
        folderIn(parent));
}

QString CopyFileName(const QString& fileName, const std::function<bool(const QString&)>& taken)
{
    // Splits at the last dot, so "a.tar.gz" keeps ".gz" behind the counter and a name starting
    // with a dot, such as ".rc", gets an empty base and the whole name as its extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot);
    return firstFree(
        [&](qint64 n) {
            return (n == 1 ? base + QStringLiteral(" - コピー")
                           : base + QStringLiteral(" - コピー (%1)").arg(n)) +
                   extension;
        },
        taken);
}

QString EncodeSpecialFolderPath(const QString& path)
{
    Platform& platform = Platform::instance();
    // Documents is tried first, so a path that lies in both special folders is encoded with the
    // documents token.
    QString encoded =
        replacePrefix(path, platform.SpecialFolderPath(SpecialFolder::Documents), DocumentsToken);
    if (encoded.isEmpty()) {
        encoded = replacePrefix(path, platform.SpecialFolderPath(SpecialFolder::Desktop), DesktopToken);
    }
    // A path that lies in neither folder is stored unchanged.
    return encoded.isEmpty() ? path : encoded;
}

QString DecodeSpecialFolderPath(const QString& path)
{
    Platform& platform = Platform::instance();
    // Only a token at the very start is replaced: "[CSIDL_PERSONAL]/a" becomes the current
    // documents folder + "/a".
    if (path.startsWith(DocumentsToken)) {
        return platform.SpecialFolderPath(SpecialFolder::Documents) + path.mid(DocumentsToken.size());
    }
    if (path.startsWith(DesktopToken)) {
        return platform.SpecialFolderPath(SpecialFolder::Desktop) + path.mid(DesktopToken.size());
    }
    return path;
}
