/*
 * Defines the commands that act on one encrypted file and pairs each syntax with its run function.
 * Each run function turns its operands into absolute paths and checks inputs and outputs. Where a
 * command needs it, the password is turned into a key slot by the session, and the write is handed
 * to session.RunWriting with a progress label; ExitStatusOf maps the result to the exit status. A
 * bad --format gives ExitUsage, and every other refusal gives ExitFailure.
 */
#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/CommandKeys.h"
#include "cli/ExitStatus.h"
#include "cli/FolderOptions.h"
#include "cli/PasswordInput.h"
#include "cli/SharedTexts.h"
#include "engine/ContainerFormat.h"
#include "engine/StrongFormat.h"
#include "util/PasswordRules.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFileInfo>

namespace {

// These names serve both for the syntax tables below and for the lookups in the run functions, so
// a name changed here changes both.
const QString ForceOption = QStringLiteral("force");
const QString HintOption = QStringLiteral("hint");
const QString KeyOption = QStringLiteral("key");
const QString FormatOption = QStringLiteral("format");

// --format: 1 (the compatible format, the default) or 2 (the strong one); 0 after a refusal.
int formatOf(const ParsedCommand& command)
{
    // Only an absent value and these four spellings are accepted; "01" or " 2" is refused. The
    // refusal is reported here, and the caller only maps the 0 to ExitUsage.
    const QString value = command.value(FormatOption);
    if (value.isEmpty() || value == QLatin1String("1") || value == QLatin1String("001")) {
        return 1;
    }
    if (value == QLatin1String("2") || value == QLatin1String("002")) {
        return 2;
    }
    ReportError(Tr("--format takes 1 or 2", "--format には 1 か 2 を指定します"));
    return 0;
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// An existing file at the container path is replaced only when it is an encrypted file
// (under any key); anything else needs --force.
int refuseReplacingOtherFile(CliSession& session, const QString& container, const QString& slot)
{
    // With no file at the path there is nothing to protect.
    if (!QFileInfo::exists(container)) {
        return 0;
    }
    ContainerInfo info;
    int status = ContainerReadable;
    QString text;
    // The status is read with the slot of the new password, so an encrypted file under another key
    // comes back as something other than NotAContainer and may be replaced. Only NotAContainer is
    // refused.
    if (session.crypt().GetContainerStatus(container, slot, &info, true, &status, &text) != 0) {
        return Result::Failed;
    }
    if (status == NotAContainer) {
        ReportError(
            Tr("%1: the file exists and is not an encrypted file; give --force to replace it",
               "%1: 暗号ファイルではないファイルがあります。置き換えるには --force を指定してください")
                .arg(container));
        return Result::Failed;
    }
    return 0;
}

int runEncrypt(const ParsedCommand& command, CliSession& session)
{
    // The parser has already ensured at least two operands, so both indexes exist.
    const QString source = AbsolutePath(command.operands.at(0));
    const QString container = AbsolutePath(command.operands.at(1));
    const QString hint = command.value(HintOption);
    // --format is checked before any file or password, so a bad value exits as a usage error
    // without prompting.
    const int format = formatOf(command);
    if (format == 0) {
        return ExitUsage;
    }
    if (PasswordRules::CheckHintLength(hint) != 0 || RequireInputFile(source) != 0 ||
        RequireFolderWhenMarked(command.operands.at(1)) != 0) {
        return ExitFailure;
    }
    // Only a folder is refused here; what replaces an existing file is decided once the key is known.
    if (RequireFreeOutput(container, true) != 0) {
        return ExitFailure;
    }
    // This check comes before the password prompt, so a doomed run never asks for one.
    if (SameFile(source, container)) {
        ReportError(Tr("%1: the file cannot be encrypted onto itself",
                       "%1: ファイルをそれ自身の上に暗号化することはできません")
                        .arg(source));
        return ExitFailure;
    }
    QString password;
    if (ReadNewPassword(Tr("New password: ", "新しいパスワード: "), &password) != 0) {
        return ExitFailure;
    }
    // On refusal the password is wiped here. After it is given to TakePassword, this function does
    // not wipe it.
    if (PasswordRules::CheckNewPassword(password) != 0 ||
        PasswordRules::CheckHintDiffers(hint, password) != 0) {
        SecureWipe(password);
        return ExitFailure;
    }
    const QString slot = session.TakePassword(password, hint);
    if (slot.isEmpty()) {
        return ExitFailure;
    }
    // The strong parameters are set on the engine for this slot before any writing, so
    // EncryptIntoFolder writes format 2 under them.
    if (format == 2) {
        CryptEngine::instance().SetStrongWriting(slot, StrongKey::NewParams());
    }
    // The check needs the slot of the new password, so it can run only after the password has been
    // read. --force skips it entirely.
    if (!command.hasFlag(ForceOption) && refuseReplacingOtherFile(session, container, slot) != 0) {
        return ExitFailure;
    }
    // Only encrypt passes a fourth label, for the check step after writing.
    return ExitStatusOf(session.RunWriting(
        EncryptingLabel(fileNameOf(source)), container,
        [&] { return session.crypt().EncryptIntoFolder(source, container, slot); },
        CheckingLabel(fileNameOf(container))));
}

int runDecrypt(const ParsedCommand& command, CliSession& session)
{
    // The check of the target below is only for an early message; the output itself never
    // replaces a file that appears meanwhile unless asked to.
    session.crypt().setReplaceTargets(command.hasFlag(ForceOption));
    const QString container = AbsolutePath(command.operands.at(0));
    QString target = AbsolutePath(command.operands.at(1));
    if (RequireInputFile(container) != 0 || RequireFolderWhenMarked(command.operands.at(1)) != 0) {
        return ExitFailure;
    }
    QString slot;
    // The key is read before the target is resolved, because a folder target needs the original
    // name, which only the key reveals.
    if (ReadKey(session, PasswordPrompt(), &slot) != 0) {
        return ExitFailure;
    }
    // For a folder target, the container is opened under the key, and the path to write becomes
    // one inside that folder built from the original name.
    const bool intoFolder = QFileInfo(target).isDir();
    if (intoFolder) {
        ContainerInfo info;
        if (RequireReadableContainer(session, container, slot, &info) != 0 ||
            OutputPathInFolder(target, info.plainName, &target) != 0) {
            return ExitFailure;
        }
    }
    // Comparing after the target is resolved also catches decrypting into the container's own
    // folder under a name equal to the container's.
    if (SameFile(container, target)) {
        ReportError(DecryptOntoItselfText(container));
        return ExitFailure;
    }
    if (RequireFreeOutput(target, command.hasFlag(ForceOption)) != 0) {
        return ExitFailure;
    }
    const int result = session.RunWriting(DecryptingLabel(fileNameOf(container)), target, [&] {
        return session.crypt().DecryptToFile(container, target, slot);
    });
    // The path is printed only when it was built from a folder; otherwise the user already gave
    // it.
    if (result == 0 && intoFolder) {
        PrintLine(target);
    }
    return ExitStatusOf(result);
}

// The status field of `kbx info`: data for scripts, English in every locale.
QString statusWord(int status, const ContainerInfo& info, bool withKey)
{
    // Damage overrides every status.
    if (info.damaged) {
        return QStringLiteral("damaged");
    }
    switch (status) {
    case ContainerReadable:
        // Without the password, a readable file and one under another key both show as "encrypted
        // file", since the intrinsic slot cannot tell them apart.
        return withKey ? QStringLiteral("readable") : QStringLiteral("encrypted file");
    case NotAContainer:
        return QStringLiteral("not an encrypted file");
    case NewerFormat:
        return QStringLiteral("newer format");
    case OtherKey:
        return withKey ? QStringLiteral("other password") : QStringLiteral("encrypted file");
    }
    // A status not named above is printed as its number.
    return QString::number(status);
}

// What the header shows to anyone: the program's own key opens it, no password is needed.
int showOpenHeader(CliSession& session, const QString& container)
{
    ContainerInfo info;
    int status = ContainerReadable;
    QString text;
    // The intrinsic slot reads only what the header shows without a password.
    if (session.crypt().GetContainerStatus(container, CryptEngine::IntrinsicSlotName, &info, true, &status,
                                           &text) != 0) {
        return ExitFailure;
    }
    // The status line is printed even when the command then fails, so a script still sees it.
    PrintField(QStringLiteral("status"), statusWord(status, info, false));
    if (status == NotAContainer || status == NewerFormat) {
        ReportError(text);
        return ExitFailure;
    }
    ContainerFormat::Header header;
    // The format field comes from the raw header image returned in info.
    ContainerFormat::ParseHeaderImage(info.header, &header);
    PrintField(QStringLiteral("format"), header.version);
    PrintField(QStringLiteral("hint"), ShownHint(info.hint));
    PrintField(QStringLiteral("size"), QString::number(info.plainSize));
    PrintField(QStringLiteral("name-block"), QString::number(info.nameBlockLength));
    PrintField(QStringLiteral("fill"), QString::number(info.fillCount));
    StrongFormat::Header strong;
    // The kdf line appears only when the header parses as the strong format. memLimit >> 10 turns
    // bytes into KiB: 67108864 gives 65536KiB.
    if (StrongFormat::ParseHeaderImage(info.header, &strong)) {
        PrintField(QStringLiteral("kdf"), QStringLiteral("argon2id memory=%1KiB passes=%2")
                                              .arg(strong.params.memLimit >> 10)
                                              .arg(strong.params.opsLimit));
    }
    return ExitSuccess;
}

// What the password opens besides: the original name and both times.
int showKeyedHeader(CliSession& session, const QString& container)
{
    QString slot;
    if (ReadKey(session, PasswordPrompt(), &slot) != 0) {
        return ExitFailure;
    }
    ContainerInfo info;
    int status = ContainerReadable;
    QString text;
    if (session.crypt().GetContainerStatus(container, slot, &info, true, &status, &text) != 0) {
        return ExitFailure;
    }
    PrintField(QStringLiteral("status"), statusWord(status, info, true));
    // Only a readable file shows its name, size and times.
    if (status == ContainerReadable) {
        PrintField(QStringLiteral("name"), info.plainName);
        PrintField(QStringLiteral("size"), QString::number(info.plainSize));
        PrintField(QStringLiteral("encrypted"), info.encryptedAt);
        PrintField(QStringLiteral("modified"), info.modifiedAt);
        PrintField(QStringLiteral("hint"), ShownHint(info.hint));
        return ExitSuccess;
    }
    // Under another password only the hint is printed. That case is reported as a warning and any
    // other status as an error, but both exit with failure.
    if (status == OtherKey) {
        PrintField(QStringLiteral("hint"), ShownHint(info.hint));
    }
    ShowMessage(text, status == OtherKey ? MessageStyle::warning() : MessageStyle::error());
    return ExitFailure;
}

int runInfo(const ParsedCommand& command, CliSession& session)
{
    const QString container = AbsolutePath(command.operands.at(0));
    if (RequireInputFile(container) != 0) {
        return ExitFailure;
    }
    return command.hasFlag(KeyOption) ? showKeyedHeader(session, container)
                                      : showOpenHeader(session, container);
}

int runSetHint(const ParsedCommand& command, CliSession& session)
{
    const QString container = AbsolutePath(command.operands.at(0));
    // The hint operand is used as typed and may be empty.
    const QString hint = command.operands.at(1);
    if (RequireInputFile(container) != 0 || PasswordRules::CheckHintLength(hint) != 0) {
        return ExitFailure;
    }
    // A file of the new format seals its hint: the password seals it again.
    ContainerInfo info;
    QString slot;
    // The format is read without a password. For format 1 the slot stays empty and goes to
    // UpdateContainerHint that way.
    if (session.crypt().ReadContainerInfo(container, &info, CryptEngine::IntrinsicSlotName, true) != 0) {
        return ExitFailure;
    }
    // Only format 2 asks for the password.
    if (info.formatVersion == 2 && ReadKey(session, PasswordPrompt(), &slot) != 0) {
        return ExitFailure;
    }
    return ExitStatusOf(session.RunWriting(
        Tr("changing the hint of %1", "%1 のヒントを変更中").arg(fileNameOf(container)), container,
        [&] { return session.crypt().UpdateContainerHint(container, hint, slot); }));
}

int runRename(const ParsedCommand& command, CliSession& session)
{
    const QString source = AbsolutePath(command.operands.at(0));
    const QString target = AbsolutePath(command.operands.at(1));
    const QString newName = command.operands.at(2);
    // NEWNAME is checked before any file is touched, so a bad name fails without prompting.
    if (!IsSingleFileName(newName)) {
        ReportError(Tr("'%1' is not a file name", "'%1' はファイル名ではありません").arg(newName));
        return ExitFailure;
    }
    if (RequireInputFile(source) != 0) {
        return ExitFailure;
    }
    // Renaming in place is safe: the engine writes the copy beside the target and puts it in
    // place only when it is complete.
    if (!SameFile(source, target) && RequireFreeOutput(target, command.hasFlag(ForceOption)) != 0) {
        return ExitFailure;
    }
    QString slot;
    if (ReadKey(session, PasswordPrompt(), &slot) != 0) {
        return ExitFailure;
    }
    // The check above is only for an early message; the copy never replaces a file that
    // appears meanwhile unless asked to.
    session.crypt().setReplaceTargets(command.hasFlag(ForceOption) || SameFile(source, target));
    return ExitStatusOf(
        session.RunWriting(Tr("renaming %1", "%1 の名前を変更中").arg(fileNameOf(source)), target, [&] {
            return session.crypt().RenameContainer(source, target, newName, slot, true);
        }));
}

} // namespace

QList<CliCommand> ContainerCommands()
{
    // decrypt and rename share this --force with the common help text. encrypt declares its own,
    // because there --force is needed only for files that are not encrypted.
    const OptionSyntax force{ForceOption, QString(), ReplaceTargetHelp()};
    // Each entry gives the command name, its operand names, a one-line text, the long help and its
    // options, followed by the function that runs it.
    return {
        {{QStringLiteral("encrypt"),
          {QStringLiteral("SOURCE"), QStringLiteral("CONTAINER")},
          Tr("encrypt a file into an encrypted file", "ファイルを暗号化して暗号ファイルにする"),
          Tr("Encrypts SOURCE into the encrypted file CONTAINER under a new password.\n"
             "An encrypted file already at CONTAINER is replaced once the new one is\n"
             "written and checked; any other file there needs --force.\n"
             "The new password has 8 to 32 characters: digits, ASCII letters and the\n"
             "symbols !#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\" and the half-width marks U+FF61 to\n"
             "U+FF65. It is typed twice on a terminal, or taken from the first line of\n"
             "standard input.",
             "SOURCE を新しいパスワードで暗号化し、暗号ファイル CONTAINER に書き込みます。\n"
             "CONTAINER に暗号ファイルが既にあれば、新しいファイルを書き込んで確認してから\n"
             "置き換えます。それ以外のファイルがあるときは --force が必要です。\n"
             "新しいパスワードは 8～32 文字で、数字、ASCII の英字、記号\n"
             "!#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\" と半角の U+FF61～U+FF65 が使えます。\n"
             "端末では二度入力し、それ以外では標準入力の最初の行から読みます。"),
          {{HintOption, QStringLiteral("TEXT"),
            Tr("Password hint stored in the header (at most 48 characters).",
               "ヘッダーに記録するパスワードのヒント（48 文字まで）。")},
           {ForceOption, QString(),
            Tr("Replace CONTAINER also when it is not an encrypted file.",
               "CONTAINER が暗号ファイルでなくても置き換えます。")},
           {FormatOption, QStringLiteral("N"),
            Tr("Format: 1, which every version reads (the default),\n"
               "or 2, the new format (002): slows password guessing\n"
               "(Argon2id) and detects tampering; older versions of\n"
               "Kurabox cannot open it.",
               "暗号ファイルの形式: 1 はどのバージョンでも読める形式（既定）、2 はメモリーを多く使う\n"
               "鍵導出（Argon2id）と改ざん検知付きの形式です。")}}},
         runEncrypt},
        {{QStringLiteral("decrypt"),
          {QStringLiteral("CONTAINER"), QStringLiteral("TARGET")},
          Tr("decrypt an encrypted file", "暗号ファイルを復号する"),
          Tr("Decrypts CONTAINER into the file TARGET, or, when TARGET is a folder, into\n"
             "that folder under the original file name (the path written is printed).\n"
             "An existing file is never replaced without --force. The password is read\n"
             "from the terminal or from the first line of standard input.",
             "CONTAINER を復号してファイル TARGET に書き込みます。TARGET がフォルダーなら、\n"
             "その中に元のファイル名で書き込みます（書き込んだパスを表示します）。\n"
             "既にあるファイルは --force なしでは置き換えません。パスワードは端末か、\n"
             "標準入力の最初の行から読みます。"),
          {force}},
         runDecrypt},
        {{QStringLiteral("info"),
          {QStringLiteral("CONTAINER")},
          Tr("show the header of an encrypted file", "暗号ファイルのヘッダーを表示する"),
          Tr("Shows what the header of CONTAINER tells without a password: status,\n"
             "format, hint, size, name block length and fill count. With --key the\n"
             "password is read and the status under it, the original name, the size and\n"
             "both times are shown. Exits with 1 when the file is not readable that way.",
             "CONTAINER のヘッダーからパスワードなしで分かること（状態、形式、ヒント、サイズ、\n"
             "名前ブロックの長さ、埋め草の数）を表示します。--key ではパスワードを読み、\n"
             "そのパスワードでの状態、元の名前、サイズ、二つの日時を表示します。\n"
             "そのように読めないファイルでは 1 で終了します。項目名と状態の値は、スクリプト\n"
             "向けに英語のまま表示します。"),
          {{KeyOption, QString(),
            Tr("Read the password and show what it opens.",
               "パスワードを読み、それで分かることを表示します。")}}},
         runInfo},
        {{QStringLiteral("set-hint"),
          {QStringLiteral("CONTAINER"), QStringLiteral("HINT")},
          Tr("change the password hint of an encrypted file", "暗号ファイルのパスワードのヒントを変更する"),
          Tr("Stores HINT (at most 48 characters, may be empty) as the password hint of\n"
             "CONTAINER. A file of format 001 needs no password. A file of format 002 seals\n"
             "its hint with the rest of its header, so its password is asked for.",
             "HINT（48 文字まで、空でも可）を CONTAINER のパスワードのヒントとして記録します。\n"
             "形式 001 のファイルではパスワードは要りません。形式 002 のファイルはヒントを\n"
             "ヘッダーと一緒に封印しているため、パスワードを尋ねます。"),
          {}},
         runSetHint},
        {{QStringLiteral("rename"),
          {QStringLiteral("CONTAINER"), QStringLiteral("TARGET"), QStringLiteral("NEWNAME")},
          Tr("write a copy of an encrypted file with a new original name",
             "元の名前を変えた暗号ファイルの複製を書き込む"),
          Tr("Writes a copy of CONTAINER at TARGET whose original file name is NEWNAME.\n"
             "CONTAINER is left as it is, unless TARGET is CONTAINER itself: then it is\n"
             "replaced once the copy is complete. The password must open CONTAINER.",
             "元のファイル名を NEWNAME にした CONTAINER の複製を TARGET に書き込みます。\n"
             "CONTAINER はそのまま残ります。ただし TARGET が CONTAINER 自身なら、複製が\n"
             "できあがってから置き換えます。パスワードは CONTAINER を開けるものが必要です。"),
          {force}},
         runRename},
    };
}
