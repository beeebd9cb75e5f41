/*
 * Reads data files made of fixed-size encrypted records, and sets damaged ones aside under a
 * timestamped name. ReadRecordFile reports most damage as text in problem while returning Ok, and
 * keeps whatever records still pass the caller's plausibility test. It returns -1 only when a
 * missing file cannot be created. NotARegularFile shares kindProblem with it. SetDamagedFileAside
 * renames a file to the name DamagedFileName builds, with a counter appended while that name is
 * taken.
 */
#include "store/datafiles/DamagedDataFile.h"

#include "engine/CryptEngine.h"
#include "util/DescriptorIo.h"
#include "util/ErrorText.h"
#include "util/FileChanges.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString kindProblem(mode_t mode)
{
    // A symbolic link is recognised here only because callers pass lstat results.
    if (S_ISLNK(mode)) {
        return Tr("a symbolic link stands where the file should be",
                  "ファイルの代わりにシンボリックリンクが置かれています");
    }
    if (S_ISDIR(mode)) {
        return Tr("a folder stands where the file should be", "ファイルの代わりにフォルダーが置かれています");
    }
    return Tr("it is not a regular file", "通常のファイルではありません");
}

} // namespace

int ReadRecordFile(CryptEngine& engine, const QString& path, qsizetype recordSize, int maxRecords,
                   Msg createFailed, const std::function<bool(const QByteArray& record)>& plausible,
                   QByteArray* plain, QString* problem)
{
    plain->clear();
    problem->clear();
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // lstat does not follow links, so a link in the file's place is reported rather than read
    // through.
    if (::lstat(native.constData(), &st) != 0) {
        const int error = errno;
        // Any error other than a missing file is reported as damage, not as a failure.
        if (error != ENOENT) {
            *problem = Tr("it cannot be examined (%1)", "調べられません（%1）").arg(ErrnoText(error));
            return Result::Ok;
        }
        QString cause;
        // A missing file is created empty and read as holding no records and no problem.
        if (CreateEmptyFile(path, &cause) != 0) {
            ShowMessage(MsgA(createFailed) + cause + QLatin1Char('\n') + shown(path), MessageStyle::error());
            return Result::Failed;
        }
        return Result::Ok;
    }
    if (!S_ISREG(st.st_mode)) {
        *problem = kindProblem(st.st_mode);
        return Result::Ok;
    }
    // O_NOFOLLOW and the fstat on the open descriptor re-check the type, in case the path changed
    // after the lstat.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // An open descriptor that fails fstat or is not a regular file is reported as EINVAL.
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0) {
            ::close(fd);
        }
        *problem = Tr("it cannot be read (%1)", "読み取れません（%1）").arg(ErrnoText(error));
        return Result::Ok;
    }
    const qint64 size = st.st_size;
    // For example, with recordSize 64 and maxRecords 100 the limit is 6400. A 6500-byte file is
    // reported as too large, and its first 6400 bytes are still read.
    const qint64 limit = qint64(recordSize) * maxRecords;
    qint64 wanted = size;
    if (size > limit) {
        *problem = Tr("it is too large (%1 bytes; an intact file has at most %2 bytes)",
                      "大きすぎます（%1 バイト。正しいファイルは %2 バイト以下です）")
                       .arg(size)
                       .arg(limit);
        wanted = limit;
    } else if (size % recordSize != 0) {
        *problem = Tr("its length is wrong (%1 bytes; it should be a multiple of %2 bytes)",
                      "長さが正しくありません（%1 バイト。%2 バイトの倍数のはずです）")
                       .arg(size)
                       .arg(recordSize);
        // Only whole records are kept: with recordSize 64, a 130-byte file reads 128 bytes and
        // drops the trailing 2.
        wanted = size - size % recordSize;
    }
    QByteArray bytes(wanted, Qt::Uninitialized);
    const qint64 done = wanted > 0 ? ReadUpTo(fd, bytes.data(), wanted) : 0;
    // errno is saved before close, which may change it.
    const int readError = errno;
    ::close(fd);
    // A negative result reports the saved error; a short but successful read reports EIO.
    if (done != wanted) {
        SecureWipe(bytes);
        *problem =
            Tr("it cannot be read (%1)", "読み取れません（%1）").arg(ErrnoText(done < 0 ? readError : EIO));
        return Result::Ok;
    }
    // An empty file skips deciphering. A failed decipher keeps any size problem already noted
    // rather than replacing it.
    if (!bytes.isEmpty() && engine.DecipherWithIntrinsicKey(bytes.data(), bytes.size()) != 0) {
        SecureWipe(bytes);
        if (problem->isEmpty()) {
            *problem = Tr("it cannot be decrypted", "復号できません");
        }
        return Result::Ok;
    }
    int refused = 0;
    // wanted is a multiple of recordSize by construction, so every slice is one full record.
    for (qsizetype at = 0; at + recordSize <= bytes.size(); at += recordSize) {
        const QByteArray record = bytes.mid(at, recordSize);
        if (plausible(record)) {
            plain->append(record);
        } else {
            ++refused;
        }
    }
    // The buffer is wiped after the plausible records have been copied out.
    SecureWipe(bytes);
    // The count of refused records is reported only when no earlier problem was found.
    if (problem->isEmpty() && refused > 0) {
        *problem = Tr("%1 records cannot be read", "%1 件の記録が読み取れません").arg(refused);
    }
    return Result::Ok;
}

QString NotARegularFile(const QString& path)
{
    struct stat st;
    // A path that cannot be examined, or that is a regular file, gives an empty text.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode)) {
        return QString();
    }
    return kindProblem(st.st_mode);
}

QString DamagedFileName(const QString& path)
{
    // The timestamp has second resolution, so two set-asides within one second would share a name
    // without the counter.
    return path + QStringLiteral(".damaged-") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

int SetDamagedFileAside(const QString& path, const QString& problem, const QString& outcome)
{
    QString aside = DamagedFileName(path);
    // QFileInfo::exists follows links and misses a dangling one, hence the extra isSymLink test;
    // the counter starts at 2.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) {
        aside = DamagedFileName(path) + QStringLiteral("-%1").arg(n);
    }
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(aside);
    // renameat2 with RENAME_NOREPLACE is not in every libc of the supported systems; the name
    // was just found free, and the data folder is the user's own.
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        // The original file is left where it was and untouched, and -1 tells the caller so.
        ShowMessage(Tr("The following data file is damaged (%1).\n%2\n\n"
                       "Kurabox tried to keep it under another name but could not (%3). Nothing was "
                       "written to the file. Move the file somewhere else, then start Kurabox again.",
                       "次のデータファイルは壊れています（%1）。\n%2\n\n"
                       "このファイルを別の名前で残そうとしましたが、できませんでした（%3）。"
                       "ファイルには何も書き込んでいません。"
                       "このファイルを別の場所へ移してから、もう一度起動してください。")
                        .arg(problem, shown(path), ErrnoText(error)),
                    MessageStyle::error());
        return Result::Failed;
    }
    struct stat st;
    // The kept copy is limited to the owner's read and write, and only when it is a regular file.
    if (::lstat(to.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::chmod(to.constData(), 0600);
    }
    // The caller's outcome text closes the message.
    ShowMessage(Tr("The following data file was damaged (%1).\n%2\n\n"
                   "The damaged file has been kept under this name:\n%3\n\n%4",
                   "次のデータファイルは壊れていました（%1）。\n%2\n\n"
                   "壊れたファイルは次の名前で残しました。\n%3\n\n%4")
                    .arg(problem, shown(path), shown(aside), outcome),
                MessageStyle::warning());
    return Result::Ok;
}
