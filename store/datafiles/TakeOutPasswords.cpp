/*
 * Keeps the administrator password check and the list of change passwords in one enciphered record
 * file. load reads every record, sets the administrator check and format, deciphers each list
 * entry under the list key, and reports through match whether the password opened the check. save
 * rebuilds the whole file from memory, starting with the administrator record in the chosen format
 * and then one record per entry. Only a successful mode-1 load sets m_loaded, and save refuses to
 * run until it is set. clear wipes the entries and resets the format to compatible.
 */
#include "store/datafiles/TakeOutPasswords.h"

#include "engine/CryptEngine.h"
#include "store/datafiles/CheckBlock.h"
#include "store/datafiles/DamagedDataFile.h"
#include "store/datafiles/EncipheredDataFile.h"
#include "store/datafiles/RecordFields.h"
#include "store/datafiles/StrongFolderCheck.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDir>

namespace {
// The list key is two 16-byte halves, 32 bytes in all.
constexpr qsizetype ListKeyHalf = 16;

constexpr DataFileMessages TakeOutPasswordsMessages = {
    Msg::AdministratorDataNotCreated, Msg::AdministratorDataSizeUnreadable, Msg::AdministratorDataNotRead,
    Msg::AdministratorDataNotSaved};

using Layout = TakeOutPasswords::Layout;

// Tags are compared as whole 16-character texts, spaces included, against the tag field read with
// TagChars characters.
const QString AdminTag = QStringLiteral("001             ");
const QString EntryTag = QStringLiteral("002             ");

QByteArray taggedRecord(const QString& tag)
{
    // The record starts zero-filled, so a compatible administrator record keeps zeros where the
    // strong check would go, and Tagged sees no tag there.
    QByteArray record(TakeOutPasswords::RecordSize, 0);
    RecordField::PutText(record, Layout::Tag, Layout::TagChars, tag);
    return record;
}

void wipe(ChangePassword& entry)
{
    SecureWipe(entry.name);
    SecureWipe(entry.password);
    SecureWipe(entry.hint);
}

} // namespace

TakeOutPasswords::TakeOutPasswords(CryptEngine& engine, const QString& dataFolder)
    : m_engine(engine), m_dataFolder(dataFolder)
{
    clear();
}

TakeOutPasswords::~TakeOutPasswords()
{
    clear();
}

QString TakeOutPasswords::filePath() const
{
    return m_dataFolder + QStringLiteral("/kbxcl_common1.dat");
}

void TakeOutPasswords::clear()
{
    // The check block is reset to zeros of its full size, so m_checkBlock always has
    // CheckBlock::Size bytes, even before any load.
    m_checkBlock = QByteArray(CheckBlock::Size, 0);
    m_adminHint.clear();
    for (ChangePassword& entry : m_changePasswords) {
        wipe(entry);
    }
    m_changePasswords.clear();
    // Resetting to compatible means a file with no administrator record reports strongFormat() as
    // false after a load.
    m_strong = false;
}

// 16 bytes of the administrator block as it reads under the right password (the text of
// FixedText::AdministratorCheckBlock), then the first 16 bytes of FixedText::ChangeListKey in UTF-16LE. It
// does not depend on the password given, so the list reads the same without the administrator password, as
// the take-out dialog and the new-password check read it.
QByteArray TakeOutPasswords::listKey() const
{
    QByteArray adminBlock = CheckBlock::PlainBlock(MsgB(FixedText::AdministratorCheckBlock));
    QByteArray key =
        adminBlock.left(ListKeyHalf) + RecordField::Utf16Prefix(MsgB(FixedText::ChangeListKey), ListKeyHalf);
    SecureWipe(adminBlock);
    return key;
}

