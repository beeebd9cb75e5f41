// kbx upgrade: the encrypted files of a folder converted to the strong format in place.

#include "cli/AddKey.h"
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
#include "cli/FolderWriteLock.h"
#include "cli/SharedTexts.h"
#include "engine/CryptEngine.h"
#include "engine/StrongFormat.h"
#include "util/PathText.h"

#include <QFileInfo>
#include <QSet>

#include <optional>

namespace {

class Upgrade
{
public:
    // A folder that writes in the strong format already (a registered strong folder, or one whose
    // files are) keeps its salt.
    Upgrade(CliSession& session, const QString& slot)
        : m_session(session), m_slot(slot), m_params(CryptEngine::instance().StrongWriting(slot))
    {
    }

    int folder(const QString& folder)
    {
        FolderWriteLock lock;
        if (lock.Take(folder) != 0) {
            return -1;
        }
        // What a killed add or conversion left goes first, as add does; a write still running
        // keeps its own.
        ContainerCrypt::RemovePartialFiles(folder);
        QList<ClassifiedEntry> entries;
        if (ListFolderEntries(m_session.crypt(), folder, m_slot, &entries) != 0) {
            return -1;
        }
        adoptParamsOf(entries);
        // What a stopped run left beside a file still to convert is cleared by its conversion.
        QSet<QString> ownPartials;
        for (const ClassifiedEntry& entry : entries) {
            if (entry.kind == ClassifiedEntry::Encrypted && entry.formatVersion == 1) {
                ownPartials.insert(ContainerCrypt::PartialPathFor(entry.path));
            }
        }
        for (const ClassifiedEntry& entry : entries) {
            if (entry.kind == ClassifiedEntry::Subfolder ||
                (entry.kind == ClassifiedEntry::Partial && ownPartials.contains(entry.path))) {
                continue;
            }
            if (entry.kind == ClassifiedEntry::Partial) {
                ReportWarning(Tr("%1: skipped: a write into it is still running",
                                 "%1: 飛ばしました: まだ書き込み中です")
                                  .arg(entry.path));
                m_failed = true;
                continue;
            }
            if (entry.kind != ClassifiedEntry::Encrypted) {
                WarnSkipped(entry);
                m_failed = true;
                continue;
            }
            if (entry.formatVersion == 2) {
                continue;
            }
            // A link's file lies elsewhere and may be another folder's: it is not this folder's to
            // replace, and replacing the link would leave its file in the old format. The folder
            // still shows a file of the old format, so the command does not succeed.
            if (QFileInfo(entry.path).isSymLink()) {
                ReportWarning(
                    Tr("%1: skipped: a link is not converted; convert the file it leads to",
                       "%1: 飛ばしました: リンクは変換しません。リンク先のファイルを変換してください")
                        .arg(entry.path));
                m_failed = true;
                continue;
            }
            convert(entry);
        }
        return 0;
    }

    bool failed() const { return m_failed; }

private:
    // The files of one folder share one salt, so that one derivation opens them all: a folder
    // that already holds strong containers (an earlier run that was stopped) lends its limits.
    void adoptParamsOf(const QList<ClassifiedEntry>& entries)
    {
        if (m_params) {
            return;
        }
        for (const ClassifiedEntry& entry : entries) {
            if (entry.kind != ClassifiedEntry::Encrypted || entry.formatVersion != 2) {
                continue;
            }
            ContainerInfo info;
            StrongFormat::Header header;
            if (m_session.crypt().ReadContainerInfo(entry.path, &info, m_slot, false) == 0 &&
                StrongFormat::ParseHeaderImage(info.header, &header)) {
                m_params = header.params;
                return;
            }
        }
    }

    void convert(const ClassifiedEntry& entry)
    {
        if (!m_params) {
            m_params = StrongKey::NewParams();
        }
        CryptEngine::instance().SetStrongWriting(m_slot, m_params);
        bool converted = false;
        const int result = m_session.RunWriting(UpgradingLabel(entry.name), entry.path, [&] {
            return m_session.crypt().ConvertToStrong(entry.path, m_slot, &converted);
        });
        if (result != 0) {
            m_failed = true;
            return;
        }
        if (converted) {
            PrintLine(entry.path);
        }
    }

