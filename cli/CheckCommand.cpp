// kbx check: whether every file of an encrypted folder can still be decrypted.

#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/FolderEntries.h"
#include "cli/FolderOptions.h"
#include "cli/InterruptGuard.h"
#include "cli/PasswordInput.h"
#include "cli/ProgressLine.h"
#include "cli/SharedTexts.h"
#include "operations/check/FolderCheckRun.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Key of the --jobs option: jobsOf reads its value under this name, and CheckCommand declares the
// option under the same name, so the two cannot drift apart.
const QString JobsOption = QStringLiteral("jobs");

// The stable keyword of a finding, for --json and for scripts.
QString keywordOf(CheckFinding::Kind kind)
{
    // Kinds that ClassifiedEntry also knows reuse its keyword, so a file is named alike here and
    // in the tool's other listings. Unreadable and NameNotText both give the keyword of an
    // unreadable entry: scripts see one status, and only the detail tells them apart.
    switch (kind) {
    case CheckFinding::Damaged:
        return QStringLiteral("damaged");
    case CheckFinding::OtherPassword:
        return KindKeyword(ClassifiedEntry::OtherPassword);
    case CheckFinding::NewerFormat:
        return KindKeyword(ClassifiedEntry::NewerFormat);
    case CheckFinding::Unreadable:
    case CheckFinding::NameNotText:
        return KindKeyword(ClassifiedEntry::Unreadable);
    case CheckFinding::Plain:
        return KindKeyword(ClassifiedEntry::Plain);
    case CheckFinding::Duplicate:
        return QStringLiteral("duplicate");
    case CheckFinding::UnusableName:
        return QStringLiteral("unusable-name");
    case CheckFinding::Partial:
        return KindKeyword(ClassifiedEntry::Partial);
    case CheckFinding::NotAFile:
        return QStringLiteral("not-a-file");
    case CheckFinding::Conflict:
        return ConflictKeyword();
    }
    // Reached only for a value outside the enumerators; the status is then empty.
    return QString();
}

// The finding in the tool's language, for people.
QString wordOf(CheckFinding::Kind kind)
{
    // The kinds are grouped exactly as in keywordOf, so the text lines and the JSON statuses name
    // a finding alike; NameNotText again differs only in its detail.
    switch (kind) {
    case CheckFinding::Damaged:
        return Tr("damaged", "破損");
    case CheckFinding::OtherPassword:
        return KindWord(ClassifiedEntry::OtherPassword);
    case CheckFinding::NewerFormat:
        return KindWord(ClassifiedEntry::NewerFormat);
    case CheckFinding::Unreadable:
    case CheckFinding::NameNotText:
        return KindWord(ClassifiedEntry::Unreadable);
    case CheckFinding::Plain:
        return KindWord(ClassifiedEntry::Plain);
    case CheckFinding::Duplicate:
        return Tr("duplicate name", "名前の重複");
    case CheckFinding::UnusableName:
        return Tr("unusable stored name", "使えない記録名");
    case CheckFinding::Partial:
        return KindWord(ClassifiedEntry::Partial);
    case CheckFinding::NotAFile:
        return Tr("not a file", "ファイルではない");
    case CheckFinding::Conflict:
        return ConflictWord();
    }
    return QString();
}

// The path relative to the folder checked; a file that opens with the key with its original
// name beside.
QString shownPath(const QString& top, const CheckFinding& finding)
{
    const QString relative = RelativeTo(top, finding.path);
    // Only these three kinds carry the original name read with the key. For example, relative path
    // "b/f1" and original name "report.pdf" give "b/f1 (report.pdf)".
    if (finding.kind == CheckFinding::Damaged || finding.kind == CheckFinding::UnusableName ||
        finding.kind == CheckFinding::Conflict) {
        return relative + QStringLiteral(" (") + finding.originalName + QLatin1Char(')');
    }
    return relative;
}