int TakeOutPasswords::load(const QString& adminPassword, int mode, int* match)
{
    // The loaded flag is dropped before anything can fail, so a failed load always leaves an
    // object that cannot be saved.
    m_loaded = false;
    clear();
    *match = 0;

    QByteArray plain;
    QString problem;
    // Every record is the administrator's or a change password's; anything else is damage.
    const auto plausible = [](const QByteArray& record) {
        const QString tag = RecordField::GetText(record, Layout::Tag, Layout::TagChars);
        return tag == AdminTag || tag == EntryTag;
    };
    if (ReadRecordFile(m_engine, filePath(), RecordSize, MaxRecords, TakeOutPasswordsMessages.createFailed,
                       plausible, &plain, &problem) != 0) {
        return Result::Failed;
    }
    // The plain text may hold deciphered entries, so it is wiped before the file is set aside.
    if (!problem.isEmpty()) {
        SecureWipe(plain);
        SetDamagedFileAside(
            filePath(), problem,
            Tr("The administrator password and the list of take-out passwords are gone for now. Set the "
               "administrator password again and save the take-out passwords again.",
               "管理者パスワードと受け渡し用パスワードの一覧は、今はありません。"
               "管理者パスワードを登録し直し、受け渡し用パスワードをもう一度登録してください。"));
        return Result::Failed;
    }
    if (m_engine.SetTemporaryKey(adminPassword, QString()).isEmpty()) {
        return Result::Failed;
    }

    QByteArray adminBlock(CheckBlock::Size, 0); // deciphered
    QByteArray key;
    int records = 0;
    int rc = 0;
    // A trailing partial record is never read, and reading stops after MaxRecords records, which
    // is 500.
    for (qsizetype at = 0; at + RecordSize <= plain.size() && records < MaxRecords;
         at += RecordSize, ++records) {
        const QByteArray record = plain.mid(at, RecordSize);
        const QString tag = RecordField::GetText(record, Layout::Tag, Layout::TagChars);
        if (tag == AdminTag) {
            // The check block is kept as found even in a strong record, where it holds random
            // bytes.
            m_checkBlock = record.mid(Layout::CheckBlock, CheckBlock::Size);
            m_adminHint = RecordField::GetText(record, Layout::AdminHint, Layout::TextChars);
            // A tagged record is checked by its strong check alone, damaged or not: its check
            // block holds random bytes.
            m_strong = StrongFolderCheck::Tagged(record, Layout::StrongCheck);
            bool matched = false;
            // Outside mode 1 a damaged strong record is not reported. Matches then finds no
            // parameters, so the password simply does not match.
            if (m_strong && mode == 1 && StrongFolderCheck::Damaged(record, Layout::StrongCheck)) {
                ShowMessage(
                    Tr("The administrator password's record is damaged: its password check cannot "
                       "be read, so no password can be checked.",
                       "管理者パスワードの登録データが壊れていて、パスワードの確認に使う値を読めないため、"
                       "パスワードを確認できません。"),
                    MessageStyle::error());
                rc = -1;
                break;
            }
            if (m_strong) {
                // An empty password derives nothing and leaves matched false, which is how readers
                // of the list load it without the administrator password.
                if (!adminPassword.isEmpty()) {
                    // The window's events go on while the key is derived: the record is a copy.
                    QByteArray bytes = CryptEngine::PasswordToBytes(adminPassword);
                    bool notDerived = false;
                    matched =
                        StrongFolderCheck::Matches(record, Layout::StrongCheck, bytes, nullptr, &notDerived);
                    SecureWipe(bytes);
                    if (notDerived) {
                        ShowMessage(MsgA(Msg::KeyNotDerived), MessageStyle::error());
                        rc = -1;
                        break;
                    }
                }
            } else {
                if (CheckBlock::Open(m_engine, adminPassword, m_checkBlock, &adminBlock) != 0) {
                    rc = -1;
                    break;
                }
                matched = adminBlock == CheckBlock::PlainBlock(MsgB(FixedText::AdministratorCheckBlock));
            }
            // Outside mode 1 a wrong password is not an error: match stays 0 and the entries are
            // still read.
            if (matched) {
                *match = 1;
            } else if (mode == 1) {
                ShowMessage(WithHint(MsgA(Msg::AdministratorPasswordWrongHintBefore), m_adminHint,
                                     Tr("'.", " 」です。")),
                            MessageStyle::error());
                rc = -1;
                break;
            }
        } else if (tag == EntryTag) {
            // Entries beyond MaxChangePasswords are skipped rather than treated as damage.
            if (m_changePasswords.size() >= MaxChangePasswords) {
                continue;
            }
            // The list key is built once per load, and only when an entry is present.
            if (key.isEmpty()) {
                key = listKey();
            }
            QByteArray field = record.mid(Layout::Password, Layout::PasswordBytes);
            const QString slot = m_engine.SetTemporaryKeyRaw(key);
            if (slot.isEmpty() || m_engine.DecipherBuffer(field.data(), field.size(), slot) != 0) {
                SecureWipe(field);
                rc = -1;
                break;
            }
            ChangePassword entry;
            entry.name =
                RecordField::TrimSpaces(RecordField::GetText(record, Layout::Name, Layout::TextChars));
            // The deciphered field holds UTF-16 text, two bytes per character, so 64 bytes give 32
            // characters.
            QString password = RecordField::GetText(field, 0, Layout::PasswordBytes / 2);
            // save fills the field with spaces behind the text, so trimming recovers the entered
            // password.
            entry.password = RecordField::TrimSpaces(password);
            entry.hint =
                RecordField::TrimSpaces(RecordField::GetText(record, Layout::Hint, Layout::TextChars));
            SecureWipe(password);
            SecureWipe(field);
            m_changePasswords.append(std::move(entry));
        } else {
            break;
        }
    }
    SecureWipe(adminBlock);
    SecureWipe(key);
    SecureWipe(plain);
    // Any failure clears everything read so far, so no partial list or hint survives.
    if (rc != 0) {
        clear();
        return Result::Failed;
    }
    if (mode == 1) {
        m_loaded = true;
    }
    return 0;
}