    static QString UpgradingLabel(const QString& name) { return Tr("Converting %1", "変換中 %1").arg(name); }

    CliSession& m_session;
    QString m_slot;
    std::optional<StrongKey::Params> m_params;
    bool m_failed = false;
};

int runUpgrade(const ParsedCommand& command, CliSession& session)
{
    const QString top = AbsolutePath(command.operands.at(0));
    if (RequireFolder(top) != 0) {
        return ExitFailure;
    }
    // Another kbx writing into the folder is waited for before its files are read.
    FolderWriteLock lock;
    if (lock.Take(top) != 0) {
        return ExitFailure;
    }
    // A folder registered in the window is converted only while the window is not running (it
    // might be writing a file back), and becomes a strong folder itself.
    AddKey key(session);
    key.setMakeStrong(true);
    if (key.Take(top) != 0) {
        return ExitFailure;
    }
    Upgrade upgrade(session, key.slot());
    const int result = VisitFolders(top, command.hasFlag(RecursiveOption),
                                    [&](const QString& folder) { return upgrade.folder(folder); });
    return result == 0 && !upgrade.failed() ? ExitSuccess : ExitFailure;
}

} // namespace

CliCommand UpgradeCommand()
{
    return {
        {QStringLiteral("upgrade"),
         {QStringLiteral("FOLDER")},
         Tr("convert an encrypted folder to the new format (002)",
            "暗号フォルダーを新しい暗号形式に変換する"),
         Tr("Converts every encrypted file of FOLDER (with -r, of the folders below it too)\n"
            "from format 001 to format 002: a key made from the password with Argon2id and a\n"
            "salt, and content that is authenticated chunk by chunk. The compressed content is\n"
            "carried over; each new file is written beside the old one, read back whole and\n"
            "only then put in its place, so an interruption at any moment leaves every file\n"
            "whole in the old format or the new one: run the command again to go on. The files\n"
            "of one run share one salt. Each path converted is printed. Files of a different\n"
            "password and files that cannot be read are skipped with a warning, and so are\n"
            "links (the file a link leads to is converted where it lies, never through the\n"
            "link). Partial files that an interrupted add or conversion left are removed first.\n"
            "Exits with 0 only when every encrypted file the folder shows, links included, is\n"
            "in format 002. Another kbx writing into a folder is waited for, as by add.\n"
            "A folder registered in the window\n"
            "is converted only while the window is not running, with the registered password;\n"
            "it then becomes a folder of format 002 itself (its new files are written so).",
            "FOLDER のすべての暗号ファイル（-r では下のフォルダーのものも）を形式 001 から形式 002\n"
            "に変換します。形式 002 はパスワードと salt から Argon2id で鍵を作り、内容をかたまり\n"
            "ごとに認証します。圧縮した内容はそのまま移し、新しいファイルを古いファイルの横に\n"
            "書いて全体を読み返してから置き換えるので、いつ中断してもどのファイルも古い形式か\n"
            "新しい形式で欠けずに残ります。続けるにはもう一度実行してください。一度の実行で\n"
            "変換するファイルは同じ salt を使います。変換したパスを一行ずつ表示します。別の\n"
            "パスワードのファイルと読めないファイルは警告を出して飛ばし、リンクも同じく飛ばします\n"
            "（リンク先のファイルはその場所で変換し、リンクを通しては変換しません）。中断された\n"
            "追加や変換が残した書きかけのファイルは先に削除します。フォルダーが示すすべての暗号\n"
            "ファイル（リンクを含む）が形式 002 になったときだけ 0 で終了します。フォルダーに\n"
            "書き込んでいる別の kbx は、add と同じく終了を待ちます。ウィンドウに登録されたフォルダーは、\n"
            "ウィンドウが動いていないときだけ、登録したパスワードで変換し、フォルダー自体も\n"
            "形式 002 のフォルダー（新しいファイルも形式 002 で書く）になります。"),
         {RecursiveOptionSyntax()}},
        runUpgrade};
}
