#pragma once

#include <QHashFunctions>
#include <QVariant>

#include <optional>

// Every command of the window: the main menu and toolbar, the panes' own menus and the drop
// menus. Menus, the toolbar, the panes' routes (CommandRouter) and the tests name them alike; a
// command that two menus offer is one command. A menu item carries its command as data
// (CommandData), and the window runs it by its name (MainWindow::runCommand).
enum class Command : int
{
    None = 0, // no command: a separator in a table, "cancel" in a drop menu

    // The main menu and the toolbar.
    Login,
    Logout,
    Register,
    Unregister,
    Open,
    TakeOut,
    Mail,
    DecryptOnly,
    TakeOutEncrypted,
    TakeOutNewPassword,
    MailNewPassword,
    Delete, // acts on the pane that has the focus, as do Cut, Copy, Paste, Rename and Properties
    Rename,
    Properties,
    Exit,
    Undo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    UpFolder,
    SwitchView,
    IconView,
    ListView,
    DetailView,
    Refresh,
    WriteBackSelected,
    WriteBackAll,
    EraseSelected,
    ToggleWatch,
    ToggleDragEncrypted,
    Backup,
    ImportBackup,
    Settings,
    AdminPassword,
    ChangePasswords,
    PlainFileCheck,
    ContainerCheck,
    ConvertFormat,
    HintWindow,
    Help,
    HomePage,
    About,
    Stop,
    TestDisplayMode,
    TestTool,

    // The contents list's menus: the rows selected, or the list's empty space.
    ListOpen,
    ListOpenFolder,
    ListDecryptOnly,
    ListOpenWithChooser,
    ListTakeOut,
    ListMail,
    ListTakeOutAsIs,
    ListTakeOutAsIsOnly, // the take-out-only state's single entry
    ListTakeOutEncrypted,
    ListTakeOutNewPassword,
    ListMailNewPassword,
    ListCut,
    ListCopy,
    ListPaste,
    ListDelete,
    ListRename,
    ListProperties,
    ListNewFolder,
    ListEncrypt,

    // The folder tree's menus.
    TreeRegister,
    TreeRegisterDropped, // a folder from outside dropped onto the tree's empty space
    TreeUnregister,
    TreeBackup,
    TreeCut,
    TreeCopy,
    TreePaste,
    TreeDelete,
    TreeProperties,

    // The decrypted-files list's menu.
    CopiesWriteBackSelected,
    CopiesWriteBackAll,
    CopiesGoToLocation,

    // The drop menus, in the contents list and the tree alike: files from outside encrypted in,
    // rows of the window copied or moved onto a folder.
    DropEncryptCopy,
    DropEncryptMove,
    DropCopyHere,
    DropMoveHere,

    // Entries made while the program runs: the programs of "open with" and the new-file
    // templates, each a command of its own.
    OpenWithFirst,
    OpenWithLast = OpenWithFirst + 19,
    NewFileFirst,
    NewFileLast = NewFileFirst + 29,
};

inline constexpr int OpenWithCount = int(Command::OpenWithLast) - int(Command::OpenWithFirst) + 1;
inline constexpr int NewFileCount = int(Command::NewFileLast) - int(Command::NewFileFirst) + 1;

// The command of the `index`-th "open with" program, and back; nullopt outside the range.
constexpr Command OpenWithCommand(int index)
{
    return Command(int(Command::OpenWithFirst) + index);
}
constexpr std::optional<int> OpenWithIndex(Command command)
{
    const int index = int(command) - int(Command::OpenWithFirst);
    return index >= 0 && index < OpenWithCount ? std::optional<int>(index) : std::nullopt;
}
// The command of the `index`-th new-file template, and back.
constexpr Command NewFileCommand(int index)
{
    return Command(int(Command::NewFileFirst) + index);
}
constexpr std::optional<int> NewFileIndex(Command command)
{
    const int index = int(command) - int(Command::NewFileFirst);
    return index >= 0 && index < NewFileCount ? std::optional<int>(index) : std::nullopt;
}

// A command as the data of a menu item, and back.
inline QVariant CommandData(Command command)
{
    return QVariant(static_cast<int>(command));
}
inline Command CommandOf(const QVariant& data)
{
    return static_cast<Command>(data.toInt());
}

inline size_t qHash(Command command, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(command), seed);
}
