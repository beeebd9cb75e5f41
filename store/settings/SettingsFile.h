#pragma once

#include <QString>

// How the contents list shows its rows.
enum class ContentsViewMode : int
{
    LargeIcons = 0,
    List = 1,
    Details = 2,
};

// The language of the window's texts: the desktop's, or one chosen.
enum class LanguageChoice : int
{
    Desktop = 0,
    Japanese = 1,
    English = 2,
};

// The name a file taken out still encrypted is given.
enum class EncryptedTakeOutName : int
{
    OriginalName = 0, // its original name with the encrypted-file extension
    StoredName = 1,   // the generated name it has in the encrypted folder
};

// The user's display and behaviour preferences, kept in "KBXcl.ini" in the data folder under
// the keys that SettingsFile.cpp's table gives each field (the key is in the comment); the
// initial values are the defaults a missing key reads as. Yes/no keys hold 1 or 0 in the file.
struct SettingsRecord
{
    // [Base]
    QString version = QStringLiteral("1.72"); // VL: the version that last wrote the file
    // [Disp]
    ContentsViewMode contentsView = ContentsViewMode::LargeIcons; // DispMode
    bool showAllExtensions = false;                               // TitleMode: names show every extension
    bool windowMaximized = false;                                 // SizeMfMax
    int windowHeight = 520;                                       // SizeMfHigh
    int windowWidth = 775;                                        // SizeMfWidth
    int treePaneWidth = 210;                                      // SizeTvWidth
    int decryptedPaneWidth = 120;                                 // SizeLv2Width
    bool offerTextProgramForUnknownTypes = true;                  // ExtNonAplFlg
    int nameColumnWidth = 270;                                    // Lv1WidthTi
    int sizeColumnWidth = 80;                                     // Lv1WidthMs
    int typeColumnWidth = 130;                                    // Lv1WidthSr
    int modifiedColumnWidth = 140;                                // Lv1WidthMt
    int encryptedColumnWidth = 140;                               // Lv1WidthAt
    LanguageChoice language = LanguageChoice::Desktop;            // DispLanguage
    // [Action]
    EncryptedTakeOutName encryptedTakeOutName = EncryptedTakeOutName::OriginalName; // AngoOutNameMode
    bool confirmWriteBack = true;                                                   // ReturnAngoMsgFlg
    bool watchOpenedPrograms = true;                                                // ExecProcEndWaitFlg
    bool noticeReadOnlyLogin = true;                                                // ReadOnlyMsgDispFlg
    bool releaseRemovableFolders = false;                                           // UsbAutoKaijyoFlg
    bool noticeProgramEnded = true;                                                 // ProcEndMsgFlg
    bool keepTakenOutReadOnly = true;                                               // OutReadOnlyFlg
    bool dragOutDecrypted = true;                                                   // DandDDecryFlg
    bool skipIdenticalOnEncryptIn = false;                                          // OutsideReWriteSkipFlg
    bool moveOnEncryptedTakeOutDrop = false;                                        // OutsideDDMoveFlg
    bool newFoldersInStrongFormat = false;                                          // NewFolderFormat2Flg

    bool operator==(const SettingsRecord&) const = default;
};

// The version this program writes; a file of a higher version (by text comparison) is refused.
inline const QString SettingsVersion = QStringLiteral("1.72");

QString SettingsFilePath(const QString& dataFolder);

// Reads every key, a missing one (or a missing or unreadable file) as its default. Returns 0.
int LoadSettings(SettingsRecord& record, const QString& dataFolder);
// Writes every key in one replacement of the file, "VL" as SettingsVersion; other lines of the
// file stay. Returns true on success (the profile write result: nonzero is success). A file that
// exists but cannot be read is not overwritten.
bool SaveSettings(const SettingsRecord& record, const QString& dataFolder);
// Creates a missing file holding exactly FF FE. Returns 0, or -1 after message Msg::SettingsFileNotCreated.
int EnsureSettingsFile(const QString& dataFolder);
// 0 when the file exists as a file, -1 otherwise.
int SettingsFileExists(const QString& dataFolder);
// Gives the file the hidden attribute; on Linux it has no counterpart and the file stays as it
// is. Returns 0, or -1 when the file is missing.
int HideSettingsFile(const QString& dataFolder);

// Start-up, before any text is loaded: fixes the language of the program's texts when the
// settings file chooses one (language Japanese or English); otherwise the environment's stays. Reads only;
// `read`, when given, receives what the file holds (the defaults when there is none). Returns
// true when the file fixed the language.
bool FixLanguageFromSettings(const QString& dataFolder, SettingsRecord* read = nullptr);

// Start-up: creates the data folder (Msg::DataFolderNotPrepared), notes whether the file was missing (the
// first start), creates it (Msg::SettingsFileNotCreated), loads it and refuses a file written by a newer
// version (Msg::SettingsFromNewerVersion with the data folder). Returns 0, or -1 when start-up must stop.
int LoadSettingsAtStartup(SettingsRecord& record, const QString& dataFolder, bool* firstStart = nullptr);
// Exit: the caller first sets windowMaximized from the window state. Saves the record (Msg::SettingsNotSaved
// on failure, the file left as it was), then hides the file. Returns 0 or -1.
int SaveSettingsAtExit(const SettingsRecord& record, const QString& dataFolder);