// What the line or the JSON object says beside the path.
QString detailOf(const CheckFinding& finding)
{
    // An empty result means no detail: the text line then ends at the path, and the JSON object
    // has no "detail" key.
    switch (finding.kind) {
    case CheckFinding::UnusableName:
        return Tr("the stored original name is not a single file name",
                  "記録されている元の名前はファイル名として使えません");
    case CheckFinding::Damaged:
    case CheckFinding::Unreadable:
        // When the run left no detail for a damaged or unreadable file, this fixed reason is used,
        // so every such line still says why.
        return finding.detail.isEmpty() ? Tr("the header or the name block cannot be read",
                                             "ヘッダーまたは名前ブロックを読めません")
                                        : finding.detail;
    case CheckFinding::NameNotText:
        return NameNotTextReason();
    case CheckFinding::Partial:
        return Tr("left by a write that did not finish", "書き込みが終わらずに残ったファイルです");
    case CheckFinding::NotAFile:
        return Tr("has an encrypted file's name but is not a file (a dangling link, a pipe or a device)",
                  "暗号ファイルの名前ですがファイルではありません（リンク切れ、パイプ、デバイスなど）");
    // The last component of the path is read as a sync tool's conflict name to get its stamp (%2),
    // while finding.detail holds the name of the file the copy sits beside (%1).
    case CheckFinding::Conflict: {
        SyncConflictName conflict;
        ReadSyncConflictName(finding.path.section(QLatin1Char('/'), -1), &conflict);
        return Tr("a sync tool kept this copy beside %1 on %2; keep one side and rename or delete the other",
                  "同期ツールが %2 に %1 "
                  "の横に残したコピーです。どちらかを残し、もう一方の名前を変えるか削除して"
                  "ください")
            .arg(finding.detail, SyncConflictStamp(conflict));
    }
    // Every other kind passes the run's own detail through, which may be empty.
    default:
        return finding.detail;
    }
}

