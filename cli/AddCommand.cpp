// kbx add: files and folder trees encrypted into an encrypted folder.

#include "cli/AddKey.h"
#include "cli/CliCommand.h"
#include "cli/CliFiles.h"
#include "cli/CliLanguage.h"
#include "cli/CliMessageService.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/ExitStatus.h"
#include "cli/FolderEntries.h"
#include "cli/FolderIndex.h"
#include "cli/FolderOptions.h"
#include "cli/FolderWriteLock.h"
#include "cli/SharedTexts.h"
#include "engine/ContainerNaming.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/PathText.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

namespace {

// Flag names looked up in the parsed command.
const QString ForceOption = QStringLiteral("force");
const QString MoveOption = QStringLiteral("move");

// Every source checked before anything is written.
int checkSources(const QString& folder, const QStringList& sources, bool recursive)
{
    // The first source with a problem is reported and ends the check, so nothing is written unless
    // every source passes.
    for (const QString& source : sources) {
        QString problem;
        switch (EntryTypeOf(source)) {
        case EntryType::Missing:
            problem = Tr("no such file", "ファイルがありません");
            break;
        case EntryType::Special:
            problem = Tr("not a regular file", "通常のファイルではありません");
            break;
        case EntryType::LinkedFolder:
            problem = Tr("a link to a folder is not followed", "フォルダーへのリンクはたどりません");
            break;
        case EntryType::Folder:
            if (!recursive) {
                problem = Tr("is a folder; give -r to add it with its files",
                             "フォルダーです。中身ごと加えるには -r を指定します");
            } else if (PathIsInside(folder, source)) {
                problem = Tr("holds the encrypted folder itself", "暗号フォルダー自身を含んでいます");
            } else if (const QString found = FindNameNotText(source); !found.isEmpty()) {
                problem = found + QStringLiteral(": ") + NameNotTextReason();
            }
            break;
        case EntryType::File:
            break;
        }
        // Checked for files and for folders that passed the checks above.
        if (problem.isEmpty() && PathIsInside(source, folder)) {
            problem = Tr("lies in the encrypted folder already", "既に暗号フォルダーの中にあります");
        }
        if (!problem.isEmpty()) {
            ReportError(QStringLiteral("%1: %2").arg(source, problem));
            return Result::Failed;
        }
    }
    return 0;
}

// Carries state across all sources of one command: the names of each folder written into, the
// folder/name keys added so far and the count of entries left behind.
class Addition
{
public:
    Addition(CliSession& session, const AddKey& key, bool force, bool move)
        : m_session(session), m_key(key), m_slot(key.slot()), m_force(force), m_move(move)
    {
    }

    // Entries of added folders that were left where they are (links, pipes, devices).
    int skipped() const { return m_skipped; }

    // Brings the index of every folder that received many files up to date, so that the next
    // command finds it current; a few new files are left for the next command to read.
    void updateIndexes()
    {
        // Every folder still cached; folders added with -r have already been handled and dropped
        // by addFolder.
        for (auto it = m_names.begin(); it != m_names.end(); ++it) {
            updateIndex(it.key(), it.value());
        }
    }

    // Stops at the first failure: what was added stays, the rest is untouched.
    int source(const QString& source, const QString& folder)
    {
        return EntryTypeOf(source) == EntryType::Folder ? addFolder(source, folder) : addFile(source, folder);
    }

private:
    void updateIndex(const QString& folder, FolderNames& names)
    {
        // Fewer than RewriteAfterChanges additions leave the index alone; at or above it, the
        // names are loaded again.
        if (names.addedCount() >= FolderNames::RewriteAfterChanges) {
            names.load(m_session.crypt(), folder, m_key.indexOf(folder), m_slot);
        }
    }

    FolderNames* namesOf(const QString& folder)
    {
        // Each folder's names are loaded once and cached. A failed load caches nothing and returns
        // null, so the caller fails.
        auto found = m_names.find(folder);
        if (found == m_names.end()) {
            FolderNames names;
            if (names.load(m_session.crypt(), folder, m_key.indexOf(folder), m_slot) != 0) {
                return nullptr;
            }
            // What a killed add left in the folder goes; a write still running keeps its own.
            names.removeAbandonedPartials();
            found = m_names.insert(folder, std::move(names));
        }
        return &found.value();
    }

