/*
 * Hands items of one registered folder out of the store, as plain files, as copies of their
 * containers, or as containers re-encrypted under a temporary password, and removes the plain
 * copies afterwards. openArea fixes m_root and m_storeFolder from the first item and prepares the
 * take-out area. checks writes back changed working copies and refuses items still decrypted;
 * takeOutPlain or takeOutEncrypted then prepares the files, verify compares them with the items,
 * and the take-out dialog hands them over. Run ends by wiping the take-out area. For drags, the
 * same steps are split into PrepareDragOut and then FinishDragOut or AbandonDragOut, which reuse
 * the state openArea set; cleanUp sets m_removed when a source is deleted.
 */
#include "operations/takeout/TakeOut.h"

#include "engine/ContainerCrypt.h"
#include "engine/ContainerNaming.h"
#include "engine/CryptEngine.h"
#include "operations/common/StoreEntries.h"
#include "operations/open/OpenFiles.h"
#include "operations/open/WriteBackCopies.h"
#include "operations/tools/FolderProblems.h"
#include "platform/Platform.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/MetadataLocation.h"
#include "store/working/TakeOutArea.h"
#include "store/working/WorkingAreaNames.h"
#include "store/working/WorkingCopyPaths.h"
#include "util/BusyState.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PromptService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"
#include "util/ShellOperations.h"
#include "util/WipeDelete.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// One flag per item, in the same order: "1" for a folder, "0" otherwise, for the dialog's request.
QStringList KindsOf(const QStringList& items)
{
    QStringList kinds;
    for (const QString& item : items) {
        kinds.append(QFileInfo(item).isDir() ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return kinds;
}

void SetReadOnly(const QStringList& paths, bool readOnly)
{
    for (const QString& path : paths) {
        if (QFileInfo::exists(path)) {
            // The attribute call takes the opposite sense: readOnly true passes false to
            // SetAttributeBits; paths that no longer exist are skipped.
            SetAttributeBits(path, FileAttribute::ReadOnly, !readOnly);
        }
    }
}

// Runs a question outside the busy state (the user's time is not the operation's).
int OutsideBusy(const std::function<int()>& ask)
{
    BusyState& services = BusyState::instance();
    const bool busy = services.IsBusy();
    if (busy) {
        // Busy is ended only when it was on, and restored only then, so a call outside any busy
        // state leaves it off.
        services.EndBusy();
    }
    const int result = ask();
    if (busy) {
        services.BeginBusy();
    }
    return result;
}

} // namespace

int TakeOut::openArea(const QStringList& items)
{
    // m_removed starts false for each take-out. Only the first item decides the root and store
    // folder; a missing root, an empty store folder or NoLocation fails before any area is made.
    m_removed = false;
    if (items.isEmpty()) {
        return Result::Failed;
    }
    RegisteredFolderTable& table = m_store.folders();
    m_root = table.FindRegisteredRoot(items.first(), 0);
    m_storeFolder = table.StoreFolderOf(m_root, 0);
    if (m_root.isEmpty() || m_storeFolder.isEmpty() || MetadataLocation::IsNoLocation(m_storeFolder)) {
        return Result::Failed;
    }
    return PrepareTakeOutArea(TakeOutAreaKind::Open, m_storeFolder, true);
}

int TakeOut::PrepareDragOut(const QStringList& items, QStringList* copies, QString* errorText)
{
    // The messages of a refusal are kept for after the drag.
    class Collecting : public MessageService
    {
    public:
        // Nothing is shown: only the first text is kept for errorText, and each ShowMessage,
        // questions included, returns its style's default button.
        MsgButton ShowMessage(const QString& text, const MessageStyle& style) override
        {
            if (first.isEmpty()) {
                first = text;
            }
            return style.defaultButton;
        }
        QString first;
    } collecting;
    MessageService& previous = MessageService::instance();
    MessageService::install(&collecting);
    // No step returns early, so the previous service is reinstalled below on every outcome.
    int result = openArea(items);
    if (result == 0) {
        result = checks(Decrypted, items);
    }
    if (result == 0) {
        result = m_open.DecryptSelection(items, true, false, false, true);
    }
    // copies gets one take-out path per item, in item order, even after a failure, so
    // FinishDragOut and cleanUp can pair them by index.
    copies->clear();
    for (const QString& item : items) {
        copies->append(m_store.copyPaths().TakeOutCopyPathOf(item));
    }
    if (result == 0) {
        result = verify(items, *copies, Msg::TakeOutDecryptedFolderMissing,
                        Msg::TakeOutDecryptedFolderIncomplete, Msg::TakeOutDecryptedFileMissing);
    }
    MessageService::install(&previous);
    *errorText = collecting.first;
    return result;
}

int TakeOut::FinishDragOut(const QStringList& items, const QStringList& copies)
{
    // moved is true: an item whose copy the drag took away has its source deleted, and copies
    // still present are wiped.
    const int result = cleanUp(items, copies, true);
    WipeDelete(m_storeFolder + QLatin1Char('/') + WorkingArea::TakeOut, true);
    PrepareTakeOutArea(TakeOutAreaKind::Close, m_storeFolder, true);
    return result;
}

void TakeOut::AbandonDragOut()
{
    // Nothing is done while no store folder is set.
    if (!m_storeFolder.isEmpty()) {
        WipeDelete(m_storeFolder + QLatin1Char('/') + WorkingArea::TakeOut, true);
        PrepareTakeOutArea(TakeOutAreaKind::Close, m_storeFolder, true);
    }
}

int TakeOut::Run(Type type, const QStringList& items)
{
    if (openArea(items) != 0) {
        return Result::Failed;
    }
    int result = checks(type, items);
    if (result == 0) {
        // The three encrypted types go to takeOutEncrypted; every other type is handed out plain.
        result = type == Encrypted || type == NewPassword || type == NewPasswordForMail
                     ? takeOutEncrypted(type, items)
                     : takeOutPlain(type, items);
    }
    BusyState& services = BusyState::instance();
    // The erasing text is shown only when the take-out failed; the wipe below runs in either case.
    if (result != 0) {
        services.SetBusyText(MsgA(Msg::ErasingCopies));
    }
    // No plain copy survives a take-out, however it ended.
    const QString area = m_storeFolder + QLatin1Char('/') + WorkingArea::TakeOut;
    WipeDelete(area, true);
    if (result != 0) {
        services.ClearBusyText();
    }
    PrepareTakeOutArea(TakeOutAreaKind::Close, m_storeFolder, true);
    return result;
}

int TakeOut::checks(Type type, const QStringList& items)
{
    for (const QString& item : items) {
        // Folder items whose names RefuseNameNotText rejects stop the take-out, whatever its type.
        if (QFileInfo(item).isDir() && RefuseNameNotText(item)) {
            return Result::Failed;
        }
    }
    // Unchanged hands out the containers themselves, so the problem scan and working-copy checks
    // below apply only to the other types; RefuseIfDecrypted still runs for all of them.
    if (type != Unchanged) {
        for (const QString& item : items) {
            FolderProblemReport report;
            if (QFileInfo(item).isDir() && ScanFolderForProblems(m_store, item, true, false, &report) != 0) {
                return Result::Failed;
            }
        }
        // Copies that are out: one still open stops; changed ones are written back first.
        QStringList changed;
        for (const QString& item : items) {
            const QString copy = m_store.copyPaths().WorkingCopyPathOf(item);
            if (MetadataLocation::IsNoLocation(copy) || !QFileInfo::exists(copy)) {
                continue;
            }
            QStringList copies;
            // A folder item's working copy is a tree: every file in it, hidden and system ones
            // included, is checked.
            if (QFileInfo(copy).isDir()) {
                QDirIterator it(copy, QDir::Files | QDir::Hidden | QDir::System,
                                QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    copies.append(it.next());
                }
            } else {
                copies.append(copy);
            }
            for (const QString& file : std::as_const(copies)) {
                if (Platform::instance().IsOpenByOtherProcess(file)) {
                    ShowMessage(MsgA(Msg::TakeOutFileInUse) + QFileInfo(file).fileName(),
                                MessageStyle::warning());
                    return Result::Failed;
                }
                QString proposal;
                const QString container = m_store.copyPaths().ContainerPathOf(file, true, &proposal);
                // Changed is judged by last-write times alone, through IsChanged, not by origin
                // records.
                if (WriteBackCopies::IsChanged(file, container)) {
                    changed.append(file);
                }
            }
        }
        if (!changed.isEmpty()) {
            // Changed copies need the user's yes and a writeBack callback; declining, an unset
            // callback or a failed write-back each stop the take-out.
            if (ShowMessage(MsgA(Msg::TakeOutUnwrittenChangesQuestion), MessageStyle::question()) !=
                    MsgButton::Yes ||
                !writeBack || writeBack(changed) != 0) {
                return Result::Failed;
            }
        }
    }
    return m_open.RefuseIfDecrypted(items);
}

int TakeOut::verify(const QStringList& items, const QStringList& copies, Msg folderMissing, Msg countDiffers,
                    Msg fileMissing)
{
    // items and copies are paired by index. Folders must match in entry count: 12 entries below
    // the item and 11 below the copy show ": 12" and ": 11" after the countDiffers text, and the
    // check fails.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QFileInfo item(items.at(i));
        const QFileInfo copy(copies.at(i));
        if (item.isDir()) {
            if (!copy.isDir()) {
                ShowError(MsgA(folderMissing));
                return Result::Failed;
            }
            const qint64 original = CountEntriesBelow(item.filePath());
            const qint64 prepared = CountEntriesBelow(copy.filePath());
            if (original != prepared) {
                const QString count = Tr(": %1\n", "：%1\n");
                ShowError(MsgA(countDiffers) + count.arg(original) + count.arg(prepared));
                return Result::Failed;
            }
        } else if (!copy.isFile()) {
            ShowError(MsgA(fileMissing));
            return Result::Failed;
        }
    }
    return Result::Ok;
}

