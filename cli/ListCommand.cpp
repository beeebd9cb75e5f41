// kbx ls: the entries of an encrypted folder under their original names.

#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/CommandKeys.h"
#include "cli/ExitStatus.h"
#include "cli/FolderEntries.h"
#include "cli/FolderIndex.h"
#include "cli/FolderOptions.h"
#include "cli/SharedTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

const QString LongOption = QStringLiteral("long");

// The entry's folder is entry.path with its last part cut off, so "/data/sub/x.bin" gives
// "/data/sub". The name is shown bare only when RelativeTo gives "." for that folder; otherwise
// the relative folder is put in front of it. english is passed on to ListedName, and the JSON form
// sets it.
QString shownName(const QString& top, const ClassifiedEntry& entry, bool english = false)
{
    const QString folder = RelativeTo(top, entry.path.section(QLatin1Char('/'), 0, -2));
    const QString name =
        entry.kind == ClassifiedEntry::Subfolder ? entry.name + QLatin1Char('/') : ListedName(entry, english);
    return folder == QLatin1String(".") ? name : folder + QLatin1Char('/') + name;
}

// A conflict copy is marked as a conflict whatever its kind. Encrypted files and subfolders get no
// mark, and every other kind gets its KindWord in brackets.
QString shortLine(const QString& top, const ClassifiedEntry& entry)
{
    const QString name = shownName(top, entry);
    if (entry.conflict) {
        return name + QStringLiteral("  [") + ConflictWord() + QLatin1Char(']');
    }
    if (entry.kind == ClassifiedEntry::Encrypted || entry.kind == ClassifiedEntry::Subfolder) {
        return name;
    }
    return name + QStringLiteral("  [") + KindWord(entry.kind) + QLatin1Char(']');
}

// A time of the long listing as ISO 8601 writes it ("2026-12-13 07:54:01", local time); a text
// that holds no time ("invalid (…)") is shown as it is.
// The text is only rearranged: a conversion through QDateTime would read the time zone again
// for every line.
QString isoTime(const QString& text)
{
    // The pattern is built once and reused for every line. Only a whole text of exactly that date
    // and time layout matches.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch()
               ? QStringLiteral("%1-%2-%3 %4")
                     .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4))
               : text;
}

// A negative width pads on the right (left-aligned) and a positive one on the left, so the columns
// are: kind 14 wide, format 3, size 12, two times 19 each, then the name, which is not padded. The
// .arg calls fill %1 to %6 in this order.
QString longLine(const QString& top, const ClassifiedEntry& entry)
{
    // A subfolder has no size of its own, and a file with no encryption time shows "-".
    const QString size =
        entry.kind == ClassifiedEntry::Subfolder ? QStringLiteral("-") : QString::number(entry.size);
    const QString encrypted =
        entry.encryptedText.isEmpty() ? QStringLiteral("-") : isoTime(entry.encryptedText);
    return QStringLiteral("%1 %2 %3  %4  %5  %6")
        .arg(entry.conflict ? ConflictWord() : KindWord(entry.kind), -14)
        .arg(FormatText(entry.formatVersion), 3)
        .arg(size, 12)
        .arg(isoTime(entry.modifiedText), -19)
        .arg(encrypted, -19)
        .arg(shownName(top, entry));
}

// JSON keys always use the English words (ListedName with english set), whatever the language of
// the text output.
QJsonObject jsonOf(const QString& top, const ClassifiedEntry& entry)
{
    QJsonObject object;
    object.insert(QStringLiteral("path"), shownName(top, entry, true));
    object.insert(QStringLiteral("name"), entry.name);
    // "stored" is the path on disk relative to top, while "path" is the shown name.
    object.insert(QStringLiteral("stored"), RelativeTo(top, entry.path));
    object.insert(QStringLiteral("kind"), KindKeyword(entry.kind));
    // Format 0 stands for no container format, so the key is left out.
    if (entry.formatVersion != 0) {
        object.insert(QStringLiteral("format"), FormatText(entry.formatVersion));
    }
    if (entry.kind != ClassifiedEntry::Subfolder) {
        object.insert(QStringLiteral("size"), entry.size);
    }
    object.insert(QStringLiteral("modified"), EntryTimeJson(entry.modified));
    object.insert(QStringLiteral("encrypted"), EncryptionTimeJson(entry.encryptedAt));
    if (entry.conflict) {
        const SyncConflictName& conflict = entry.conflictName;
        QJsonObject about{{QStringLiteral("of"), conflict.originalFileName},
                          {QStringLiteral("time"), SyncConflictIsoTime(conflict)}};
        // "device" and "author" appear only when the conflict name held them.
        if (!conflict.device.isEmpty()) {
            about.insert(QStringLiteral("device"), conflict.device);
        }
        if (!conflict.author.isEmpty()) {
            about.insert(QStringLiteral("author"), conflict.author);
        }
        object.insert(ConflictKeyword(), about);
    }
    return object;
}