    int addFile(const QString& source, const QString& folder)
    {
        FolderNames* names = namesOf(folder);
        if (!names) {
            return Result::Failed;
        }
        ContainerInfo info;
        int status = NotAContainer;
        QString text;
        // Reads the source as a possible container under the intrinsic slot; a failing call ends
        // the addition.
        if (m_session.crypt().GetContainerStatus(source, CryptEngine::IntrinsicSlotName, &info, true, &status,
                                                 &text) != 0) {
            return Result::Failed;
        }
        // Any result other than NotAContainer, or a damaged header, is refused, so a container is
        // never encrypted a second time.
        if (status != NotAContainer || info.damaged) {
            ReportError(Tr("%1: is an encrypted file already; decrypt it first, or copy it into the folder",
                           "%1: 既に暗号ファイルです。先に復号するか、そのままフォルダーにコピーしてください")
                            .arg(source));
            return Result::Failed;
        }
        const QString name = QFileInfo(source).fileName();
        const QString key = folder + QLatin1Char('/') + name;
        // The key is folder/name. Adding a/x.txt and then b/x.txt into the same folder in one
        // command refuses the second, even with --force.
        if (m_added.contains(key)) {
            ReportError(Tr("%1: another file named %2 was added to %3 by this command",
                           "%1: このコマンドで %3 に同じ名前 %2 のファイルを加えたばかりです")
                            .arg(source, name, folder));
            return Result::Failed;
        }
        // The path of the container whose original name is this one, or empty when there is none.
        const QString replaced = names->containerShowing(name);
        // With no container of that name, a plain file stored under it also blocks the addition.
        if (replaced.isEmpty() && names->unencryptedStoredAs(folder, name)) {
            ReportError(Tr("%1: a file of that name that is not encrypted is in %2",
                           "%1: 暗号化されていない同じ名前のファイルが %2 にあります")
                            .arg(source, folder));
            return Result::Failed;
        }
        QString target;
        if (!replaced.isEmpty()) {
            if (!m_force) {
                ReportError(
                    Tr("%1: %2 already holds a file of that name; give --force to replace it",
                       "%1: %2 には同じ名前のファイルが既にあります。置き換えるには --force を指定します")
                        .arg(source, folder));
                return Result::Failed;
            }
            // With --force the existing container's path becomes the target, so it is written over
            // in place.
            target = replaced;
        } else {
            QString fresh;
            // A new generated container name in the folder; failing to make one fails the file.
            if (ContainerName(folder, &fresh) != 0) {
                return Result::Failed;
            }
            target = folder + QLatin1Char('/') + fresh;
        }
        // The encryption runs inside RunWriting with both labels; any nonzero result fails the
        // file, and nothing below runs.
        const int result = m_session.RunWriting(
            EncryptingLabel(name), target,
            [&] { return m_session.crypt().EncryptIntoFolder(source, target, m_slot); }, CheckingLabel(name));
        if (result != 0) {
            return Result::Failed;
        }
        // Containers are kept read-only, as the window keeps them.
        SetAttributeBits(target, FileAttribute::ReadOnly, false);
        // Recorded before printing, so later sources in this command see the name as taken.
        names->added(name, target);
        m_added.insert(key);
        PrintLine(target);
        // The source is removed only after its container was written; if removal fails, the
        // container stays and the command fails.
        if (m_move && !QFile::remove(source)) {
            ReportError(Tr("%1: encrypted, but the file could not be removed",
                           "%1: 暗号化しましたが、ファイルを削除できません")
                            .arg(source));
            return Result::Failed;
        }
        return 0;
    }

