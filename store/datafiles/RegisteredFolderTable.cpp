/*
 * Keeps up to MaxFolders registration records in a fixed array of slots, loads them from and saves
 * them to the enciphered folder file, and answers which registered folder holds a path.
 * LoadRegisteredFolders must succeed before any save can run: it sets m_loaded, expands the stored
 * roots into full paths and derives each slot's texts. Each change (add, unregister, make strong)
 * saves at once, and add and make-strong restore memory when that save fails. Lookups scan all
 * slots, not only the first m_count, and depend on blank roots never matching. Password checks use
 * either the legacy check block or the strong check that a record carries.
 */
#include "store/datafiles/RegisteredFolderTable.h"

#include "engine/CryptEngine.h"
#include "store/datafiles/CheckBlock.h"
#include "store/datafiles/DamagedDataFile.h"
#include "store/datafiles/EncipheredDataFile.h"
#include "store/datafiles/RecordFields.h"
#include "store/datafiles/StrongFolderCheck.h"
#include "store/settings/DecimalText.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/NamingRules.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDir>

#include <algorithm>

namespace {

// ReadRecordFile receives only createFailed; SaveDataFile receives the whole struct and uses its
// saveFailed.
constexpr DataFileMessages FolderFileMessages = {Msg::FolderTableNotCreated, Msg::FolderTableSizeUnreadable,
                                                 Msg::FolderTableNotRead, Msg::FolderTableNotSaved};

using Layout = RegisteredFolderTable::Layout;

// One path lies inside the other, either way round.
bool inPrefixRelation(const QString& a, const QString& b)
{
    // Empty paths never match, and this is what keeps blank slots out of every prefix lookup.
    return !a.isEmpty() && !b.isEmpty() && (PathIsInside(a, b) || PathIsInside(b, a));
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void showError(const QString& text)
{
    ShowMessage(text, MessageStyle::error());
}

QString rootOf(const QByteArray& record)
{
    return RecordField::GetText(record, Layout::RootPath, Layout::PathChars);
}

void putRoot(QByteArray& record, const QString& root)
{
    RecordField::PutZeroFilledText(record, Layout::RootPath, Layout::PathChars, root);
}

// Flags arrive as decimal text and are cast to one byte, so "1" is stored as byte 1.
quint8 flagByte(const QString& decimal)
{
    return static_cast<quint8>(DecimalToInt(decimal));
}

} // namespace

RegisteredFolderTable::RegisteredFolderTable(CryptEngine& engine, const QString& dataFolder,
                                             std::function<QString()> workingFolder)
    : m_engine(engine), m_dataFolder(dataFolder), m_workingFolder(std::move(workingFolder))
{
    // Every slot starts with a zeroed record of RecordSize bytes, so the byte reads at fixed
    // offsets stay in range.
    clear();
}

QString RegisteredFolderTable::FilePath() const
{
    return m_dataFolder + QStringLiteral("/kbxcl_folder.dat");
}

void RegisteredFolderTable::clear()
{
    for (Slot& s : m_slots) {
        s = Slot();
        s.record = QByteArray(RecordSize, 0);
    }
    m_count = 0;
}

// Refreshes a slot's cached texts from its record bytes; it must run after every change to a
// record, because lookups read only these cached fields. Flag bytes become decimal text: byte 1 at
// ReadOnly gives "1", which is what IsReadOnlyFolder compares with.
void RegisteredFolderTable::derive(Slot& s) const
{
    const auto byteAt = [&s](qsizetype offset) { return static_cast<quint8>(s.record.at(offset)); };
    s.rootPath = rootOf(s.record);
    s.readOnlyText = QString::number(byteAt(Layout::ReadOnly));
    s.storeName = RecordField::GetText(s.record, Layout::StoreName, Layout::PathChars);
    s.autoReleaseText = QString::number(byteAt(Layout::AutoRelease));
    s.driveType = byteAt(Layout::DriveType);
}

int RegisteredFolderTable::LoadRegisteredFolders()
{
    // Cleared before reading, so a failed load leaves the table unloaded and SaveRegisteredFolders
    // refuses to write over the file.
    m_loaded = false;
    clear();
    QByteArray plain;
    QString problem;
    if (ReadRecordFile(m_engine, FilePath(), RecordSize, MaxFolders, FolderFileMessages.createFailed,
                       IsPlausibleRecord, &plain, &problem) != 0) {
        return Result::Failed;
    }
    // Only whole records are taken, and ReadRecordFile returns at most MaxFolders of them, so
    // m_count stays within the array; for example, 12288 bytes give three slots and m_count 3.
    for (qsizetype at = 0; at + RecordSize <= plain.size(); at += RecordSize) {
        m_slots[static_cast<std::size_t>(m_count)].record = plain.mid(at, RecordSize);
        ++m_count;
    }
    // The deciphered bytes are not needed once they are copied into the slots.
    SecureWipe(plain);
    if (!problem.isEmpty()) {
        const QString kept =
            m_count > 0 ? Tr("Kurabox starts with the %1 encrypted folder registrations it could read.",
                             "読み取れた %1 件の暗号フォルダーの登録で起動します。")
                              .arg(m_count)
                        : Tr("No encrypted folder registration could be read.",
                             "暗号フォルダーの登録は読み取れませんでした。");
        const QString outcome =
            kept + Tr(" Encrypted folders whose registration was lost are still there with their files. "
                      "Register such a folder again and it works as before with its password.",
                      "登録が消えた暗号フォルダーとその中のファイルはそのまま残っています。"
                      "そのフォルダーをもう一度登録すると、元のパスワードで元どおり使えます。");
        // The damaged file is moved aside before anything is saved; if it cannot be moved, the
        // table is emptied and left unloaded, so no save can overwrite it.
        if (SetDamagedFileAside(FilePath(), problem, outcome) != 0) {
            clear();
            return Result::Failed;
        }
    }
    // Every slot, including the zeroed ones past m_count, has its root turned from the stored
    // special-folder form into the full path that memory compares with, and is then derived.
    for (Slot& s : m_slots) {
        const QString root = rootOf(s.record);
        if (!root.isEmpty()) {
            putRoot(s.record, FromStoredPath(root));
        }
        derive(s);
    }
    // m_loaded is set before the save below because SaveRegisteredFolders refuses an unloaded
    // table.
    m_loaded = true;
    // The sound records take the damaged file's place.
    if (!problem.isEmpty()) {
        SaveRegisteredFolders();
    }
    return 0;
}

bool RegisteredFolderTable::IsPlausibleRecord(const QByteArray& record)
{
    // Any other size is refused first, so the fixed-offset reads below stay inside the buffer.
    if (record.size() != RecordSize) {
        return false;
    }
    const auto byteAt = [&record](qsizetype offset) { return static_cast<quint8>(record.at(offset)); };
    // Both flag bytes must be 0 or 1, and the drive type byte must be no more than 6.
    if (byteAt(Layout::ReadOnly) > 1 || byteAt(Layout::AutoRelease) > 1 || byteAt(Layout::DriveType) > 6) {
        return false;
    }
    const QByteArray check = record.mid(Layout::CheckBlock, CheckBlock::Size);
    // A check block made only of zero bytes counts as no check block at all.
    if (check.count('\0') == check.size()) {
        return false;
    }
    // A text field: its characters up to the first zero (what follows it is not looked at, as
    // records of other writers may hold anything there), without control characters or broken
    // surrogate pairs.
    const auto plausibleText = [&record](qsizetype offset, qsizetype chars, QString* text) {
        // The field is read as exactly `chars` UTF-16 code units (512 for a path field) and then
        // cut at its first zero character.
        const QString field =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(record.constData() + offset), chars);
        const qsizetype end = field.indexOf(QChar(0));
        *text = end < 0 ? field : field.left(end);
        if (!text->isValidUtf16()) {
            return false;
        }
        return std::none_of(text->cbegin(), text->cend(),
                            [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    };
    QString root;
    QString hint;
    QString storeName;
    if (!plausibleText(Layout::RootPath, Layout::PathChars, &root) ||
        !plausibleText(Layout::Hint, Layout::HintChars, &hint) ||
        !plausibleText(Layout::StoreName, Layout::PathChars, &storeName)) {
        return false;
    }
    // The root is checked in the expanded form that load gives it, so a stored special-folder
    // prefix must decode to an absolute path.
    const QString path = FromStoredPath(root);
    // The store name must be a single path component: "a/b", "." and ".." are refused, while an
    // empty store name passes.
    return path.startsWith(QLatin1Char('/')) && !storeName.contains(QLatin1Char('/')) &&
           storeName != QLatin1String(".") && storeName != QLatin1String("..");
}

int RegisteredFolderTable::SaveRegisteredFolders()
{
    if (!m_loaded) {
        showError(MsgA(Msg::FolderTableNotLoaded));
        return Result::Failed;
    }
    // The file keeps the special-folder form of a root; memory keeps the path itself, which every
    // lookup by root compares with.
    QByteArray plain;
    // Only the first m_count slots are written, and slots whose root UnregisterFolder blanked are
    // skipped; the file shrinks while the slots stay in place until the caller reloads.
    for (int i = 0; i < m_count; ++i) {
        const Slot& s = m_slots[static_cast<std::size_t>(i)];
        const QString root = rootOf(s.record);
        if (root.isEmpty()) {
            continue;
        }
        QByteArray stored = s.record;
        // The root is encoded in a copy, so the slot keeps its expanded root.
        putRoot(stored, ToStoredPath(root));
        plain += stored;
    }
    return SaveDataFile(m_engine, FilePath(), FolderFileMessages, plain);
}

int RegisteredFolderTable::AddRegisteredFolder(const QString& rootPath, const QString& hint,
                                               const QString& password, const QString& readOnlyText,
                                               const QString& storeName, const QString& autoReleaseText,
                                               int driveType, const std::optional<StrongKey::Params>& strong)
{
    // A new record always goes into slot m_count, so a full table is refused before any record is
    // built.
    if (m_count >= MaxFolders) {
        return Result::Failed;
    }
    QByteArray record(RecordSize, 0);
    // Field order matters: the reserved tail, 1674 bytes from Layout::Reserved to the end, is
    // filled with spaces before putStrongCheck may write into it.
    RecordField::PutSpaceFilledText(record, Layout::Hint, Layout::HintChars, hint);
    RecordField::Fill(record, Layout::Reserved, RecordSize - Layout::Reserved, 0x20);
    putRoot(record, rootPath);
    RecordField::PutText(record, Layout::StoreName, Layout::PathChars, storeName);
    record[Layout::ReadOnly] = static_cast<char>(flagByte(readOnlyText));
    record[Layout::AutoRelease] = static_cast<char>(flagByte(autoReleaseText));
    record[Layout::DriveType] = static_cast<char>(driveType);

    // With strong parameters, putStrongCheck writes the check into the reserved area and the check
    // block; without them, a legacy check block is built from the password and the fixed check
    // text.
    if (strong) {
        QByteArray bytes = CryptEngine::PasswordToBytes(password);
        const bool put = putStrongCheck(record, bytes, *strong);
        // The password bytes are wiped whether or not the key could be derived.
        SecureWipe(bytes);
        if (!put) {
            return Result::Failed;
        }
    } else {
        QByteArray block;
        if (CheckBlock::Make(m_engine, password, MsgB(FixedText::FolderCheckBlock), &block) != 0) {
            return Result::Failed;
        }
        record.replace(Layout::CheckBlock, CheckBlock::Size, block);
    }

    Slot& s = m_slots[static_cast<std::size_t>(m_count)];
    s.record = record;
    derive(s);
    ++m_count;
    // The slot is filled and counted before the save because SaveRegisteredFolders writes only the
    // first m_count slots.
    if (SaveRegisteredFolders() != 0) {
        // Memory keeps matching the file: the folder is not registered.
        --m_count;
        // The slot goes back to the zeroed record that clear leaves.
        s = Slot();
        s.record = QByteArray(RecordSize, 0);
        return Result::Failed;
    }
    return 0;
}

int RegisteredFolderTable::UnregisterFolder(const QString& rootPath)
{
    bool found = false;
    // Every slot with that exact root is blanked, so duplicates all go; the slot's other fields
    // and m_count stay as they were.
    for (Slot& s : m_slots) {
        if (!s.rootPath.isEmpty() && s.rootPath == rootPath) {
            putRoot(s.record, QString());
            s.rootPath.clear();
            found = true;
        }
    }
    if (!found) {
        showError(MsgA(Msg::FolderNotRegistered) + shown(rootPath));
        return Result::Failed;
    }
    return SaveRegisteredFolders();
}

bool RegisteredFolderTable::IsRegistered(const QString& rootPath) const
{
    return lastSlotWithRoot(rootPath) >= 0;
}

int RegisteredFolderTable::firstRelatedSlot(const QString& path) const
{
    // Scans slots in index order and stops at the first related one: with /a in slot 0 and /a/b in
    // slot 1, the path /a/b/c gives 0.
    for (int i = 0; i < MaxFolders; ++i) {
        if (inPrefixRelation(m_slots[static_cast<std::size_t>(i)].rootPath, path)) {
            return i;
        }
    }
    return -1;
}

// Unlike firstRelatedSlot, this needs an exact, case-sensitive match and keeps the highest index,
// so of two slots with the same root the later one answers.
int RegisteredFolderTable::lastSlotWithRoot(const QString& root) const
{
    int found = -1;
    for (int i = 0; i < MaxFolders; ++i) {
        const QString& slotRoot = m_slots[static_cast<std::size_t>(i)].rootPath;
        if (!slotRoot.isEmpty() && slotRoot == root) {
            found = i;
        }
    }
    return found;
}

QString RegisteredFolderTable::FindRegisteredRoot(const QString& path, int warn) const
{
    const int i = firstRelatedSlot(path);
    if (i < 0) {
        // Only warn 1 shows the message; any other value returns quietly.
        if (warn == 1) {
            ShowMessage(MsgA(Msg::PlaceOutsideStore) + shown(path), MessageStyle::warning());
        }
        return {};
    }
    return slot(i).rootPath;
}

QString RegisteredFolderTable::storeFolderOfSlot(const Slot& s) const
{
    // Without a working-folder function, the result is just "/" followed by the store name.
    return (m_workingFolder ? m_workingFolder() : QString()) + QLatin1Char('/') + s.storeName;
}

QString RegisteredFolderTable::StoreFolderOf(const QString& root) const
{
    const int i = firstRelatedSlot(root);
    if (i < 0) {
        showError(MsgA(Msg::StoreFolderOfPathMissing) + shown(root));
        return MsgB(FixedText::NoLocationMarker);
    }
    return storeFolderOfSlot(slot(i));
}

QString RegisteredFolderTable::StoreFolderOf(const QString& root, int warn) const
{
    const int i = firstRelatedSlot(root);
    if (i < 0) {
        if (warn == 1) {
            showError(MsgA(Msg::StoreFolderOfRootMissing) + shown(root));
        }
        return MsgB(FixedText::NoLocationMarker);
    }
    return storeFolderOfSlot(slot(i));
}

QString RegisteredFolderTable::RootOfStorePath(const QString& path, int warn) const
{
    int found = -1;
    for (int i = 0; i < MaxFolders; ++i) {
        const Slot& s = slot(i);
        if (s.rootPath.isEmpty()) {
            continue;
        }
        // A slot without a store name is matched by its root instead; the loop does not stop, so
        // the last matching slot wins.
        const QString place = s.storeName.isEmpty() ? s.rootPath : storeFolderOfSlot(s);
        if (inPrefixRelation(place, path)) {
            found = i;
        }
    }
    if (found < 0) {
        if (warn == 1) {
            showError(MsgA(Msg::NoRegisteredFolderForFolder) + shown(path));
        }
        return MsgB(FixedText::NoLocationMarker);
    }
    return slot(found).rootPath;
}

bool RegisteredFolderTable::SameRegisteredFolder(const QString& a, const QString& b) const
{
    // Both paths must relate to the root of one and the same slot; paths in two different
    // registered folders give false.
    return std::any_of(m_slots.cbegin(), m_slots.cend(), [&](const Slot& s) {
        return inPrefixRelation(s.rootPath, a) && inPrefixRelation(s.rootPath, b);
    });
}

int RegisteredFolderTable::CountRegisteredFolders(int* count) const
{
    // Counts slots that have a root across the whole array, instead of returning m_count, which
    // still includes slots blanked by UnregisterFolder.
    int n = 0;
    for (const Slot& s : m_slots) {
        if (!s.rootPath.isEmpty()) {
            ++n;
        }
    }
    *count = n;
    return 0;
}

int RegisteredFolderTable::RegisteredDriveTypeOf(const QString& path, int* driveType) const
{
    int type = 0;
    // The last related slot wins; a recorded drive type of 0 cannot be told apart from no match,
    // since both give -1.
    for (const Slot& s : m_slots) {
        if (inPrefixRelation(s.rootPath, path)) {
            type = s.driveType;
        }
    }
    *driveType = type;
    return type != 0 ? 0 : -1;
}

bool RegisteredFolderTable::IsReadOnlyFolder(const QString& path, int warn) const
{
    for (const Slot& s : m_slots) {
        if (s.readOnlyText == QLatin1String("1") && inPrefixRelation(s.rootPath, path)) {
            if (warn == 1) {
                ShowMessage(MsgA(Msg::FolderIsReadOnly), MessageStyle::warning());
            }
            return true;
        }
    }
    return false;
}

int RegisteredFolderTable::matchesCheckBlock(const Slot& s, const QString& password, int* match,
                                             StrongKey::Key* strongKey)
{
    // A tagged record is checked by its strong check alone, even with limits no reader accepts:
    // its check block holds random bytes.
    if (StrongFolderCheck::Damaged(s.record, Layout::Reserved)) {
        // A damaged strong tag is refused before any key work, with a message that names the
        // folder.
        showError(Tr("The registration of this encrypted folder is damaged: its password check "
                     "cannot be read, so no password can be checked. The folder and its files are "
                     "not affected: unregister the folder and register it again with its password.",
                     "この暗号フォルダーの登録データが壊れていて、パスワードの確認に使う値を読めないため、"
                     "パスワードを確認できません。フォルダーとその中のファイルは無事です。登録を解除し、"
                     "元のパスワードでもう一度登録してください。") +
                  QStringLiteral("\n\n") + shown(s.rootPath));
        return Result::Failed;
    }
    if (StrongFolderCheck::Tagged(s.record, Layout::Reserved)) {
        // The window's events go on while the key is derived: the check reads its own copy.
        const QByteArray record = s.record;
        QByteArray bytes = CryptEngine::PasswordToBytes(password);
        *match = StrongFolderCheck::Matches(record, Layout::Reserved, bytes, strongKey) ? 1 : 0;
        SecureWipe(bytes);
        return 0;
    }
    // A legacy record: the block is opened with the password and compared with the plain block of
    // the fixed check text. A wrong password gives match 0; only a failure to open gives -1.
    QByteArray plain;
    if (CheckBlock::Open(m_engine, password, s.record.mid(Layout::CheckBlock, CheckBlock::Size), &plain) !=
        0) {
        return Result::Failed;
    }
    *match = plain == CheckBlock::PlainBlock(MsgB(FixedText::FolderCheckBlock)) ? 1 : 0;
    return 0;
}

int RegisteredFolderTable::VerifyFolderPassword(const QString& root, const QString& password, int* match,
                                                StrongKey::Key* strongKey)
{
    *match = 0;
    // *match is zeroed first, so a missing record or a failure never leaves a stale 1.
    const int i = lastSlotWithRoot(root);
    if (i < 0) {
        showError(MsgA(Msg::FolderRecordMissing) + shown(root));
        return Result::Failed;
    }
    return matchesCheckBlock(slot(i), password, match, strongKey);
}

std::optional<StrongKey::Params> RegisteredFolderTable::StrongParamsOf(const QString& root) const
{
    const int i = lastSlotWithRoot(root);
    // nullopt both when no slot has the root and when its record carries no strong parameters.
    return i < 0 ? std::nullopt : StrongFolderCheck::ParamsOf(slot(i).record, Layout::Reserved);
}

int RegisteredFolderTable::MakeFolderStrong(const QString& root, const QByteArray& password)
{
    const int i = lastSlotWithRoot(root);
    if (i < 0) {
        showError(MsgA(Msg::FolderRecordMissing) + shown(root));
        return Result::Failed;
    }
    // A slot that already has strong parameters is left unchanged and counts as success.
    if (StrongFolderCheck::ParamsOf(slot(i).record, Layout::Reserved)) {
        return 0;
    }
    // The window's events go on while the key is derived: the check is put into a copy, which
    // replaces the record of the folder as it is found afterwards.
    QByteArray record = slot(i).record;
    if (!putStrongCheck(record, password, StrongKey::NewParams())) {
        return Result::Failed;
    }
    // The slot is looked up again after the derivation, and only the reserved area and the check
    // block are copied in, so other fields changed in the meantime survive.
    const int j = lastSlotWithRoot(root);
    if (j < 0) {
        showError(MsgA(Msg::FolderRecordMissing) + shown(root));
        return Result::Failed;
    }
    Slot& s = m_slots[static_cast<std::size_t>(j)];
    const QByteArray before = s.record;
    s.record.replace(Layout::Reserved, StrongFolderCheck::Size,
                     record.mid(Layout::Reserved, StrongFolderCheck::Size));
    s.record.replace(Layout::CheckBlock, CheckBlock::Size, record.mid(Layout::CheckBlock, CheckBlock::Size));
    // On a failed save the earlier record is restored, so memory keeps matching the file.
    if (SaveRegisteredFolders() != 0) {
        s.record = before;
        derive(s);
        return Result::Failed;
    }
    derive(s);
    return 0;
}

bool RegisteredFolderTable::putStrongCheck(QByteArray& record, const QByteArray& password,
                                           const StrongKey::Params& params) const
{
    const bool put = StrongFolderCheck::Put(record, Layout::Reserved, Layout::CheckBlock, CheckBlock::Size,
                                            password, params);
    if (!put) {
        // The message names the root held in the record, which is the expanded form for records
        // taken from memory.
        showError(MsgA(Msg::KeyNotDerived) + shown(rootOf(record)));
    }
    return put;
}

int RegisteredFolderTable::GetFolderHint(const QString& root, QString* hint) const
{
    const int i = lastSlotWithRoot(root);
    if (i < 0) {
        showError(MsgA(Msg::FolderHintMissing) + shown(root));
        return Result::Failed;
    }
    // The field is filled with spaces behind the text.
    *hint = RecordField::TrimTrailingSpaces(
        RecordField::GetText(slot(i).record, Layout::Hint, Layout::HintChars));
    return 0;
}

int RegisteredFolderTable::PasswordMatchesAnyFolder(const QString& password, int* match)
{
    *match = 0;
    const auto folders = m_slots; // the window's events go on while a strong folder's key is derived
    for (const Slot& s : folders) {
        if (s.rootPath.isEmpty()) {
            continue;
        }
        int slotMatch = 0;
        // Any slot that cannot be checked ends the scan with -1, even when an earlier slot has
        // already set match to 1.
        if (matchesCheckBlock(s, password, &slotMatch) != 0) {
            return Result::Failed;
        }
        // The scan does not stop at the first match, so every slot with a root is checked.
        if (slotMatch == 1) {
            *match = 1;
        }
    }
    return 0;
}

QString RegisteredFolderTable::ToStoredPath(const QString& path)
{
    // Save passes each root through this function and load through FromStoredPath, so the two must
    // stay inverse for a root to come back unchanged.
    return EncodeSpecialFolderPath(path);
}

QString RegisteredFolderTable::FromStoredPath(const QString& path)
{
    return DecodeSpecialFolderPath(path);
}
