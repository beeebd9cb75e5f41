#include "platform/SwapSpace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// /proc/swaps writes spaces, tabs, newlines and backslashes of a name as octal escapes.
QString Unescaped(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool ok = false;
        const int value = field[i] == '\\' && i + 3 < field.size() ? field.mid(i + 1, 3).toInt(&ok, 8) : 0;
        if (ok) {
            out.append(char(value));
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return QFile::decodeName(out);
}

// Whether the block device of sysfs folder `block` (".../block/NAME" or ".../dev/block/M:N")
// is a crypt target or is built on one. Depth-limited: mapping layers do not nest deeper.
bool BlockIsProtected(const QString& block, int depth)
{
    constexpr int MaxDepth = 8;
    if (depth > MaxDepth || !QFileInfo(block).exists()) {
        return false;
    }
    const QString name = QFileInfo(QFileInfo(block).canonicalFilePath()).fileName();
    if (name.startsWith(QStringLiteral("zram"))) {
        return true;
    }
    QFile uuid(block + QStringLiteral("/dm/uuid"));
    if (uuid.open(QIODevice::ReadOnly) && uuid.readAll().startsWith("CRYPT-")) {
        return true;
    }
    // A partition's device is its parent's folder; a mapped device lists what it is made of.
    const QStringList slaves =
        QDir(block + QStringLiteral("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (slaves.isEmpty()) {
        return false;
    }
    for (const QString& slave : slaves) {
        if (!BlockIsProtected(block + QStringLiteral("/slaves/") + slave, depth + 1)) {
            return false;
        }
    }
    return true;
}

} // namespace

QStringList ActiveSwapAreas(const QByteArray& procSwaps)
{
    QStringList areas;
    const QList<QByteArray> lines = procSwaps.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype end = line.indexOf(' ') >= 0 ? line.indexOf(' ') : line.indexOf('\t');
        areas.append(Unescaped(end < 0 ? line : line.left(end)));
    }
    return areas;
}

bool IsProtectedSwapArea(const QString& area, const QString& sysRoot)
{
    const QString real =
        QFileInfo(area).canonicalFilePath().isEmpty() ? area : QFileInfo(area).canonicalFilePath();
    if (QFileInfo(real).fileName().startsWith(QStringLiteral("zram"))) {
        return true;
    }
    struct stat st;
    if (::stat(QFile::encodeName(real).constData(), &st) != 0) {
        return false;
    }
    // A device stands for itself; a swap file for the device its file system is on.
    const dev_t device = S_ISBLK(st.st_mode) ? st.st_rdev : st.st_dev;
    return BlockIsProtected(
        sysRoot + QStringLiteral("/dev/block/%1:%2").arg(major(device)).arg(minor(device)), 0);
}

QStringList UnprotectedSwapAreas()
{
    QFile swaps(QStringLiteral("/proc/swaps"));
    if (!swaps.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList unprotected;
    for (const QString& area : ActiveSwapAreas(swaps.readAll())) {
        if (!IsProtectedSwapArea(area)) {
            unprotected.append(area);
        }
    }
    return unprotected;
}
