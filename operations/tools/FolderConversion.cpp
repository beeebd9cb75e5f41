/*
 * Converts every older-format ("001") container of a logged-in registered folder and its
 * subfolders to the strong format. Run checks the folder, asks the user, and then upgrades the
 * folder's own record before any file. It does this so that every container written from then on,
 * converted ones included, is in the strong format. collect then gathers the version-1 containers
 * and counts in m_skipped what it must leave. Run converts them one by one and reports byte
 * progress across the whole run. At the end it syncs the metadata of each folder whose files
 * changed and reports the counts.
 */
#include "operations/tools/FolderConversion.h"

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "operations/check/ClassifiedFiles.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "store/metadata/FolderMetadata.h"
#include "store/metadata/MetadataListing.h"
#include "util/BusyState.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QFileInfo>
#include <QSet>

namespace {

// The engine's progress of one file, shown as part of the whole run.
class RunProgress : public ProgressObserver
{
public:
    // before is the bytes of the files already done and total is the bytes of all of them. For
    // files of 100 and 300 bytes, the second file at 50 bytes done shows 150 of 400.
    RunProgress(ProgressObserver* shown, qint64 before, qint64 total)
        : m_shown(shown), m_before(before), m_total(total)
    {
    }
    // The file's own total is ignored, and nothing is shown when no observer was set.
    void progress(qint64 done, qint64) override
    {
        if (m_shown) {
            m_shown->progress(m_before + done, m_total);
        }
    }

private:
    ProgressObserver* m_shown;
    qint64 m_before;
    qint64 m_total;
};

// Puts the folder path two line breaks below the text of each message.
QString shownRoot(const QString& root)
{
    return QStringLiteral("\n\n") + root;
}

} // namespace

int FolderConversion::Run(const QString& root)
{
    m_converted = 0;
    m_skipped = 0;
    CryptEngine& engine = m_store.engine();
    RegisteredFolderTable& table = m_store.folders();
    // An empty root, or one for which the engine has no key slot, fails without a message.
    const int index = root.isEmpty() ? -1 : engine.findSlot(root);
    if (index < 0) {
        return Result::Failed;
    }
    if (table.IsReadOnlyFolder(root, 1)) {
        return Result::Failed;
    }
    const QString question =
        Tr("Every encrypted file of this encrypted folder will be converted to the new format (002).\n"
           "The new format slows down password guessing and detects any tampering with the files. "
           "Older versions of Kurabox cannot open converted files.\nYou can stop at any time: converting "
           "again later continues with the files that are left.\n\nConvert now?",
           "この暗号フォルダーのすべての暗号ファイルを新しい暗号形式に変換します。\n"
           "新しい形式では、パスワードから鍵を作る計算が重くなり、内容の改ざんも検出されます。"
           "変換したファイルは、この版より前のプログラムでは開けません。\n"
           "途中で中止しても、もう一度実行すると続きから変換します。\n\nよろしいですか？") +
        shownRoot(root);
    if (ShowMessage(question, MessageStyle::question()) != MsgButton::Yes) {
        return Result::Cancelled;
    }

    // Held until Run returns, whichever return is taken below.
    BusyScope busy(true);
    // The folder first: from now on its password is checked through the strong derivation and
    // its new files are written in the strong format.
    const KeySlot& slot = engine.slot(index);
    // The slot's password is copied for the folder record and wiped right after, whether or not
    // the record was changed.
    QByteArray password(reinterpret_cast<const char*>(slot.password.data()), slot.passwordLength);
    const int made = table.MakeFolderStrong(root, password);
    SecureWipe(password);
    if (made != 0) {
        return Result::Failed;
    }
    // From here the engine writes this folder's new files in the strong format, using the folder's
    // parameters.
    engine.SetStrongWriting(root, table.StrongParamsOf(root));

    QList<Pending> pending;
    if (collect(root, &pending) != 0) {
        return Result::Failed;
    }
    qint64 total = 0;
    for (const Pending& p : std::as_const(pending)) {
        total += p.size;
    }
    ContainerCrypt& crypt = m_store.crypt();
    qint64 done = 0;
    bool failed = false;
    bool stopped = false;
    QSet<QString> touched;
    // Cancel is checked before each file, so a stop takes effect only between files, never in the
    // middle of one.
    for (const Pending& p : std::as_const(pending)) {
        PumpMessages();
        if (BusyState::instance().CancelRequested()) {
            stopped = true;
            break;
        }
        BusyState::instance().SetBusyText(p.path, true);
        RunProgress progress(m_progress, done, total);
        // The local observer is detached right after the call, so crypt keeps no pointer to it
        // once it is gone.
        crypt.setProgressObserver(&progress);
        bool converted = false;
        const int result = crypt.ConvertToStrong(p.path, root, &converted);
        crypt.setProgressObserver(nullptr);
        // done advances by the file's size even when the file was not converted, so the bar still
        // ends at total.
        done += p.size;
        if (m_progress) {
            m_progress->progress(done, total);
        }
        // The first failure ends the run, and the remaining files stay in the old format for a
        // later run.
        if (result != 0) {
            failed = true;
            break;
        }
        if (converted) {
            ++m_converted;
            touched.insert(p.folder);
        }
    }
    BusyState::instance().ClearBusyText();
    // The contents list reads the folders' metadata: it learns of the new containers.
    for (const QString& folder : std::as_const(touched)) {
        m_store.metadata().SyncFolderMetadata(folder, root);
    }
    if (failed) {
        return Result::Failed;
    }
    if (stopped) {
        return Result::Cancelled;
    }
    QString text = Tr("Encrypted files converted to the new format (002): %1.",
                      "%1 個の暗号ファイルを新しい暗号形式に変換しました。")
                       .arg(m_converted);
    if (m_skipped > 0) {
        text += Tr("\nFiles left as they are (of a different password, unreadable, or links): %1.",
                   "\n別のパスワードのファイルや読めないファイルなど %1 個は変換していません。")
                    .arg(m_skipped);
    }
    ShowMessage(text + shownRoot(root), MessageStyle::information());
    // Any skipped file makes the result -1, even though the message is only information.
    return m_skipped > 0 ? Result::Failed : Result::Ok;
}

// A folder whose listing cannot be read counts as one skip, and the visit goes on.
int FolderConversion::collect(const QString& root, QList<Pending>* pending)
{
    ContainerCrypt& crypt = m_store.crypt();
    return VisitFolders(root, true, [&](const QString& folder) {
        QList<MetadataListing::Entry> entries;
        if (MetadataListing::ListEntries(folder, &entries) != 0) {
            ++m_skipped;
            return 0;
        }
        for (const MetadataListing::Entry& entry : std::as_const(entries)) {
            PumpMessages();
            const QString path = folder + QLatin1Char('/') + entry.name;
            if (entry.isFolder) {
                continue;
            }
            // A link's file lies elsewhere: it is not this folder's to rewrite.
            if (!entry.nameIsText || QFileInfo(path).isSymLink()) {
                ++m_skipped;
                continue;
            }
            const ClassifiedEntry classified = ClassifyFile(crypt, path, root);
            // Plain files are passed over without being counted as skipped.
            if (classified.kind == ClassifiedEntry::Plain) {
                continue;
            }
            if (classified.kind != ClassifiedEntry::Encrypted) {
                ++m_skipped;
                continue;
            }
            // Only version 1 is queued; containers already converted are passed over silently,
            // which is how a second run continues from where the first stopped.
            if (classified.formatVersion == 1) {
                pending->append({path, folder, QFileInfo(path).size()});
            }
        }
        return 0;
    });
}
