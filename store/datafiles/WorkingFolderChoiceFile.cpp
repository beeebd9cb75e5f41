/*
 * Loads and saves the working folder choice as key/value records in an enciphered file. load
 * resets every value to its default, then takes each known key from the records, ignoring unknown
 * ones. A damaged file is set aside with a message, and what could be read is written back at
 * once. A "0" flag replaces the folder with the default one in memory. save always writes the four
 * keys in a fixed order and needs a successful load first.
 */
#include "store/datafiles/WorkingFolderChoiceFile.h"

#include "store/datafiles/DamagedDataFile.h"
#include "store/datafiles/EncipheredDataFile.h"
#include "store/datafiles/RecordFields.h"
#include "store/settings/DecimalText.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <algorithm>

namespace {

constexpr DataFileMessages WorkingFolderChoiceMessages = {
    Msg::WorkingFolderDataNotCreated, Msg::WorkingFolderDataSizeUnreadable, Msg::WorkingFolderDataNotRead,
    Msg::WorkingFolderDataNotSaved};

const QString FlagKey = QStringLiteral("AngoTempFolderFlg");
const QString FolderKey = QStringLiteral("AngoTempFolder");
const QString Dummy1Key = QStringLiteral("Dummy1");
const QString Dummy2Key = QStringLiteral("Dummy2");

// Zero-filled record with the key at offset 0 and the value at ValueOffset.
QByteArray keyRecord(const QString& key, const QString& value)
{
    QByteArray record(WorkingFolderChoiceFile::RecordSize, 0);
    RecordField::PutText(record, 0, WorkingFolderChoiceFile::KeyChars, key);
    RecordField::PutText(record, WorkingFolderChoiceFile::ValueOffset, WorkingFolderChoiceFile::ValueChars,
                         value);
    return record;
}

} // namespace

WorkingFolderChoiceFile::WorkingFolderChoiceFile(CryptEngine& engine, const QString& dataFolder,
                                                 const QString& defaultWorkingFolder)
    : m_engine(engine), m_dataFolder(dataFolder), m_defaultWorkingFolder(defaultWorkingFolder)
{
}

QString WorkingFolderChoiceFile::filePath() const
{
    return m_dataFolder + QStringLiteral("/kbxcl_common2.dat");
}

int WorkingFolderChoiceFile::load()
{
    // Defaults are set first so that any key missing from the file keeps its default value.
    m_loaded = false;
    chosenFlag = QStringLiteral("0");
    folder.clear();
    Dummy1 = QStringLiteral("dummy");
    Dummy2 = 1;

    QByteArray plain;
    QString problem;
    const auto plausible = [](const QByteArray& record) {
        return isPlausible(RecordField::GetText(record, 0, KeyChars),
                           RecordField::GetText(record, ValueOffset, ValueChars));
    };
    if (ReadRecordFile(m_engine, filePath(), RecordSize, MaxRecords, WorkingFolderChoiceMessages.createFailed,
                       plausible, &plain, &problem) != 0) {
        return Result::Failed;
    }
    // Records are read in order, so a later record with the same key overrides an earlier one.
    for (qsizetype at = 0; at + RecordSize <= plain.size(); at += RecordSize) {
        const QString key = RecordField::GetText(plain, at, KeyChars);
        const QString value = RecordField::GetText(plain, at + ValueOffset, ValueChars);
        if (key == FlagKey) {
            chosenFlag = value;
        } else if (key == FolderKey) {
            folder = value;
        } else if (key == Dummy1Key) {
            Dummy1 = value;
        } else if (key == Dummy2Key) {
            Dummy2 = DecimalToInt(value);
        }
    }
    if (!problem.isEmpty()) {
        // A chosen flag with no folder would point at nothing, so it falls back to "0" and the
        // default place.
        if (folder.isEmpty()) {
            chosenFlag = QStringLiteral("0");
        }
        const QString outcome =
            chosenFlag == QLatin1String("0")
                ? Tr("Kurabox starts with the working folder in its default place. If you used another "
                     "place, choose it again in the working folder settings.",
                     "作業用フォルダーは既定の場所で起動します。別の場所を使っていた場合は、"
                     "環境設定の「作業用フォルダー設定」でもう一度選んでください。")
                : Tr("Kurabox starts with the settings it could read.", "読み取れた設定で起動します。");
        if (SetDamagedFileAside(filePath(), problem, outcome) != 0) {
            return Result::Failed;
        }
    }
    // The object is marked loaded before the rewrite, because save refuses to run otherwise.
    m_loaded = true;
    if (chosenFlag == QLatin1String("0")) {
        folder = m_defaultWorkingFolder;
    }
    // A damaged file is replaced by one rebuilt from the values just read. The result of this save
    // is not checked, so the load still succeeds if it fails.
    if (!problem.isEmpty()) {
        save();
    }
    return 0;
}

// Text containing any character below 0x20 is rejected for both key and value. The flag must be
// exactly "0" or "1", and the folder must be empty or start with '/', so "2" or "C:\x" would mark
// the file damaged. Any other key is accepted.
bool WorkingFolderChoiceFile::isPlausible(const QString& key, const QString& value)
{
    const auto clean = [](const QString& text) {
        return text.isValidUtf16() &&
               std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
    };
    if (!clean(key) || !clean(value)) {
        return false;
    }
    if (key == FlagKey) {
        return value == QLatin1String("0") || value == QLatin1String("1");
    }
    if (key == FolderKey) {
        return value.isEmpty() || value.startsWith(QLatin1Char('/'));
    }
    return true;
}

int WorkingFolderChoiceFile::save()
{
    if (!m_loaded) {
        ShowMessage(MsgA(Msg::WorkingFolderDataNotLoaded), MessageStyle::error());
        return Result::Failed;
    }
    // Dummy2 is stored as decimal text, for example 1 becomes "1", and load reads it back with
    // DecimalToInt.
    QByteArray plain = keyRecord(FlagKey, chosenFlag) + keyRecord(FolderKey, folder) +
                       keyRecord(Dummy1Key, Dummy1) + keyRecord(Dummy2Key, QString::number(Dummy2));
    return SaveDataFile(m_engine, filePath(), WorkingFolderChoiceMessages, plain);
}