QString mebibytes(qint64 bytes)
{
    // Bytes as mebibytes with one decimal: 1572864 bytes gives 1572864 / 1048576 = 1.5, printed
    // "1.5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Each chained arg() fills the lowest-numbered marker still left, so the calls must stay in the
// order %1 to %12. Only %1 and %12 pass through CountedText, which picks the singular or plural
// noun. The rest are bare numbers.
QString summaryLine(const CheckSummary& s)
{
    return Tr("%1 checked (%2 MiB): %3 whole, %4 damaged, %5 of a different password or a newer version, "
              "%6 unreadable, %7 unencrypted, %8 with a duplicate name, %9 with an unusable name, %10 "
              "partial, "
              "%11 not a file, %12",
              "暗号ファイル %1 個を確認（%2 MiB）: 正常 %3、破損 %4、別のパスワードまたは形式 %5、"
              "読めない %6、平文ファイル %7、名前の重複 %8、使えない記録名 %9、書きかけ "
              "%10、ファイルではない %11、競合コピー %12")
        .arg(CountedText(s.checked, "encrypted file", "encrypted files"))
        .arg(mebibytes(s.bytes))
        .arg(s.whole)
        .arg(s.damaged)
        .arg(s.foreign)
        .arg(s.unreadable)
        .arg(s.plain)
        .arg(s.duplicates)
        .arg(s.unusableNames)
        .arg(s.partial)
        .arg(s.notFiles)
        .arg(CountedText(s.conflicts, "conflict copy", "conflict copies"));
}

// The keys must match the list in the command's help text. "files" and "complete" appear only
// here, not in the text summary.
QJsonObject summaryJson(const CheckSummary& s)
{
    return {{QStringLiteral("files"), s.files},           {QStringLiteral("checked"), s.checked},
            {QStringLiteral("bytes"), s.bytes},           {QStringLiteral("whole"), s.whole},
            {QStringLiteral("damaged"), s.damaged},       {QStringLiteral("foreign"), s.foreign},
            {QStringLiteral("unreadable"), s.unreadable}, {QStringLiteral("plain"), s.plain},
            {QStringLiteral("duplicates"), s.duplicates}, {QStringLiteral("unusableNames"), s.unusableNames},
            {QStringLiteral("partial"), s.partial},       {QStringLiteral("notFiles"), s.notFiles},
            {QStringLiteral("conflicts"), s.conflicts},   {QStringLiteral("complete"), s.complete}};
}

// *jobs is set to the core count first, so it holds the default when --jobs is absent. A value
// that is not a number, or lies outside 1 to 256 ("0", "300", "abc"), is reported and gives -1.
int jobsOf(const ParsedCommand& command, int* jobs)
{
    *jobs = AvailableCores();
    if (!command.values.contains(JobsOption)) {
        return 0;
    }
    bool ok = false;
    const int value = command.value(JobsOption).toInt(&ok);
    if (!ok || value < 1 || value > 256) {
        ReportError(Tr("--jobs takes a number from 1 to 256", "--jobs には 1 から 256 までの数を指定します"));
        return -1;
    }
    *jobs = value;
    return 0;
}

int runCheck(const ParsedCommand& command, CliSession& session)
{
    // The operand is made absolute here, so the relative paths in the findings are taken against a
    // full path.
    const QString top = AbsolutePath(command.operands.at(0));
    int jobs = 1;
    // The option is parsed before the folder is looked at or a password is asked for, so a usage
    // error exits with the usage status and no prompt.
    if (jobsOf(command, &jobs) != 0) {
        return ExitUsage;
    }
    if (RequireFolder(top) != 0) {
        return ExitFailure;
    }
    QString password;
    if (ReadPassword(PasswordPrompt(), &password) != 0) {
        return ExitFailure;
    }
    // The returned slot name is only tested for emptiness; the run itself is given the engine's
    // TemporarySlot.
    const QString slot = session.TakePassword(password);
    if (slot.isEmpty()) {
        return ExitFailure;
    }
    FolderCheckRun check(top, command.hasFlag(RecursiveOption),
                         CryptEngine::instance().slot(CryptEngine::TemporarySlot), jobs);

    // From here an interrupt ends the check between files, with what it found so far.
    InterruptGuard::DeferStops(true);
    ProgressLine progress(ProgressLine::StderrIsTerminal());
    // The begin line is held back until the first progress call, so filesTotal() is read once the
    // run is under way. Each later call only advances the byte count.
    bool begun = false;
    const int rc =
        check.Run([] { return InterruptGuard::StopRequested(); },
                  [&] {
                      if (!begun) {
                          progress.begin(Tr("checking %1", "%1 個のファイルを確認中")
                                             .arg(CountedText(check.filesTotal(), "file", "files")));
                          begun = true;
                      }
                      progress.progress(check.bytesDone(), check.bytesTotal());
                  });
    // The progress line is closed before any error or result is printed, so no output runs into
    // it.
    progress.finish();
    // A failed run has two causes: either a folder could not be listed (unlistableFolder is set),
    // or the keys could not be set up. In the second case setUpFault's text follows on its own
    // line.
    if (rc != 0) {
        if (!check.unlistableFolder().isEmpty()) {
            ReportError(FolderUnreadableText(check.unlistableFolder()));
        } else {
            ReportError(Tr("the keys for the check could not be set up", "確認用の鍵を用意できません") +
                        QLatin1Char('\n') + check.setUpFault());
        }
        return ExitFailure;
    }

    const CheckSummary& summary = check.summary();
    // In JSON mode one object holds the findings in the order the run returns them, with the
    // summary; the text lines and the interrupted notice are not printed.
    if (command.hasFlag(JsonOption)) {
        QJsonArray array;
        for (const CheckFinding& finding : check.findings()) {
            QJsonObject object{{QStringLiteral("status"), keywordOf(finding.kind)},
                               {QStringLiteral("path"), shownPath(top, finding)}};
            const QString detail = detailOf(finding);
            // The detail key is left out when detailOf gives nothing.
            if (!detail.isEmpty()) {
                object.insert(QStringLiteral("detail"), detail);
            }
            array.append(object);
        }
        PrintJson({{QStringLiteral("folder"), top},
                   {QStringLiteral("problems"), array},
                   {QStringLiteral("summary"), summaryJson(summary)}});
    } else {
        for (const CheckFinding& finding : check.findings()) {
            QString line = wordOf(finding.kind) + QStringLiteral(": ") + shownPath(top, finding);
            const QString detail = detailOf(finding);
            if (!detail.isEmpty()) {
                line += QStringLiteral(": ") + detail;
            }
            PrintLine(line);
        }
        // An incomplete summary is preceded by how far the run got, for example "interrupted: 40
        // of 100 files checked".
        if (!summary.complete) {
            PrintLine(Tr("interrupted: %1 of %2 checked", "中断: %2 個のうち %1 個を確認しました")
                          .arg(check.filesDone())
                          .arg(CountedText(check.filesTotal(), "file", "files")));
        }
        PrintLine(summaryLine(summary));
    }
    // A stop that was held back during the check is raised only after every result has been
    // printed. Deferral is then switched off.
    InterruptGuard::RaiseDeferred();
    InterruptGuard::DeferStops(false);
    // Exit 0 only when the summary counts as clean. Any finding gives the failure status even
    // though the run itself worked.
    return summary.clean() ? ExitSuccess : ExitFailure;
}

} // namespace