int TakeOut::takeOutPlain(Type type, const QStringList& items)
{
    const bool readOnly = m_store.folders().IsReadOnlyFolder(m_root, 0);
    QStringList handed;
    // Unchanged hands out the containers themselves, passed through SetReadOnly false for the
    // dialog unless the folder is read-only, and SetReadOnly true after it, whatever the dialog
    // returned.
    if (type == Unchanged) {
        handed = items;
        if (!readOnly) {
            SetReadOnly(handed, false);
        }
    } else {
        // Other types decrypt into the take-out area and hand out those copies, first checked
        // against the items.
        if (m_open.DecryptSelection(items, true, false, false, true) != 0) {
            return Result::Failed;
        }
        for (const QString& item : items) {
            handed.append(m_store.copyPaths().TakeOutCopyPathOf(item));
        }
        if (verify(items, handed, Msg::TakeOutDecryptedFolderMissing, Msg::TakeOutDecryptedFolderIncomplete,
                   Msg::TakeOutDecryptedFileMissing) != 0) {
            return Result::Failed;
        }
    }
    TakeOutDialogRequest request;
    request.type = type;
    request.paths = handed;
    request.kinds = KindsOf(items);
    request.readOnly = readOnly;
    request.root = m_root;
    TakeOutDialogResult outcome;
    const int shown = PromptService::instance().ShowTakeOut(request, &outcome);
    if (type == Unchanged) {
        SetReadOnly(handed, true);
        return Result::Ok;
    }
    // A failed dialog fails the take-out, and nothingToClean ends it with Ok; neither cleans up
    // here, since Run wipes the area afterwards.
    if (shown != 0 || outcome.nothingToClean) {
        return shown == 0 ? Result::Ok : Result::Failed;
    }
    // Sources are deleted only for Decrypted when the dialog reports the items moved.
    return cleanUp(items, handed, type == Decrypted && outcome.moved);
}