int TakeOutPasswords::save(const QString& adminPassword)
{
    if (!m_loaded) {
        ShowMessage(MsgA(Msg::AdministratorDataNotLoaded), MessageStyle::error());
        return Result::Failed;
    }
    // The administrator record is always written first, even when the list is empty.
    QByteArray plain = taggedRecord(AdminTag);
    RecordField::PutZeroFilledText(plain, Layout::AdminHint, Layout::TextChars, m_adminHint);
    if (m_strong) {
        QByteArray bytes = CryptEngine::PasswordToBytes(adminPassword);
        // An overlong password is refused before the costly derivation starts.
        if (bytes.size() > CryptEngine::MaxPasswordBytes) {
            SecureWipe(bytes);
            ShowMessage(MsgA(Msg::PasswordTooLong), MessageStyle::warning());
            return Result::Failed;
        }
        // The window's events go on while the key is derived: the record is built aside.
        const bool put = StrongFolderCheck::Put(plain, Layout::StrongCheck, Layout::CheckBlock,
                                                CheckBlock::Size, bytes, StrongKey::NewParams());
        SecureWipe(bytes);
        if (!put) {
            ShowMessage(MsgA(Msg::KeyNotDerived), MessageStyle::error());
            return Result::Failed;
        }
    } else {
        QByteArray block;
        if (CheckBlock::Make(m_engine, adminPassword, MsgB(FixedText::AdministratorCheckBlock), &block) !=
            0) {
            return Result::Failed;
        }
        plain.replace(Layout::CheckBlock, CheckBlock::Size, block);
    }
    // The new check block is copied now but becomes m_checkBlock only after the file is written,
    // so a failed save leaves memory matching the file on disk.
    const QByteArray block = plain.mid(Layout::CheckBlock, CheckBlock::Size);

    if (!m_changePasswords.isEmpty()) {
        QByteArray key = listKey();
        // One temporary key slot is installed and then reused for every entry, and the raw key is
        // wiped as soon as it is installed.
        const QString slot = m_engine.SetTemporaryKeyRaw(key);
        SecureWipe(key);
        if (slot.isEmpty()) {
            SecureWipe(plain);
            return Result::Failed;
        }
        for (const ChangePassword& entry : std::as_const(m_changePasswords)) {
            QByteArray record = taggedRecord(EntryTag);
            RecordField::PutSpaceFilledText(record, Layout::Name, Layout::TextChars, entry.name);
            RecordField::PutSpaceFilledText(record, Layout::Password, Layout::PasswordBytes / 2,
                                            entry.password);
            RecordField::PutSpaceFilledText(record, Layout::Hint, Layout::TextChars, entry.hint);
            // Only the 64-byte password field is enciphered; the name and hint stay readable in
            // the record.
            if (m_engine.EncipherBuffer(record.data() + Layout::Password, Layout::PasswordBytes, slot) != 0) {
                SecureWipe(record);
                SecureWipe(plain);
                return Result::Failed;
            }
            plain += record;
            SecureWipe(record);
        }
    }
    if (SaveDataFile(m_engine, filePath(), TakeOutPasswordsMessages, plain) != 0) {
        return Result::Failed;
    }
    m_checkBlock = block;
    return 0;
}

bool TakeOutPasswords::exists() const
{
    // FileExists reports 0 when the file is there.
    return FileExists(filePath()) == 0;
}

int TakeOutPasswords::remove()
{
    QString error;
    if (RemoveFile(filePath(), &error) != 0) {
        ShowMessage(MsgA(Msg::AdministratorDataNotDeleted) + error + QStringLiteral("\n\n") +
                        QDir::toNativeSeparators(filePath()),
                    MessageStyle::error());
        return Result::Failed;
    }
    return 0;
}

int TakeOutPasswords::setChangePasswords(const QList<ChangePassword>& list)
{
    // An oversized list is refused before the current list is touched, so the old entries stay in
    // place.
    if (list.size() > MaxChangePasswords) {
        return Result::Failed;
    }
    for (ChangePassword& entry : m_changePasswords) {
        wipe(entry);
    }
    m_changePasswords = list;
    return 0;
}