// What is neither file nor folder, for scripts: an entry of its own kind, with its own time (a
// link is not followed).
QJsonObject notAFileJson(const QString& top, const QString& path)
{
    struct stat st;
    // lstat reads the entry itself, so a dangling link still has a time. If lstat fails, -1 is
    // passed to EntryTimeJson.
    const qint64 modified = ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mtime : -1;
    QJsonObject object;
    object.insert(QStringLiteral("path"), RelativeTo(top, path));
    object.insert(QStringLiteral("name"), QFileInfo(path).fileName());
    object.insert(QStringLiteral("stored"), RelativeTo(top, path));
    object.insert(QStringLiteral("kind"), QStringLiteral("not-a-file"));
    object.insert(QStringLiteral("modified"), EntryTimeJson(modified));
    object.insert(QStringLiteral("encrypted"), QJsonValue::Null);
    return object;
}

// The key is read once, before any folder is visited, so every folder of a recursive listing is
// classified under the same slot. Text lines are printed folder by folder as they are made. JSON
// entries are gathered across all folders and printed once at the end.
int runList(const ParsedCommand& command, CliSession& session)
{
    const QString top = AbsolutePath(command.operands.at(0));
    if (RequireFolder(top) != 0) {
        return ExitFailure;
    }
    QString slot;
    if (ReadKey(session, PasswordPrompt(), &slot) != 0) {
        return ExitFailure;
    }
    const bool json = command.hasFlag(JsonOption);
    const bool longForm = command.hasFlag(LongOption);
    QJsonArray array;
    const int result = VisitFolders(top, command.hasFlag(RecursiveOption), [&](const QString& folder) {
        QList<ClassifiedEntry> entries;
        QStringList notFiles;
        // Each folder is read with its own index file, as OwnIndexFileOf gives it.
        if (ListFolderEntries(session.crypt(), folder, slot, &entries, &notFiles, OwnIndexFileOf(folder)) !=
            0) {
            // A folder that cannot be listed makes the callback return -1. VisitFolders passes
            // that on as the result, and JSON is then not printed.
            return -1;
        }
        QStringList lines;
        for (const ClassifiedEntry& entry : entries) {
            if (json) {
                array.append(jsonOf(top, entry));
            } else {
                lines.append(longForm ? longLine(top, entry) : shortLine(top, entry));
            }
        }
        // Lines are printed before the warnings about the same folder, so a warning follows the
        // entries of its folder.
        PrintLines(lines);
        // Such a name is no entry of the folder, but it is never left out without a word.
        for (const QString& path : std::as_const(notFiles)) {
            ReportWarning(
                Tr("%1: skipped: not a file (a pipe, a socket, a device or a dangling link)",
                   "%1: 飛ばしました: ファイルではありません（パイプ、ソケット、デバイス、リンク切れなど）")
                    .arg(path));
            // In JSON, the not-a-file entries come after the folder's own entries, as the help
            // text says.
            if (json) {
                array.append(notAFileJson(top, path));
            }
        }
        return 0;
    });
    // Nothing is printed in JSON unless every folder was listed.
    if (json && result == 0) {
        PrintJson({{QStringLiteral("folder"), top}, {QStringLiteral("entries"), array}});
    }
    return ExitStatusOf(result);
}

} // namespace

