/*
 * Recognises the names that synchronising tools give to conflict copies of containers and formats
 * the moment read from such a name, for display and for scripts. ReadSyncConflictName first rules
 * a name out with two plain substring searches. It then tries the device form and after that the
 * copy form, each an anchored pattern built once, and fills the caller's record only on success. A
 * separate check spots the names of files a tool is still writing.
 */
#include "engine/SyncConflictName.h"

#include "engine/ContainerFormat.h"

#include <QRegularExpression>

namespace {

bool readDeviceForm(const QString& fileName, SyncConflictName* conflict)
{
    // The extension is spliced in at the end, so
    // "report.sync-conflict-20261213-101010-ABC1234.<extension>" gives NAME "report", date
    // 20261213, time 101010 and device ABC1234.
    static const QRegularExpression pattern(
        QStringLiteral("^(.+)\\.sync-conflict-(\\d{8})-(\\d{6})-([A-Z0-9]{7})\\.%1$")
            .arg(ContainerFormat::Extension));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) {
        return false;
    }
    conflict->originalFileName = match.captured(1) + QLatin1Char('.') + ContainerFormat::Extension;
    conflict->date = QDate::fromString(match.captured(2), QStringLiteral("yyyyMMdd"));
    conflict->time = QTime::fromString(match.captured(3), QStringLiteral("HHmmss"));
    conflict->device = match.captured(4);
    // Matching digits are not yet a real moment: 20261332 (month 13) or 256000 (hour 25) fail
    // fromString, so such a name is refused even though the pattern matched.
    return conflict->date.isValid() && conflict->time.isValid();
}

bool readCopyForm(const QString& fileName, SyncConflictName* conflict)
{
    // The optional "AUTHOR's " prefix accepts a straight or a typographic apostrophe, and the time
    // group is optional, so "report (conflicted copy 2026-12-13).<extension>" yields a date only.
    static const QRegularExpression pattern(
        QStringLiteral(
            "^(.+) \\((?:(.+)['\u2019]s )?conflicted copy (\\d{4}-\\d{2}-\\d{2})(?: (\\d{6}))?\\)\\.%1$")
            .arg(ContainerFormat::Extension));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch()) {
        return false;
    }
    conflict->originalFileName = match.captured(1) + QLatin1Char('.') + ContainerFormat::Extension;
    conflict->author = match.captured(2);
    conflict->date = QDate::fromString(match.captured(3), QStringLiteral("yyyy-MM-dd"));
    // Without the six time digits the time stays a default QTime, which is invalid; the stamp
    // functions then show the date alone.
    if (match.hasCaptured(4)) {
        conflict->time = QTime::fromString(match.captured(4), QStringLiteral("HHmmss"));
        if (!conflict->time.isValid()) {
            return false;
        }
    }
    return conflict->date.isValid();
}

} // namespace

bool ReadSyncConflictName(const QString& fileName, SyncConflictName* conflict)
{
    // Most names are generated ones: two plain searches spare them the patterns.
    if (!fileName.contains(QLatin1String(".sync-conflict-")) &&
        !fileName.contains(QLatin1String("conflicted copy "))) {
        return false;
    }
    // Results go into a local record so that the caller's record is untouched when neither form
    // matches.
    SyncConflictName found;
    bool read = readDeviceForm(fileName, &found);
    if (!read) {
        // A device-form attempt can fill fields before its date check fails; resetting keeps them
        // out of a copy-form result.
        found = SyncConflictName();
        read = readCopyForm(fileName, &found);
    }
    if (!read) {
        return false;
    }
    if (conflict) {
        *conflict = found;
    }
    return true;
}

QString SyncConflictStamp(const SyncConflictName& conflict)
{
    const QString date = conflict.date.toString(QStringLiteral("yyyy-MM-dd"));
    return conflict.time.isValid()
               ? date + QLatin1Char(' ') + conflict.time.toString(QStringLiteral("HH.mm.ss"))
               : date;
}

QString SyncConflictIsoTime(const SyncConflictName& conflict)
{
    const QString date = conflict.date.toString(QStringLiteral("yyyy-MM-dd"));
    return conflict.time.isValid()
               ? date + QLatin1Char('T') + conflict.time.toString(QStringLiteral("HH:mm:ss"))
               : date;
}

bool IsSyncToolTemporaryName(const QString& fileName)
{
    const QString tmp = QStringLiteral(".tmp");
    const bool syncthing = (fileName.startsWith(QStringLiteral(".syncthing.")) ||
                            fileName.startsWith(QStringLiteral("~syncthing~"))) &&
                           fileName.endsWith(tmp);
    // More than five characters are required, so "~.tmp" itself is not taken, and ".part" needs at
    // least one character before it.
    const bool tilde = fileName.size() > 5 && fileName.startsWith(QLatin1Char('~')) && fileName.endsWith(tmp);
    const bool part = fileName.size() > 5 && fileName.endsWith(QStringLiteral(".part"));
    return syncthing || tilde || part;
}
