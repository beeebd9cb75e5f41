/*
 * Reads and writes the user's settings as a section-and-key profile file, driven by one table that
 * pairs each field with its section and key, so loading and saving are each a single loop over it.
 * Every value travels as decimal text: numberOf turns any field into an int, and setNumber turns
 * an int back into the field's own type. At start-up LoadSettingsAtStartup prepares the data
 * folder and the file, loads the settings and checks their version; at exit SaveSettingsAtExit
 * updates the file only when it can first be loaded. FixLanguageFromSettings reads the same file
 * earlier, only to choose the language of the texts.
 */
#include "store/settings/SettingsFile.h"

#include "store/datafiles/DamagedDataFile.h"
#include "store/datafiles/DataFolder.h"
#include "store/datafiles/WholeFileSave.h"
#include "store/settings/DecimalText.h"
#include "store/settings/ProfileFile.h"
#include "util/DisplayLanguage.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>

#include <array>
#include <type_traits>
#include <variant>

namespace {

// A key of the file and the field that holds it. The file keeps every value as a decimal
// integer: yes/no as 1 and 0 (any other number reads as yes), a choice as its number (a number
// this program does not know is kept as it is).
struct Key
{
    const char* section;
    const char* name;
    // Each alternative is a pointer to a field of one of the stored types, so std::visit reaches
    // the field whatever its type.
    std::variant<int SettingsRecord::*, bool SettingsRecord::*, ContentsViewMode SettingsRecord::*,
                 LanguageChoice SettingsRecord::*, EncryptedTakeOutName SettingsRecord::*>
        field;
};

// Every integer key in file order; "VL" in [Base] comes before them.
const std::array<Key, 25> Keys = {{
    {"Disp", "DispMode", &SettingsRecord::contentsView},
    {"Disp", "TitleMode", &SettingsRecord::showAllExtensions},
    {"Disp", "SizeMfMax", &SettingsRecord::windowMaximized},
    {"Disp", "SizeMfHigh", &SettingsRecord::windowHeight},
    {"Disp", "SizeMfWidth", &SettingsRecord::windowWidth},
    {"Disp", "SizeTvWidth", &SettingsRecord::treePaneWidth},
    {"Disp", "SizeLv2Width", &SettingsRecord::decryptedPaneWidth},
    {"Disp", "ExtNonAplFlg", &SettingsRecord::offerTextProgramForUnknownTypes},
    {"Disp", "Lv1WidthTi", &SettingsRecord::nameColumnWidth},
    {"Disp", "Lv1WidthMs", &SettingsRecord::sizeColumnWidth},
    {"Disp", "Lv1WidthSr", &SettingsRecord::typeColumnWidth},
    {"Disp", "Lv1WidthMt", &SettingsRecord::modifiedColumnWidth},
    {"Disp", "Lv1WidthAt", &SettingsRecord::encryptedColumnWidth},
    {"Disp", "DispLanguage", &SettingsRecord::language},
    {"Action", "AngoOutNameMode", &SettingsRecord::encryptedTakeOutName},
    {"Action", "ReturnAngoMsgFlg", &SettingsRecord::confirmWriteBack},
    {"Action", "ExecProcEndWaitFlg", &SettingsRecord::watchOpenedPrograms},
    {"Action", "ReadOnlyMsgDispFlg", &SettingsRecord::noticeReadOnlyLogin},
    {"Action", "UsbAutoKaijyoFlg", &SettingsRecord::releaseRemovableFolders},
    {"Action", "ProcEndMsgFlg", &SettingsRecord::noticeProgramEnded},
    {"Action", "OutReadOnlyFlg", &SettingsRecord::keepTakenOutReadOnly},
    {"Action", "DandDDecryFlg", &SettingsRecord::dragOutDecrypted},
    {"Action", "OutsideReWriteSkipFlg", &SettingsRecord::skipIdenticalOnEncryptIn},
    {"Action", "OutsideDDMoveFlg", &SettingsRecord::moveOnEncryptedTakeOutDrop},
    {"Action", "NewFolderFormat2Flg", &SettingsRecord::newFoldersInStrongFormat},
}};

// The field's value as the file writes it.
int numberOf(const SettingsRecord& record, const Key& key)
{
    // static_cast turns true into 1 and false into 0, and turns each enum into its underlying int.
    return std::visit([&record](auto field) { return static_cast<int>(record.*field); }, key.field);
}

void setNumber(SettingsRecord& record, const Key& key, int number)
{
    std::visit(
        [&record, number](auto field) {
            using Value = std::remove_reference_t<decltype(record.*field)>;
            // Any nonzero number reads as yes: 2 and -1 both become true and are written back as
            // 1.
            if constexpr (std::is_same_v<Value, bool>) {
                record.*field = number != 0;
            } else {
                // An enum takes the number as it is: 7 in DispMode becomes ContentsViewMode 7 and
                // is written back as 7.
                record.*field = static_cast<Value>(number);
            }
        },
        key.field);
}

// The version is text, not a number, so it is read and written beside the table instead of through
// it.
const QString BaseSection = QStringLiteral("Base");
const QString VersionKey = QStringLiteral("VL");

} // namespace