CliCommand CheckCommand()
{
    // The fields are, in order: name, operands, short help, long help, options and runner. The
    // long help lists the JSON keys and status keywords, so it must change together with
    // summaryJson and keywordOf.
    return {{QStringLiteral("check"),
             {QStringLiteral("FOLDER")},
             Tr("check that every file of an encrypted folder can be decrypted",
                "暗号フォルダーのすべてのファイルが復号できるか確認する"),
             Tr("Decrypts every encrypted file of FOLDER without writing anything and checks all\n"
                "that the format records: header, password, name block, the compressed body and\n"
                "its end, the original size and the last bytes. Prints one line for each damaged\n"
                "or unreadable file, each file of a different password or a newer version, each\n"
                "unencrypted file, each original name that two files of one folder show (the\n"
                "window then only lets them be taken out), each stored original name that no\n"
                "restore can use, each partial file of an unfinished write and each encrypted\n"
                "file's name that is not a file, and each conflict copy that a sync tool kept\n"
                "beside an encrypted file (status conflict: it shares the original's name by\n"
                "right, and waits for a choice of side), then a summary. Exits with 0 only when every file\n"
                "is whole and nothing was found. Runs on every core; Ctrl-C stops it after the\n"
                "files being checked, with a summary of what was checked. With --json one JSON\n"
                "object: {\"folder\", \"problems\": [{\"status\", \"path\", \"detail\"}], \"summary\":\n"
                "{\"files\", \"checked\", \"bytes\", \"whole\", \"damaged\", \"foreign\", \"unreadable\",\n"
                "\"plain\", \"duplicates\", \"unusableNames\", \"partial\", \"notFiles\", \"conflicts\",\n"
                "\"complete\"}}; status is one of damaged, other-password, newer-format, unreadable,\n"
                "plain, duplicate, unusable-name, partial, not-a-file, conflict.",
                "FOLDER のすべての暗号ファイルを、何も書き込まずに復号し、形式が記録しているもの\n"
                "（ヘッダー、パスワード、名前ブロック、圧縮された本体とその終わり、元のサイズ、末尾の\n"
                "バイト）をすべて確認します。破損したファイルや読めないファイル、別のパスワードや新しい\n"
                "形式のファイル、暗号化されていないファイル、一つのフォルダーで二つのファイルが同じ元の\n"
                "名前を示すもの（ウィンドウでは取り出しだけができる状態）、復元に使えない記録名、\n"
                "書き込みが終わらずに残ったファイル、ファイルではない暗号ファイル名、同期ツールが暗号\n"
                "ファイルの横に残した競合コピー（status は conflict。元のファイルと同じ名前を正当に示し、\n"
                "どちらを残すかの選択を待っています）を一行ずつ表示し、\n"
                "最後に集計を表示します。すべてのファイルが正常で何も見つからなかったときだけ 0 で\n"
                "終了します。すべてのコアで動きます。Ctrl-C で、確認中のファイルを終えてから集計を\n"
                "表示して止まります。--json では JSON オブジェクトを一つ出力します: {\"folder\",\n"
                "\"problems\": [{\"status\", \"path\", \"detail\"}], \"summary\": {\"files\", \"checked\",\n"
                "\"bytes\", \"whole\", \"damaged\", \"foreign\", \"unreadable\", \"plain\", \"duplicates\",\n"
                "\"unusableNames\", \"partial\", \"notFiles\", \"conflicts\", \"complete\"}}。status は\n"
                "damaged, other-password, newer-format, unreadable, plain, duplicate, unusable-name,\n"
                "partial, not-a-file, conflict のいずれかです。"),
             {RecursiveOptionSyntax(),
              {JobsOption, QStringLiteral("N"),
               Tr("Check N files at a time (default: the number of cores).",
                  "同時に N 個のファイルを確認します（既定: コアの数）。")},
              JsonOptionSyntax()}},
            runCheck};
}
