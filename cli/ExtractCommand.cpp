// kbx extract: every encrypted file of a folder decrypted under its original name.

#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/CommandKeys.h"
#include "cli/ExitStatus.h"
#include "cli/FolderEntries.h"
#include "cli/FolderOptions.h"
#include "cli/SharedTexts.h"
#include "util/FileChanges.h"
#include "util/PathText.h"
#include "util/PrivatePermissions.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Name of the flag read in runExtract and declared in the option list of ExtractCommand; when it
// is set, outputs that already exist may be replaced.
const QString ForceOption = QStringLiteral("force");

// Carries one extract run across the folders VisitFolders hands it. The top and target paths, the
// key slot and the force flag are fixed at construction, while m_failed gathers every skipped or
// failed file and link, so the run can still end with failure after every folder was visited.
class Extraction
{
public:
    Extraction(CliSession& session, const QString& top, const QString& target, const QString& slot,
               bool force)
        : m_session(session), m_top(top), m_target(target), m_slot(slot), m_force(force)
    {
    }

    // Mirrors one visited folder below the target and decrypts its encrypted files there. Returns
    // -1 only when the output folder cannot be made or the folder cannot be listed; a skipped file
    // or link returns 0 with m_failed set, so the visit goes on.
    int folder(const QString& folder)
    {
        const QString relative = RelativeTo(m_top, folder);
        // Example: top /home/u/enc, folder /home/u/enc/a/b and target /tmp/out give relative a/b
        // and out /tmp/out/a/b; the top folder itself gives "." and writes straight into the
        // target.
        const QString out =
            relative == QLatin1String(".") ? m_target : m_target + QLatin1Char('/') + relative;
        // Nothing leaves the target: a link where a folder of the tree goes is never followed.
        if (const QString link = linkOnTheWay(relative); !link.isEmpty()) {
            // With -r every folder below a refused link meets the same link again; the set keeps
            // it to one warning per link.
            if (!m_refusedLinks.contains(link)) {
                m_refusedLinks.insert(link);
                ReportWarning(Tr("%1: skipped: a link stands where a folder is to be made; nothing is "
                                 "written through it",
                                 "%1: 飛ばしました: フォルダーを作る場所にリンクがあります。リンクの先には"
                                 "何も書きません")
                                  .arg(link));
            }
            // The folder counts as failed, but returning 0 lets the other folders be visited.
            m_failed = true;
            return 0;
        }
        QString error;
        // Made for the user alone, as the files in them are: the names show what the folder holds.
        if (!QFileInfo(out).isDir() && CreateDirectoryTree(out, &error, PrivateFolderMode) != 0) {
            // Nothing of this folder is listed or decrypted, and the -1 goes back to VisitFolders.
            ReportError(QStringLiteral("%1: %2").arg(out, error));
            return -1;
        }
        QList<ClassifiedEntry> entries;
        if (ListFolderEntries(m_session.crypt(), folder, m_slot, &entries) != 0) {
            return -1;
        }
        // Names shown by more than one entry of this folder; every entry with such a name is
        // skipped, the first one included.
        const QStringList duplicates = DuplicateNames(entries);
        for (const ClassifiedEntry& entry : entries) {
            // Subfolders are no files to decrypt; they are left to the folder visit.
            if (entry.kind == ClassifiedEntry::Subfolder) {
                continue;
            }
            // Plain, other-password, newer-format, unreadable and partial entries are warned about
            // and count as failures, so the exit status cannot be 0 while any of them was left
            // behind.
            if (entry.kind != ClassifiedEntry::Encrypted) {
                WarnSkipped(entry);
                m_failed = true;
                continue;
            }
            if (duplicates.contains(NameOnDisk(entry.name))) {
                // Which of them is meant cannot be told: none replaces another.
                ReportWarning(
                    Tr("%1: skipped: another file of the folder has the original name %2; "
                       "decrypt them one by one with kbx decrypt",
                       "%1: 飛ばしました: フォルダーの別のファイルが同じ元の名前 %2 を持っています。"
                       "kbx decrypt で一つずつ復号してください")
                        .arg(entry.path, entry.name));
                m_failed = true;
                continue;
            }
            // A failing file sets m_failed inside extractOne and does not stop the loop.
            extractOne(entry, out);
        }
        return 0;
    }

    bool failed() const { return m_failed; }

private:
    // The first link among the folders of `relative` below the target, or an empty text.
    QString linkOnTheWay(const QString& relative) const
    {
        // The top folder writes into the target itself, which has no folder of the tree on the way
        // to test.
        if (relative == QLatin1String(".")) {
            return QString();
        }
        QString path = m_target;
        // Walks the target one level at a time: for relative a/b it tests target/a, then
        // target/a/b, and returns the first that is a symbolic link, whether or not the link
        // points anywhere.
        for (const QString& part : relative.split(QLatin1Char('/'))) {
            path += QLatin1Char('/') + part;
            if (QFileInfo(path).isSymLink()) {
                return path;
            }
        }
        return QString();
    }