int TakeOut::cleanUp(const QStringList& items, const QStringList& copies, bool moved)
{
    BusyState& services = BusyState::instance();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCoreApplication::processEvents();
        const QString& item = items.at(i);
        const QString& copy = copies.at(i);
        // present tells whether the take-out copy is still where it was prepared; an absent one
        // with moved set is taken as moved out, so its source item is deleted.
        const bool present = QFileInfo::exists(copy);
        if (QFileInfo(item).isDir()) {
            if (present) {
                services.SetBusyText(MsgA(Msg::ErasingCopies));
                const int wiped = WipeDelete(copy, true);
                services.ClearBusyText();
                if (wiped != 0) {
                    ShowError(MsgA(Msg::TakeOutDecryptedFolderNotErased) + QLatin1Char('\n') + copy);
                    return Result::Failed;
                }
            } else if (moved) {
                // Folder sources go through ShellDelete, and file sources through QFile::remove
                // after their attribute is reset; the first failure stops the rest.
                if (ShellDelete({item}) != 0) {
                    ShowError(MsgA(Msg::TakeOutSourceFolderNotDeleted));
                    return Result::Failed;
                }
                m_removed = true;
            }
        } else if (present) {
            // The copy's attribute is reset before the wipe, as SetReadOnly false would do.
            SetAttributeBits(copy, FileAttribute::ReadOnly, true);
            if (WipeDelete(copy, false) != 0) {
                ShowError(MsgA(Msg::TakeOutDecryptedFileNotErased));
                return Result::Failed;
            }
        } else if (moved) {
            SetAttributeBits(item, FileAttribute::ReadOnly, true);
            if (!QFile::remove(item)) {
                ShowError(MsgA(Msg::TakeOutSourceFileNotDeleted) + QLatin1Char('\n') + item);
                return Result::Failed;
            }
            m_removed = true;
        }
    }
    return Result::Ok;
}