// Gives the command's name, its operand, a one-line summary, the help text in both languages, its
// options (--long or -l, the recursive option and --json) and the function that runs it.
CliCommand ListCommand()
{
    return {
        {QStringLiteral("ls"),
         {QStringLiteral("FOLDER")},
         Tr("list an encrypted folder under the original names", "暗号フォルダーの中身を元の名前で表示する"),
         Tr("Lists the files of the encrypted folder FOLDER under their original names, read\n"
            "from the files' headers with the password (asked once). Files that are not\n"
            "encrypted, files of a different password or of a newer version, files\n"
            "that cannot be read and partial files of a write that did not finish are\n"
            "marked; so is a conflict copy that a sync tool kept beside an encrypted file,\n"
            "listed as \"NAME (conflict DATE TIME)\". What is neither file nor folder (a\n"
            "pipe, a socket, a device, a dangling link) is named in a warning. Nothing is\n"
            "written into the folder, not even the window's metadata files. A file that did not\n"
            "change since kbx last read it is taken from kbx's own index of the folder (in\n"
            "$XDG_CACHE_HOME/kurabox/folder-index, enciphered under the password, as kbx add\n"
            "keeps it; none for a folder with files of format 002), so that a large folder is\n"
            "read file by file only once. With --long: kind, container "
            "format (001 or 002), original size,\n"
            "modification and encryption times. With --json one JSON object: {\"folder\",\n"
            "\"entries\": [{\"path\", \"name\", \"stored\", \"kind\", \"format\", \"size\", \"modified\",\n"
            "\"encrypted\"}]}; kind is one of folder, encrypted, plain, other-password,\n"
            "newer-format, unreadable, partial, not-a-file (after the entries of its folder,\n"
            "without size); format is there for encrypted files, and a conflict copy has\n"
            "\"conflict\": {\"of\", \"time\", \"device\" or \"author\" when known} (\"of\": the encrypted\n"
            "file it was copied from; \"path\": the name with its conflict beside it).",
            "暗号フォルダー FOLDER のファイルを、パスワード（一度だけ尋ねます）で読んだヘッダー\n"
            "から元の名前で表示します。暗号化されていないファイル、別のパスワードや新しい形式の\n"
            "暗号ファイル、読めないファイル、書き込みが終わらずに残ったファイルには印が付きます。\n"
            "同期ツールが暗号ファイルの横に残した競合コピーにも印が付き、「名前 (競合 日付 時刻)」と\n"
            "表示します。\n"
            "ファイルでもフォルダーでもないもの（パイプ、ソケット、デバイス、リンク切れ）は警告で\n"
            "示します。フォルダーには何も書き込みません（ウィンドウのメタデータファイルも）。前回 kbx が\n"
            "読んだ後に変わっていないファイルは、kbx add と同じ kbx 専用のフォルダーの索引\n"
            "（$XDG_CACHE_HOME/kurabox/folder-index にあり、パスワードで暗号化。形式 002 のファイルが\n"
            "あるフォルダーには作りません）から取るので、大きなフォルダーもファイルを一つずつ読むのは\n"
            "一度だけです。--long で種類、暗号形式（001 か\n"
            "002）、元のサイズ、更新日時、暗号化日時を表示します。\n"
            "--json では JSON オブジェクトを一つ出力します: {\"folder\", \"entries\": [{\"path\",\n"
            "\"name\", \"stored\", \"kind\", \"format\", \"size\", \"modified\", \"encrypted\"}]}。kind は\n"
            "folder, encrypted, plain, other-password, newer-format, unreadable, partial,\n"
            "not-a-file（そのフォルダーの項目の後に、size なしで）のいずれかで、format は暗号ファイルに\n"
            "だけあります。競合コピーには \"conflict\": {\"of\", \"time\", わかれば \"device\" か\n"
            "\"author\"} が付きます（\"of\" はコピー元の暗号ファイル、\"path\" は競合を添えた名前）。"),
         {{LongOption, QString(),
           Tr("Show kind, format, size and times.", "種類、形式、サイズ、日時を表示します。"),
           QLatin1Char('l')},
          RecursiveOptionSyntax(),
          JsonOptionSyntax()}},
        runList};
}
