/*
 * Builds the two-line text, size then modification time, that is shown beside an entry in the
 * overwrite questions. For a container it reads the stored original size and time through
 * ContainerCrypt with the given slot; for a plain file it asks the file system. Any value that
 * cannot be read shows as 不明.
 */
#include "dialogs/confirmation/EntryDescription.h"

#include "engine/ContainerCrypt.h"
#include "util/FileQueries.h"
#include "util/SizeText.h"
#include "util/TimeText.h"
#include "views/common/WindowText.h"
#include "views/common/WindowTime.h"

#include <QDateTime>

namespace {

// The stored modification time as "2024年01月31日 09:05:07", a space before the hour.
QString containerTimeText(qint64 secondsSince1970)
{
    const QString text = LocalTimeText(QDateTime::fromSecsSinceEpoch(secondsSince1970));
    const qsizetype day = text.indexOf(QStringLiteral("日"));
    // A text with no 日 is returned unchanged; otherwise the space goes right after the first 日.
    return day < 0 ? text : text.left(day + 1) + QLatin1Char(' ') + text.mid(day + 1);
}

} // namespace

QString EntryDescription(const QString& path, bool isContainer, const QString& slot)
{
    QString size = WindowText("不明");
    QString time = size;
    if (isContainer) {
        ContainerInfo info;
        // The stored values are used only when the read returns 0 and reports a matching key;
        // otherwise both stay 不明.
        if (ContainerCrypt::instance().ReadContainerInfo(path, &info, slot, false) == 0 && info.keyMatched) {
            size = SizeText(info.plainSize);
            time = WindowTimeText(containerTimeText(info.modificationTime));
        }
        return WindowText("元のサイズ：　") + size + WindowText("\n更新日時：　") + time;
    }
    qint64 length = 0;
    if (FileSize(path, &length) == 0) {
        size = SizeText(length);
    }
    QString lastWrite;
    if (FileTimeText(path, FileTimeKind::LastWrite, &lastWrite) == 0) {
        time = WindowTimeText(lastWrite);
    }
    return WindowText("サイズ：　") + size + WindowText("\n更新日時：　") + time;
}
