/*
 * Reads one password line from standard input. On a terminal the prompt goes to stderr and echo is
 * off while the line is typed; otherwise the first line is read as it stands, with no prompt.
 * readLine reads into a fixed buffer, drops a trailing carriage return and wipes the buffer.
 * reportLineResult turns each outcome other than Read into an error message and Result::Failed.
 * ReadNewPassword asks twice on a terminal and wipes both copies when the second read fails or the
 * two differ.
 */
#include "cli/PasswordInput.h"

#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/InterruptGuard.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// A line of exactly 1024 bytes fits; a 1025th byte before the newline gives TooLong. A 1024-byte
// line ended by "\r\n" is also TooLong, because the '\r' is counted before it is dropped.
constexpr std::size_t MaxLineBytes = 1024;

enum class LineResult
{
    Read,
    EndOfInput,
    TooLong,
    Failed,
};

// One line from standard input, a byte at a time so nothing after it is consumed.
LineResult readLine(QString* line)
{
    std::array<char, MaxLineBytes> buffer{};
    std::size_t length = 0;
    bool sawAnything = false;
    bool tooLong = false;
    bool failed = false;
    for (;;) {
        char byte = 0;
        const ssize_t count = read(STDIN_FILENO, &byte, 1);
        // A signal during the wait retries the read instead of failing the line.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            failed = true;
            break;
        }
        // Count 0 is end of input. A last line with no newline still counts as read, and "\n"
        // alone gives Read with an empty string. Only end of input before any byte gives
        // EndOfInput.
        if (count == 0 || byte == '\n') {
            sawAnything = sawAnything || count > 0;
            break;
        }
        sawAnything = true;
        if (length == buffer.size()) {
            tooLong = true; // stop here: the line may never end
            break;
        }
        buffer[length++] = byte;
    }
    if (length > 0 && buffer[length - 1] == '\r') {
        --length;
    }
    LineResult result = LineResult::Read;
    // Failure wins over end of input, and end of input over length. *line is written only on Read
    // and is left untouched otherwise.
    if (failed) {
        result = LineResult::Failed;
    } else if (!sawAnything) {
        result = LineResult::EndOfInput;
    } else if (tooLong) {
        result = LineResult::TooLong;
    } else {
        *line = QString::fromUtf8(buffer.data(), static_cast<qsizetype>(length));
    }
    // The whole buffer is wiped on every outcome, not just the bytes of the line.
    SecureWipe(buffer.data(), buffer.size());
    return result;
}

void writePrompt(const QString& prompt)
{
    // The prompt goes to stderr, so stdout carries only the command's own output.
    const QByteArray bytes = prompt.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// A line typed on the terminal with echo off; the terminal is put back on every path.
LineResult readHiddenLine(const QString& prompt, QString* line)
{
    writePrompt(prompt);
    termios saved{};
    // tcgetattr fails when stdin is not a terminal. The line is then read with the terminal
    // settings left as they are.
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still echoes the newline, so the cursor moves to the next line when Enter is
        // pressed.
        hidden.c_lflag |= ECHONL;
        // The saved settings are handed to InterruptGuard before echo goes off and withdrawn only
        // after they are put back. TCSAFLUSH also discards input typed before the change.
        InterruptGuard::SetTerminalToRestore(&saved);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    const LineResult result = readLine(line);
    if (canHide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        InterruptGuard::SetTerminalToRestore(nullptr);
    }
    // The same holds for TooLong and Failed: no newline was echoed, so one is written to keep the
    // next message on its own line.
    if (result != LineResult::Read) {
        writePrompt(QStringLiteral("\n")); // end of input typed: the terminal echoed no line break
    }
    return result;
}

bool stdinIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

int reportLineResult(LineResult result)
{
    // Only Read returns 0; every other case reports an error and falls through to Result::Failed.
    switch (result) {
    case LineResult::Read:
        return 0;
    case LineResult::EndOfInput:
        ReportError(
            Tr("no password given: standard input is empty", "パスワードがありません: 標準入力が空です"));
        break;
    case LineResult::TooLong:
        ReportError(
            Tr("the password line is longer than %1 bytes", "パスワードの行が %1 バイトを超えています")
                .arg(MaxLineBytes));
        break;
    case LineResult::Failed:
        ReportError(Tr("the password could not be read from standard input",
                       "標準入力からパスワードを読めませんでした"));
        break;
    }
    return Result::Failed;
}

} // namespace

int ReadPassword(const QString& prompt, QString* password)
{
    const LineResult result = stdinIsTerminal() ? readHiddenLine(prompt, password) : readLine(password);
    return reportLineResult(result);
}

int ReadNewPassword(const QString& prompt, QString* password)
{
    // From a pipe there is no confirmation: the single line is taken as the new password.
    if (!stdinIsTerminal()) {
        return reportLineResult(readLine(password));
    }
    if (reportLineResult(readHiddenLine(prompt, password)) != 0) {
        return Result::Failed;
    }
    QString again;
    if (reportLineResult(readHiddenLine(Tr("Type it again: ", "もう一度入力してください: "), &again)) != 0) {
        SecureWipe(*password);
        return Result::Failed;
    }
    // The comparison is made before `again` is wiped. On success only *password survives, for the
    // caller to wipe.
    const bool same = again == *password;
    SecureWipe(again);
    if (!same) {
        SecureWipe(*password);
        ReportWarning(MsgA(Msg::PasswordsDiffer));
        return Result::Failed;
    }
    return 0;
}
