#include "store/metadata/FolderMetadata.h"

#include "engine/ContainerCrypt.h"
#include "engine/CryptEngine.h"
#include "store/metadata/MetadataFile.h"
#include "store/metadata/MetadataListing.h"
#include "store/metadata/MetadataSync.h"
#include "util/EventPump.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringView>

#include <algorithm>

namespace {

constexpr int SyncWaitTries = 10;
constexpr int SyncWaitMs = 200;

void showError(const QString& text)
{
    ShowMessage(text, MessageStyle::error());
}

// Everything runs on the window thread: a synchronisation that is busy while another call waits
// for it lies further down that call's own stack (the call came from one of its event
// dispatches), so it cannot go on before the wait ends. The wait is therefore short, and the
// waiting call then goes on: files are only ever replaced whole, so it reads the old file or the
// new one.
void waitForSync()
{
    const MetadataFlags& flags = MetadataFlags::instance();
    for (int i = 0; flags.syncBusy && i < SyncWaitTries; ++i) {
        WaitPumping(SyncWaitMs);
    }
}

} // namespace

FolderMetadata::FolderMetadata(const RegisteredFolderTable& table, std::function<QString()> workingFolder,
                               ContainerCrypt& crypt)
    : m_location(table, std::move(workingFolder)), m_crypt(crypt), m_cache(crypt.engine())
{
}

int FolderMetadata::SyncFolderMetadata(const QString& folder, const QString& root)
{
    return SyncFolderMetadata(folder, root, nullptr, nullptr);
}

int FolderMetadata::SyncFolderMetadata(const QString& folder, const QString& root,
                                       const QList<MetadataListing::Entry>* listing, QStringList* records)
{
    waitForSync();
    MetadataFlags::Hold busy(MetadataFlags::instance().syncBusy);
    const QString file = m_location.MetadataFileOf(folder);
    if (MetadataLocation::IsNoLocation(file)) {
        return Result::Failed;
    }
    return SyncMetadataFile(m_crypt, file, folder, root, listing, records, 1, &m_cache);
}

int FolderMetadata::LoadEntryRecords(const QString& folder, const QString& root, int includeFolders,
                                     QStringList* lines)
{
    lines->clear();
    waitForSync();
    const QString file = m_location.MetadataFileOf(folder);
    if (MetadataLocation::IsNoLocation(file)) {
        return Result::Failed;
    }
    QStringList all;
    FileStamp stamp;
    StampOfFile(file, &stamp);
    if (!m_cache.find(file, root, stamp, &all)) {
        QString text;
        if (ReadEncipheredText(m_crypt.engine(), file, root, &text) != 0) {
            return Result::Failed;
        }
        const QString header = MetadataHeaderLine();
        if (!text.startsWith(header)) {
            showError(MsgA(Msg::MetadataHeaderInvalid) + QDir::toNativeSeparators(file));
            return Result::Failed;
        }
        all = SplitRecordLines(text, MetadataRecordsStart(text));
        m_cache.keep(file, root, stamp, all);
    }
    if (includeFolders == 1) {
        *lines = std::move(all);
        return 0;
    }
    for (const QString& line : std::as_const(all)) {
        if (!IsSubfolderRecord(line)) {
            lines->append(line);
        }
    }
    return 0;
}
