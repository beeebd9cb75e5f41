/*
 * Lists a folder's entries for the metadata and looks up a single one. Entries that are neither
 * regular files nor directories, or that cannot be stat'ed, and partial container files are left
 * out and, when asked, named in leftOut with a flag telling which; dot entries and a sync tool's
 * temporary files are skipped without a trace. Each kept entry carries its modification time as 14
 * digits of local time.
 */
#include "store/metadata/MetadataListing.h"

#include "engine/ContainerCrypt.h"
#include "engine/SyncConflictName.h"
#include "util/ResultCodes.h"
#include "util/TimeText.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ASCII name can be made into text directly and always encodes back to the same bytes.
bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
}

} // namespace

namespace MetadataListing {

QString CompactLocalTime(std::time_t time)
{
    // A time that cannot be made into text gives 14 zeros, keeping the field's width.
    const QString digits = LocalClockText(qint64(time), "%Y%m%d%H%M%S");
    return digits.isEmpty() ? QString(14, QLatin1Char('0')) : digits;
}

int ListEntries(const QString& folder, QList<Entry>* entries, QList<LeftOut>* leftOut)
{
    entries->clear();
    if (leftOut) {
        leftOut->clear();
    }
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return Result::Failed;
    }
    // fstatat relative to the open directory avoids building each entry's full path.
    const int fd = ::dirfd(dir);
    // Files written together share their second: each time is made into text once.
    QHash<std::time_t, QString> timeTexts;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        // Skips "." and ".." only; other names beginning with a dot are listed.
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) {
            continue;
        }
        struct stat st;
        const QByteArrayView rawName(raw);
        const bool ascii = IsAscii(rawName);
        const QString name = ascii ? QString::fromLatin1(rawName) : QFile::decodeName(raw);
        // A sync tool's file in the making is the tool's until it renames it.
        if (IsSyncToolTemporaryName(name)) {
            continue;
        }
        // Flags 0 follow links, so a link to a file or folder lists as that file or folder, and a
        // broken link goes to leftOut.
        if (::fstatat(fd, raw, &st, 0) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            if (leftOut) {
                leftOut->append({name, false});
            }
            continue;
        }
        if (S_ISREG(st.st_mode) && ContainerCrypt::IsPartialFileName(name)) {
            if (leftOut) {
                leftOut->append({name, true});
            }
            continue;
        }
        // Each distinct second is formatted once; later entries with the same second take the kept
        // text.
        auto time = timeTexts.constFind(st.st_mtime);
        if (time == timeTexts.cend()) {
            time = timeTexts.insert(st.st_mtime, CompactLocalTime(st.st_mtime));
        }
        // The fourth field is true when encoding the decoded name gives back the raw bytes, so the
        // name can reach the file again.
        entries->append({name, time.value(), S_ISDIR(st.st_mode), ascii || QFile::encodeName(name) == rawName,
                         qint64(st.st_size), qint64(st.st_mtime)});
    }
    ::closedir(dir);
    // Sorted by text, so the order does not depend on the order readdir gives.
    std::sort(entries->begin(), entries->end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    if (leftOut) {
        std::sort(leftOut->begin(), leftOut->end(),
                  [](const LeftOut& a, const LeftOut& b) { return a.name < b.name; });
    }
    return 0;
}

int StatEntry(const QString& folder, const QString& name, Entry* entry)
{
    struct stat st;
    const QByteArray raw = QFile::encodeName(name);
    // Refuses the same entries that ListEntries leaves out, and also a name that does not survive
    // encoding and decoding.
    if (IsSyncToolTemporaryName(name) ||
        ::stat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ||
        (S_ISREG(st.st_mode) && ContainerCrypt::IsPartialFileName(name)) || QFile::decodeName(raw) != name) {
        return Result::Failed;
    }
    *entry = {name,
              CompactLocalTime(st.st_mtime),
              S_ISDIR(st.st_mode),
              true,
              qint64(st.st_size),
              qint64(st.st_mtime)};
    return Result::Ok;
}

} // namespace MetadataListing