    int addFolder(const QString& source, const QString& folder)
    {
        // The source folder's own name becomes a folder of the target.
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        // A link where a folder of the tree goes leads out of the encrypted folder, perhaps into
        // a registered one: nothing is written through it.
        if (QFileInfo(target).isSymLink()) {
            ReportWarning(QStringLiteral("%1: %2").arg(
                target,
                Tr("a link stands where the folder %1 goes; it is not followed, the folder is not added",
                   "フォルダー %1 "
                   "を置く場所にリンクがあります。リンクはたどらず、フォルダーは加えませんでした")
                    .arg(source)));
            // Counted and passed over with success, so the rest is still added; runAdd then exits
            // with failure.
            ++m_skipped;
            return 0;
        }
        QString error;
        // An existing folder is reused; only a missing one is created, with private permissions.
        if (!QFileInfo(target).isDir() && CreateDirectoryTree(target, &error, PrivateFolderMode) != 0) {
            ReportError(QStringLiteral("%1: %2").arg(target, error));
            return Result::Failed;
        }
        // Held while this part of the tree is added; its listing is forgotten with it, as another
        // kbx may write into the folder afterwards.
        FolderWriteLock lock;
        if (lock.Take(target) != 0) {
            return Result::Failed;
        }
        // Declared after the lock, so it runs before the lock is released on every return,
        // failures included. It updates the index and then drops the cached names.
        const auto forget = qScopeGuard([&] {
            if (const auto names = m_names.find(target); names != m_names.end()) {
                updateIndex(target, names.value());
                m_names.erase(names);
            }
        });
        // Links are never followed out of the tree; pipes, sockets and devices stay where they are.
        // Each is named, and the command ends with a failure once the rest is added.
        const QFileInfoList entries =
            QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Name | QDir::DirsFirst);
        for (const QFileInfo& entry : entries) {
            // A link is classed as special before its target is looked at, so neither a linked
            // file nor a linked folder is followed.
            const EntryType type = entry.isSymLink() ? EntryType::Special : EntryTypeOf(entry.filePath());
            if (type == EntryType::Folder) {
                // Recursion goes into the new folder; the first failure anywhere below ends the
                // whole addition.
                if (addFolder(entry.filePath(), target) != 0) {
                    return Result::Failed;
                }
            } else if (type == EntryType::File) {
                if (addFile(entry.filePath(), target) != 0) {
                    return Result::Failed;
                }
            } else {
                ReportWarning(QStringLiteral("%1: %2").arg(
                    entry.filePath(),
                    entry.isSymLink()
                        ? Tr("a link is not followed; not added", "リンクはたどりません。加えませんでした")
                        : Tr("not a regular file; not added",
                             "通常のファイルではありません。加えませんでした")));
                ++m_skipped;
            }
        }
        if (m_move) {
            // The result is ignored: a folder still holding skipped entries or anything else
            // stays.
            QDir().rmdir(source); // only when nothing was left in it
        }
        return 0;
    }

    CliSession& m_session;
    // A reference: the AddKey must outlive this object, as it does in runAdd.
    const AddKey& m_key;
    QString m_slot;
    bool m_force;
    bool m_move;
    // Cached names, keyed by folder path.
    QHash<QString, FolderNames> m_names;
    QSet<QString> m_added;
    int m_skipped = 0;
};

int runAdd(const ParsedCommand& command, CliSession& session)
{
    // The first operand is the folder and the rest are sources. All are made absolute, so the
    // containment checks compare paths of the same form.
    const QString folder = AbsolutePath(command.operands.at(0));
    QStringList sources;
    for (const QString& operand : command.operands.mid(1)) {
        sources.append(AbsolutePath(operand));
    }
    // Every source is checked before any lock or password is taken.
    if (RequireFolder(folder) != 0 || checkSources(folder, sources, command.hasFlag(RecursiveOption)) != 0) {
        return ExitFailure;
    }
    // Another kbx writing into the folder is waited for before its files are read: the password
    // is checked against them, and their names against the new ones.
    FolderWriteLock lock;
    // The lock comes before the key, so the password is checked against files no other kbx is
    // writing at that moment.
    if (lock.Take(folder) != 0) {
        return ExitFailure;
    }
    AddKey key(session);
    if (key.Take(folder) != 0) {
        return ExitFailure;
    }
    Addition addition(session, key, command.hasFlag(ForceOption), command.hasFlag(MoveOption));
    // Runs on every return, including a failure part-way, so the indexes cover what was added; it
    // is declared after the lock, so it runs before the lock is released.
    const auto indexes = qScopeGuard([&] { addition.updateIndexes(); });
    for (const QString& source : sources) {
        if (addition.source(source, folder) != 0) {
            return ExitFailure;
        }
    }
    // Anything left behind makes the exit a failure, even though everything else was added.
    return addition.skipped() > 0 ? ExitFailure : ExitSuccess;
}

} // namespace

