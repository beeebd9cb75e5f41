/*
 * Turns error numbers and the program's FileErrorCause values into message text. causeText and
 * errnoText map values to fixed strings, and Tr gives the English or Japanese form in the language
 * in use. FileErrorCauseFromErrno folds errno values into causes, so a failed file call can be
 * shown through FileExceptionText. SystemErrorText asks the C library instead, through whichever
 * strerror_r form the library declares; the return type of that form selects the matching
 * strerrorResult overload.
 */
#include "util/ErrorText.h"

#include "util/LanguageText.h"

#include <cerrno>
#include <cstring>

namespace {

QString unknownCause()
{
    return Tr("Unknown error", "エラー内容不明");
}

// Cap on the system's text, counted by QString::left in UTF-16 units.
constexpr qsizetype kMaxSystemTextLength = 999;

QString causeText(FileErrorCause cause)
{
    switch (cause) {
    case FileErrorCause::None:
        return Tr("No error", "エラーなし");
    case FileErrorCause::Generic:
        return Tr("Unspecified error", "未定義エラー");
    case FileErrorCause::FileNotFound:
        return Tr("File not found", "ファイル未定義");
    case FileErrorCause::BadPath:
        return Tr("Invalid path", "不正パス");
    case FileErrorCause::TooManyOpenFiles:
        return Tr("Too many open files", "オープン ファイル数超過");
    case FileErrorCause::AccessDenied:
        return Tr("Access denied", "ファイル アクセス禁止");
    case FileErrorCause::InvalidFile:
        return Tr("Invalid file handle", "不正ファイル ハンドル使用");
    case FileErrorCause::RemoveCurrentDir:
        return Tr("The current directory cannot be removed", "作業中のカレント ディレクトリの削除不可");
    case FileErrorCause::DirectoryFull:
        return Tr("Directory full", "ディレクトリ フル");
    case FileErrorCause::BadSeek:
        return Tr("Could not set the file position", "ファイル ポインタ設定エラー");
    case FileErrorCause::HardIO:
        return Tr("Hardware error", "ハードウェア エラー");
    case FileErrorCause::SharingViolation:
        return Tr("Sharing violation", "SHARE.EXE 未ロードまたは共有領域ロック済み");
    case FileErrorCause::LockViolation:
        return Tr("Lock request on a locked region", "ロック済み領域のロック要求");
    case FileErrorCause::DiskFull:
        return Tr("Disk full", "ディスク フル");
    case FileErrorCause::EndOfFile:
        return Tr("End of file reached", "ファイルの終わりに到達");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; every
    // named cause returns inside the switch.
    return unknownCause();
}

// The fixed English text of the common errno constants, or null for any other value.
const char16_t* errnoText(int error)
{
    // Only the listed constants get text; any other number, even one the system defines, yields
    // null, and ErrnoText then falls back to the unknown-cause text.
    switch (error) {
    case EPERM:
        return u"Operation not permitted";
    case ENOENT:
        return u"No such file or directory";
    case ESRCH:
        return u"No such process";
    case EINTR:
        return u"Interrupted function";
    case EIO:
        return u"I/O error";
    case ENXIO:
        return u"No such device or address";
    case E2BIG:
        return u"Argument list too long";
    case ENOEXEC:
        return u"Exec format error";
    case EBADF:
        return u"Bad file number";
    case ECHILD:
        return u"No spawned processes";
    case EAGAIN:
        return u"No more processes or not enough memory or maximum nesting level reached";
    case ENOMEM:
        return u"Not enough memory";
    case EACCES:
        return u"Permission denied";
    case EFAULT:
        return u"Bad address";
    case EBUSY:
        return u"Device or resource busy";
    case EEXIST:
        return u"File exists";
    case EXDEV:
        return u"Cross-device link";
    case ENODEV:
        return u"No such device";
    case ENOTDIR:
        return u"Not a directory";
    case EISDIR:
        return u"Is a directory";
    case EINVAL:
        return u"Invalid argument";
    case ENFILE:
        return u"Too many files open in system";
    case EMFILE:
        return u"Too many open files";
    case ENOTTY:
        return u"Inappropriate I/O control operation";
    case EFBIG:
        return u"File too large";
    case ENOSPC:
        return u"No space left on device";
    case ESPIPE:
        return u"Invalid seek";
    case EROFS:
        return u"Read-only file system";
    case EMLINK:
        return u"Too many links";
    case EPIPE:
        return u"Broken pipe";
    case EDOM:
        return u"Math argument";
    case ERANGE:
        return u"Result too large";
    case EDEADLK:
        return u"Resource deadlock would occur";
    case ENAMETOOLONG:
        return u"Filename too long";
    case ENOLCK:
        return u"No locks available";
    case ENOSYS:
        return u"Function not supported";
    case ENOTEMPTY:
        return u"Directory not empty";
    case EILSEQ:
        return u"Illegal byte sequence";
    default:
        return nullptr;
    }
}

// strerror_r comes in two forms: the GNU one returns the text, the POSIX one fills the buffer
// and returns 0 on success.
[[maybe_unused]] const char* strerrorResult(const char* result, const char*)
{
    // GNU form: the returned pointer need not be the buffer, so it is used as it stands.
    return result;
}

[[maybe_unused]] const char* strerrorResult(int result, const char* buffer)
{
    // POSIX form: 0 means the buffer holds the text; any other return is a failure, signalled here
    // by null.
    return result == 0 ? buffer : nullptr;
}

} // namespace

FileErrorCause FileErrorCauseFromErrno(int error)
{
    // Several errno values share one cause; EACCES and EPERM both give AccessDenied, for example,
    // while an unlisted value such as EEXIST falls to Generic.
    switch (error) {
    case ENOENT:
        return FileErrorCause::FileNotFound;
    case EACCES:
    case EPERM:
        return FileErrorCause::AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return FileErrorCause::DiskFull;
    case EMFILE:
    case ENFILE:
        return FileErrorCause::TooManyOpenFiles;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return FileErrorCause::BadPath;
    case EIO:
        return FileErrorCause::HardIO;
    case ESPIPE:
        return FileErrorCause::BadSeek;
    case EBUSY:
    case ETXTBSY:
        return FileErrorCause::SharingViolation;
    case EDEADLK:
    case ENOLCK:
        return FileErrorCause::LockViolation;
    default:
        return FileErrorCause::Generic;
    }
}

QString FileExceptionText(FileErrorCause cause)
{
    // The prefix and the cause are translated separately, so both follow the language in use.
    return Tr("Error detail: ", "エラー詳細：") + causeText(cause);
}

QString ErrnoText(int error)
{
    const char16_t* text = errnoText(error);
    // Built from translated pieces, so the Japanese form puts full-width brackets and a colon
    // around the number.
    return Tr("Error detail (errno ", "エラー詳細（ErrNo=") + QString::number(error) + Tr("): ", "）：") +
           (text ? QString::fromUtf16(text) : unknownCause());
}

QString SystemErrorText(int code)
{
    // glibc describes every number, unknown ones as "Unknown error N"; a number without a
    // symbolic name is one the system has no description for.
    if (strerrorname_np(code) == nullptr) {
        // The empty result lets callers tell that the system has no description for this number.
        return {};
    }
    // Zero-filled buffer for the POSIX form, whose whole size is passed to strerror_r.
    char buffer[1024] = {};
    // Only one strerror_r is declared, so only one strerrorResult overload is ever called, hence
    // [[maybe_unused]] on both.
    const char* text = strerrorResult(strerror_r(code, buffer, sizeof buffer), buffer);
    if (text == nullptr) {
        return {};
    }
    // The C library writes in the locale's encoding, hence fromLocal8Bit; the result is then cut
    // to 999 units.
    return QString::fromLocal8Bit(text).left(kMaxSystemTextLength);
}