    void extractOne(const ClassifiedEntry& entry, const QString& out)
    {
        // A conflict copy is written under its listed name, beside the file it was copied from.
        const QString name = ListedName(entry);
        QString plain;
        // Either call reports its own problem; a nonzero result skips this file only, and m_force
        // decides whether an existing output is accepted.
        if (OutputPathInFolder(out, name, &plain) != 0 || RequireFreeOutput(plain, m_force) != 0) {
            m_failed = true;
            return;
        }
        // The lambda runs inside RunWriting under a label with the listed name; it captures entry,
        // plain and m_slot by reference, all alive for the whole call.
        const int result = m_session.RunWriting(DecryptingLabel(name), plain, [&] {
            return m_session.crypt().DecryptToFile(entry.path, plain, m_slot);
        });
        if (result != 0) {
            m_failed = true;
            return;
        }
        // A path is printed only after its file was written, one path per line.
        PrintLine(plain);
    }

    CliSession& m_session;
    QString m_top;
    QString m_target;
    QString m_slot;
    bool m_force;
    bool m_failed = false;
    // Links already warned about, by their full path under the target.
    QSet<QString> m_refusedLinks;
};

// Checks the operands, sets the replace policy, reads the key once, then runs one Extraction over
// the visited folders. The target checks come before the password prompt, so a bad target fails
// without asking for it.
int runExtract(const ParsedCommand& command, CliSession& session)
{
    const QString top = AbsolutePath(command.operands.at(0));
    const QString target = AbsolutePath(command.operands.at(1));
    if (RequireFolder(top) != 0) {
        return ExitFailure;
    }
    // A missing target is accepted; a target that exists as anything but a folder is refused.
    if (QFileInfo::exists(target) && !QFileInfo(target).isDir()) {
        ReportError(NotAFolderText(target));
        return ExitFailure;
    }
    // Writing into the encrypted tree would put decrypted files among the folders being visited.
    if (PathIsInside(target, top)) {
        ReportError(Tr("%1: decrypted files cannot be written into the encrypted folder itself",
                       "%1: 暗号フォルダーの中には復号したファイルを書き込めません")
                        .arg(target));
        return ExitFailure;
    }
    const bool force = command.hasFlag(ForceOption);
    // The check of each output before it is written is only for an early message; an output
    // never replaces a file that appears meanwhile unless asked to.
    session.crypt().setReplaceTargets(force);
    // The key is read once, and the same slot serves every file of every folder.
    QString slot;
    if (ReadKey(session, PasswordPrompt(), &slot) != 0) {
        return ExitFailure;
    }
    Extraction extraction(session, top, target, slot, force);
    const int result = VisitFolders(top, command.hasFlag(RecursiveOption),
                                    [&](const QString& folder) { return extraction.folder(folder); });
    // Exit 0 needs both a visit that returned 0 and no skipped or failed file.
    return result == 0 && !extraction.failed() ? ExitSuccess : ExitFailure;
}

} // namespace

// Builds the command from its name, the operands FOLDER and TARGET, a summary and help text in
// both languages, the -r and --force options, and runExtract as its handler.
CliCommand ExtractCommand()
{
    return {{QStringLiteral("extract"),
             {QStringLiteral("FOLDER"), QStringLiteral("TARGET")},
             Tr("decrypt every file of an encrypted folder", "暗号フォルダーのすべてのファイルを復号する"),
             Tr("Decrypts every encrypted file of FOLDER into the folder TARGET (made when\n"
                "missing) under its original name, with its modification time; with -r the\n"
                "folders below FOLDER are made again below TARGET. Each path written is printed.\n"
                "An existing file is never replaced without --force. Files that are not encrypted\n"
                "with the password, and files of one folder that show the same original name,\n"
                "are skipped with a warning (a sync tool's conflict copy is written as\n"
                "\"NAME (conflict DATE TIME)\" beside NAME, never over it); a file that fails does not stop "
                "the others. Exits\n"
                "with 0 only when every file was written. An interrupted file leaves nothing.\n"
                "Folders it makes are the user's alone (0700). A link that stands in TARGET where\n"
                "a folder of the tree goes is never followed: that folder is skipped with a warning.",
                "FOLDER のすべての暗号ファイルを、元の名前と更新日時でフォルダー TARGET（なければ\n"
                "作ります）に復号します。-r では FOLDER の下のフォルダーも TARGET の下に作ります。\n"
                "書いたパスを一行ずつ表示します。既にあるファイルは --force なしでは置き換えません。\n"
                "そのパスワードで暗号化されていないファイルと、同じフォルダーで同じ元の名前を示す\n"
                "ファイルは警告を出して飛ばします（同期ツールの競合コピーは NAME の横に\n"
                "「NAME (競合 日付 時刻)」として書き、NAME "
                "を置き換えません）。失敗したファイルがあっても他は続けます。すべての\n"
                "ファイルを書けたときだけ 0 で終了します。中断されたファイルは何も残しません。\n"
                "作るフォルダーは本人だけのもの（0700）です。TARGET の中でフォルダーを作る場所に\n"
                "リンクがあるときはたどらず、そのフォルダーを警告を出して飛ばします。"),
             {RecursiveOptionSyntax(),
              {ForceOption, QString(),
               Tr("Replace existing files in TARGET.", "TARGET の既存のファイルを置き換えます。")}}},
            runExtract};
}