CliCommand AddCommand()
{
    // The help's %1, in both languages, is filled with the lock's longest wait in seconds.
    return {
        {QStringLiteral("add"),
         {QStringLiteral("FOLDER"), QStringLiteral("FILE")},
         Tr("encrypt files into an encrypted folder", "ファイルを暗号フォルダーに暗号化して加える"),
         Tr("Encrypts each FILE into the encrypted folder FOLDER under a generated name, as\n"
            "the window does; with -r a folder is added with its files as a folder of FOLDER.\n"
            "The container paths written are printed. The password must open the files\n"
            "already in FOLDER; into a folder without any it is a new one (typed twice on a\n"
            "terminal). A file whose original name FOLDER already shows is replaced only with\n"
            "--force. With --move each file is removed once its encrypted file is written and\n"
            "checked. The first failure ends the command; what was added stays. Partial\n"
            "files that an interrupted add left in a folder are removed first. Links,\n"
            "pipes, sockets and devices in a folder added with -r are left where they are,\n"
            "and so is a folder of the tree whose place in FOLDER a link takes; each is named\n"
            "in a warning, and the command then exits with 1 once the rest is added. Two kbx\n"
            "commands that write into one folder take turns: the second waits, with a note,\n"
            "until the first has ended (for %1 seconds at most, then it fails).\n"
            "A folder registered in the Kurabox window is written only while the window is\n"
            "not running: kbx then holds the window's lock, so the window cannot start\n"
            "meanwhile, checks the password against the registered folder, stores the\n"
            "folder's hint and refuses a folder registered read-only. The window brings the\n"
            "folder's metadata up to date from the files when it next shows the folder.\n"
            "Whether a name is taken is answered from an index of the folder's names, so that\n"
            "a large folder is not read file by file: in a registered folder the window's own\n"
            "metadata, elsewhere a private file of kbx in $XDG_CACHE_HOME/kurabox/folder-index,\n"
            "enciphered under the folder's password (kbx ls keeps the same). A file that\n"
            "changed since the index was written (its times, size or inode differ) is read\n"
            "from its header.",
            "各 FILE を、ウィンドウと同じく生成した名前で暗号フォルダー FOLDER に暗号化します。\n"
            "-r ではフォルダーを中身ごと FOLDER のフォルダーとして加えます。書いた暗号ファイルの\n"
            "パスを表示します。パスワードは FOLDER に既にあるファイルを開けるものでなければなり\n"
            "ません。暗号ファイルがないフォルダーでは新しいパスワードです（端末では二度入力）。\n"
            "FOLDER に同じ元の名前のファイルがあるときは --force のときだけ置き換えます。--move\n"
            "では暗号ファイルを書いて確認した後に元のファイルを削除します。最初の失敗で終わり、\n"
            "それまでに加えたものは残ります。中断された追加が残した書きかけのファイルは先に\n"
            "削除します。-r で加えるフォルダーの中のリンク、パイプ、ソケット、\n"
            "デバイスはそのまま残し、FOLDER の中でリンクが場所を占めているフォルダーも加えません。\n"
            "それぞれを警告で示し、そのときは残りを加えた後に 1 で終了します。一つのフォルダーに\n"
            "書き込む kbx のコマンドは順番に動きます。後のコマンドは情報を表示して先のコマンドの\n"
            "終了を待ちます（最大 %1 秒。過ぎると失敗します）。\n"
            "Kurabox のウィンドウに登録されたフォルダーには、ウィンドウが動いていないときだけ\n"
            "書き込みます。その間 kbx がウィンドウのロックを持つので、ウィンドウは起動できません。\n"
            "パスワードは登録されたフォルダーで確かめ、フォルダーのヒントを記録し、読み取り専用で\n"
            "登録されたフォルダーは断ります。フォルダーのメタデータは、ウィンドウが次にその\n"
            "フォルダーを表示するときにファイルから更新します。\n"
            "名前が使われているかどうかはフォルダーの名前の索引で確かめるので、大きなフォルダーでも\n"
            "ファイルを一つずつ読みません。索引は、登録されたフォルダーではウィンドウのメタデータ、\n"
            "それ以外では $XDG_CACHE_HOME/kurabox/folder-index にある kbx 専用のファイルで、\n"
            "フォルダーのパスワードで暗号化されています（kbx ls も同じ索引を使います）。索引を書いた後に\n"
            "変わったファイル（日時、サイズ、inode のいずれかが違うもの）はヘッダーから読みます。")
             .arg(FolderWriteLock::MaxWaitSeconds),
         {RecursiveOptionSyntax(),
          {MoveOption, QString(),
           Tr("Remove each file once it is encrypted.", "暗号化したファイルを削除します。")},
          {ForceOption, QString(),
           Tr("Replace an encrypted file that shows the same name.",
              "同じ名前を示す暗号ファイルを置き換えます。")}},
         true},
        runAdd};
}