int TakeOut::takeOutEncrypted(Type type, const QStringList& items)
{
    const QString staging = m_storeFolder + QLatin1Char('/') + WorkingArea::Staging;
    // The staging area is emptied and recreated with mode 0700, so only the owner can read what is
    // prepared there.
    if ((QFileInfo::exists(staging) && WipeDelete(staging, true) != 0) ||
        CreateDirectoryTree(staging, nullptr, 0700) != 0) {
        ShowError(MsgA(Msg::TakeOutScratchNotEmptied));
        return Result::Failed;
    }
    SettingsRecord& settings = m_store.settings();
    PromptService& prompts = PromptService::instance();
    QStringList prepared; // the copies below "Re", in the order of the items
    // The naming asked for is the setting from now on.
    bool originalNames = settings.encryptedTakeOutName == EncryptedTakeOutName::OriginalName;
    const auto keepNaming = [&settings, &originalNames] {
        settings.encryptedTakeOutName =
            originalNames ? EncryptedTakeOutName::OriginalName : EncryptedTakeOutName::StoredName;
    };
    if (type == Encrypted) {
        const int asked = OutsideBusy([&] { return prompts.AskTakeOutNaming(&originalNames); });
        // A cancelled prompt returns Ok; nothing has been prepared yet.
        if (asked != 0) {
            return Result::Ok;
        }
        keepNaming();
        for (const QString& item : items) {
            // Copies keep their times and permissions (a read-only container stays read-only).
            const QString target = staging + QLatin1Char('/') + QFileInfo(item).fileName();
            // target is the name the copied container is expected to have in staging; verify
            // checks it below.
            if (ShellCopy({item}, staging) != 0) {
                ShowError(MsgA(Msg::TakeOutFolderNotCreated) + QStringLiteral("\n\n") + target);
                return Result::Failed;
            }
            prepared.append(target);
        }
    } else {
        QString password;
        QString hint;
        const int asked = OutsideBusy([&] {
            return prompts.AskTakeOutPassword(type == NewPasswordForMail, &password, &hint, &originalNames);
        });
        if (asked != 0) {
            // A cancelled prompt may still have filled the password, so it is wiped before
            // returning Ok.
            SecureWipe(password);
            return Result::Ok;
        }
        keepNaming();
        // The temporary key is stored in a slot whose name is then passed to EncryptIntoFolder
        // where a root would go; an empty slot means it could not be set.
        const QString slot = m_store.engine().SetTemporaryKey(password, hint);
        SecureWipe(password);
        // DecryptSelection makes the plain take-out copies that TakeOutCopyPathOf names below.
        if (slot.isEmpty() || m_open.DecryptSelection(items, false, false, false, true) != 0) {
            return Result::Failed;
        }
        // Each plain copy becomes a container of the new password below "Re"; the plain copies
        // go with the "To" area when the take-out ends.
        std::function<int(const QString&, const QString&)> encryptTree = [&](const QString& from,
                                                                             const QString& to) {
            // Mirrors from into to: subfolders keep their names, each file becomes a container
            // with a fresh stored name from ContainerName, and the first failure stops the whole
            // tree.
            if (CreateDirectoryTree(to, nullptr, 0700) != 0) {
                ShowError(MsgA(Msg::TakeOutFolderNotCreated));
                return int(Result::Failed);
            }
            const QFileInfoList entries = QDir(from).entryInfoList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& entry : entries) {
                if (entry.isDir()) {
                    if (encryptTree(entry.filePath(), to + QLatin1Char('/') + entry.fileName()) != 0) {
                        return int(Result::Failed);
                    }
                    continue;
                }
                QString name;
                if (ContainerName(to, &name) != 0 ||
                    m_store.crypt().EncryptIntoFolder(entry.filePath(), to + QLatin1Char('/') + name, slot) !=
                        0) {
                    return int(Result::Failed);
                }
            }
            return int(Result::Ok);
        };
        for (const QString& item : items) {
            const QString copy = m_store.copyPaths().TakeOutCopyPathOf(item);
            if (QFileInfo(item).isDir()) {
                const QString target = staging + QLatin1Char('/') + QFileInfo(item).fileName();
                if (encryptTree(copy, target) != 0) {
                    return Result::Failed;
                }
                prepared.append(target);
                continue;
            }
            QString name;
            // A file item becomes one container with a fresh stored name directly in staging.
            if (ContainerName(staging, &name) != 0 ||
                m_store.crypt().EncryptIntoFolder(copy, staging + QLatin1Char('/') + name, slot) != 0) {
                return Result::Failed;
            }
            prepared.append(staging + QLatin1Char('/') + name);
        }
    }
    if (verify(items, prepared, Msg::TakeOutPreparedFolderMissing, Msg::TakeOutPreparedFolderIncomplete,
               Msg::TakeOutPreparedFileMissing) != 0) {
        return Result::Failed;
    }
    // The names the copies are handed out under.
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Only file items are renamed, and only when OriginalName was chosen; folders keep the
        // item's name.
        if (QFileInfo(items.at(i)).isDir() ||
            settings.encryptedTakeOutName != EncryptedTakeOutName::OriginalName) {
            continue;
        }
        const QString original = QFileInfo(m_store.copyPaths().TakeOutCopyPathOf(items.at(i))).fileName();
        // The plain name comes from the take-out copy path: an item whose copy is named report.pdf
        // is handed out as report.pdf.kbxf in staging.
        const QString named = staging + QLatin1Char('/') + original + QStringLiteral(".kbxf");
        if (std::rename(QFile::encodeName(prepared.at(i)).constData(),
                        QFile::encodeName(named).constData()) != 0) {
            ShowError(MsgA(Msg::TakeOutRenameFailed) + QStringLiteral("\n( ") + prepared.at(i) +
                      QStringLiteral(" )"));
            return Result::Failed;
        }
        prepared[i] = named;
    }
    // Prepared files are passed through SetReadOnly false unless keepTakenOutReadOnly is set, in
    // which case they stay as they are.
    if (!settings.keepTakenOutReadOnly) {
        SetReadOnly(prepared, false);
    }
    TakeOutDialogRequest request;
    request.type = type;
    request.paths = prepared;
    request.kinds = KindsOf(items);
    request.readOnly = m_store.folders().IsReadOnlyFolder(m_root, 0);
    request.root = m_root;
    TakeOutDialogResult outcome;
    // The dialog's outcome is not used: staging is wiped and recreated empty afterwards, and the
    // take-out reports Ok.
    PromptService::instance().ShowTakeOut(request, &outcome);
    // Containers are never removed by these types: what is left below "Re" goes.
    WipeDelete(staging, true);
    CreateDirectoryTree(staging, nullptr, 0700);
    return Result::Ok;
}