QString SettingsFilePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/KBXcl.ini");
}

int LoadSettings(SettingsRecord& record, const QString& dataFolder)
{
    const SettingsRecord defaults;
    ProfileFile file;
    if (!file.load(SettingsFilePath(dataFolder))) {
        // Starting from an empty profile makes every lookup below answer its default.
        file = ProfileFile(); // unreadable: every key reads as its default
    }
    record.version = file.value(BaseSection, VersionKey, defaults.version);
    for (const Key& key : Keys) {
        // The default is handed over as its own decimal text, so a missing key converts back to
        // that same default.
        const QString text = file.value(QLatin1String(key.section), QLatin1String(key.name),
                                        QString::number(numberOf(defaults, key)));
        setNumber(record, key, DecimalToInt(text));
    }
    // Always 0; a missing or unreadable file is not an error here.
    return 0;
}

bool SaveSettings(const SettingsRecord& record, const QString& dataFolder)
{
    const QString path = SettingsFilePath(dataFolder);
    ProfileFile file;
    // An existing file that cannot be loaded is left untouched rather than replaced by the keys
    // alone.
    if (!file.load(path)) {
        return false;
    }
    // The version written is always this program's, whatever record.version holds.
    file.setValue(BaseSection, VersionKey, SettingsVersion);
    for (const Key& key : Keys) {
        file.setValue(QLatin1String(key.section), QLatin1String(key.name),
                      QString::number(numberOf(record, key)));
    }
    // The whole loaded profile is written back, so keys outside the table survive a save.
    return file.save(path);
}

int EnsureSettingsFile(const QString& dataFolder)
{
    const QString path = SettingsFilePath(dataFolder);
    // A link or a folder in the file's place is never read through nor written into: it is set
    // aside and the settings start afresh.
    const QString problem = NotARegularFile(path);
    // An empty text means the path is fine; otherwise the path is handed to SetDamagedFileAside,
    // and only its failure stops start-up.
    if (!problem.isEmpty() && SetDamagedFileAside(path, problem,
                                                  Tr("Kurabox starts with the default settings.",
                                                     "設定を初期値に戻して起動します。")) != 0) {
        return Result::Failed;
    }
    // An existing file is kept as it is.
    if (SettingsFileExists(dataFolder) == 0) {
        return 0;
    }
    QString error;
    // The new file holds only these two bytes and no keys, so the load that follows reads every
    // default.
    if (SaveWholeFile(path, QByteArray("\xFF\xFE", 2), &error) != 0) {
        ShowMessage(MsgA(Msg::SettingsFileNotCreated) + error + QStringLiteral("\n\n") +
                        QDir::toNativeSeparators(path),
                    MessageStyle::error());
        return Result::Failed;
    }
    return 0;
}

int SettingsFileExists(const QString& dataFolder)
{
    return FileExists(SettingsFilePath(dataFolder));
}

int HideSettingsFile(const QString& dataFolder)
{
    return SetAttributeBits(SettingsFilePath(dataFolder), FileAttribute::Hidden, false);
}

bool FixLanguageFromSettings(const QString& dataFolder, SettingsRecord* read)
{
    SettingsRecord record;
    // LoadSettings always returns 0, so whether the file exists alone decides this.
    const bool loaded = SettingsFileExists(dataFolder) == 0 && LoadSettings(record, dataFolder) == 0;
    if (read) {
        *read = record;
    }
    TextLanguage chosen;
    // The language in use changes only when LanguageOfSetting accepts the stored number.
    if (!loaded || !LanguageOfSetting(static_cast<int>(record.language), &chosen)) {
        return false;
    }
    SetLanguageInUse(chosen);
    return true;
}

int LoadSettingsAtStartup(SettingsRecord& record, const QString& dataFolder, bool* firstStart)
{
    if (CreateDataFolder(dataFolder) != 0) {
        return Result::Failed;
    }
    // Checked before EnsureSettingsFile, after which the file always exists.
    if (firstStart) {
        *firstStart = SettingsFileExists(dataFolder) != 0;
    }
    if (EnsureSettingsFile(dataFolder) != 0) {
        return Result::Failed;
    }
    // The result is not tested, since LoadSettings returns 0 in every case.
    LoadSettings(record, dataFolder);
    // The comparison goes character by character: "1.8" ranks above "1.72", because '8' comes
    // after '7', and is refused.
    if (record.version.compare(SettingsVersion) > 0) {
        ShowMessage(MsgA(Msg::SettingsFromNewerVersion) + QDir::toNativeSeparators(dataFolder),
                    MessageStyle::error());
        return Result::Failed;
    }
    return 0;
}

int SaveSettingsAtExit(const SettingsRecord& record, const QString& dataFolder)
{
    if (!SaveSettings(record, dataFolder)) {
        // SaveSettings writes nothing when it cannot load the file first, so the file is left as
        // it was.
        ShowMessage(MsgA(Msg::SettingsNotSaved), MessageStyle::error());
        return Result::Failed;
    }
    HideSettingsFile(dataFolder); // nothing to do on Linux; a failure would be ignored anyway
    return 0;
}
