/*
 * Holds the main menu's layout as a table built once from a row list, together with the toolbar's
 * layout and tips. buildTable turns each row into a CommandEntry and derives four of its flags
 * from membership in fixed command lists. MenuCommands caches that table for the program's
 * lifetime, and FindCommand searches it linearly. Texts are kept untranslated and marked with
 * QT_TRANSLATE_NOOP so that the translation tools collect them. They are translated in the
 * "Command" context only on request, by TopLevelMenus, CommandMenuText and ToolbarTip.
 */
#include "frame/commands/CommandTable.h"

#include <QCoreApplication>

namespace {

using enum Command;

// Builds the table rows in menu order; each CommandEntry's flags come partly from its row and
// partly from the lists below.
QList<CommandEntry> buildTable()
{
    // menu 0: ファイル, 1: 編集, 2: 表示, 3: 復号中ファイル, 4: ツール, 5: ヘルプ
    const QList<Command> takeOutOnly = {Open,
                                        TakeOut,
                                        Mail,
                                        DecryptOnly,
                                        TakeOutEncrypted,
                                        TakeOutNewPassword,
                                        MailNewPassword,
                                        Delete,
                                        Rename,
                                        Properties,
                                        Cut,
                                        Copy,
                                        Paste,
                                        Undo};
    // Members of this list are marked checkable; a command not in the rows never reaches the
    // table, whatever list it is in.
    const QList<Command> checkable = {IconView, DetailView, ToggleWatch, ToggleDragEncrypted};
    // Members of this list get listOnly, which selectionAllows uses to grey them while the tree
    // has the focus.
    const QList<Command> listOnly = {
        Open, TakeOut, Mail, DecryptOnly, TakeOutEncrypted, TakeOutNewPassword, MailNewPassword, Rename};
    // Members of this list get needsSelection, which makes CommandEnabled defer to the focused
    // pane's selection rule.
    const QList<Command> needsSelection = {
        Open,   TakeOut,    Mail, DecryptOnly, TakeOutEncrypted, TakeOutNewPassword, MailNewPassword, Delete,
        Rename, Properties, Cut,  Copy};
    // Only the general flag is given row by row; the other flags come from the lists above.
    struct Row
    {
        Command id;
        int menu;
        const char* text;
        bool general;
    };
    // Row order is the order of items within each menu. None rows are separators with empty text
    // and general off. Menu values 0 to 5 index the titles returned by TopLevelMenus. Stop has no
    // row, so FindCommand(Stop) returns nullptr.
    const Row rows[] = {
        {Login, 0, QT_TRANSLATE_NOOP("Command", "ログイン(&I)..."), true},
        {Logout, 0, QT_TRANSLATE_NOOP("Command", "ログアウト(&E)..."), true},
        {None, 0, "", false},
        {Register, 0, QT_TRANSLATE_NOOP("Command", "暗号フォルダーの登録(&A)..."), true},
        {Unregister, 0, QT_TRANSLATE_NOOP("Command", "選択された暗号フォルダーを解除(&K)"), true},
        {None, 0, "", false},
        {Open, 0, QT_TRANSLATE_NOOP("Command", "開く(&O)"), true},
        {TakeOut, 0, QT_TRANSLATE_NOOP("Command", "取り出す(&G)..."), true},
        {Mail, 0, QT_TRANSLATE_NOOP("Command", "メールに添付(&H)..."), true},
        {DecryptOnly, 0, QT_TRANSLATE_NOOP("Command", "選択したファイルの復号のみを行う(&F)"), true},
        {TakeOutEncrypted, 0, QT_TRANSLATE_NOOP("Command", "暗号化したまま取り出す(&S)..."), true},
        {TakeOutNewPassword, 0, QT_TRANSLATE_NOOP("Command", "暗号化パスワードを変更して取り出す(&U)..."),
         true},
        {MailNewPassword, 0, QT_TRANSLATE_NOOP("Command", "暗号化パスワードを変更してメールに添付(&V)..."),
         true},
        {None, 0, "", false},
        {Delete, 0, QT_TRANSLATE_NOOP("Command", "削除(&D)"), true},
        {Rename, 0, QT_TRANSLATE_NOOP("Command", "名前の変更(&M)"), true},
        {Properties, 0, QT_TRANSLATE_NOOP("Command", "プロパティ(&R)"), true},
        {None, 0, "", false},
        {Exit, 0, QT_TRANSLATE_NOOP("Command", "アプリケーションの終了(&X)"), false},
        {Undo, 1, QT_TRANSLATE_NOOP("Command", "元に戻す(&U)\tCtrl+Z"), true},
        {None, 1, "", false},
        {Cut, 1, QT_TRANSLATE_NOOP("Command", "切り取り （inside） (&T)\tCtrl+X"), true},
        {Copy, 1, QT_TRANSLATE_NOOP("Command", "コピー （inside） (&C)\tCtrl+C"), true},
        {Paste, 1, QT_TRANSLATE_NOOP("Command", "貼り付け(&P)\tCtrl+V"), true},
        {None, 1, "", false},
        {SelectAll, 1, QT_TRANSLATE_NOOP("Command", "すべて選択(&A)\tCtrl+A"), true},
        {UpFolder, 2, QT_TRANSLATE_NOOP("Command", "上位フォルダーへ移動(&U)\tCtrl+U"), true},
        {None, 2, "", false},
        {IconView, 2, QT_TRANSLATE_NOOP("Command", "アイコン(&I)"), true},
        {DetailView, 2, QT_TRANSLATE_NOOP("Command", "詳細(&D)"), true},
        {None, 2, "", false},
        {Refresh, 2, QT_TRANSLATE_NOOP("Command", "最新の情報に更新(&R)"), true},
        {WriteBackSelected, 3, QT_TRANSLATE_NOOP("Command", "選択した復号中のファイルを暗号化する(&S)"),
         true},
        {WriteBackAll, 3, QT_TRANSLATE_NOOP("Command", "すべての復号中のファイルを暗号化する(&A)"), true},
        {EraseSelected, 3, QT_TRANSLATE_NOOP("Command", "選択した復号中のファイルを削除する(&D)"), true},
        {None, 3, "", false},
        {ToggleWatch, 3, QT_TRANSLATE_NOOP("Command", "開いたファイルの終了監視を行わない(&E)"), true},
        {ToggleDragEncrypted, 3,
         QT_TRANSLATE_NOOP("Command", "ドラッグ＆ドロップ操作で暗号化したまま取り出す(&F)"), false},
        {Backup, 4, QT_TRANSLATE_NOOP("Command", "バックアップ(&B)..."), true},
        {ImportBackup, 4, QT_TRANSLATE_NOOP("Command", "バックアップデータを取り込む(&R)..."), true},
        {None, 4, "", false},
        {Settings, 4, QT_TRANSLATE_NOOP("Command", "環境設定(&K)..."), true},
        {AdminPassword, 4, QT_TRANSLATE_NOOP("Command", "管理パスワード設定(&A)..."), true},
        {ChangePasswords, 4, QT_TRANSLATE_NOOP("Command", "変更用パスワードの登録(&P)..."), true},
        {None, 4, "", false},
        {PlainFileCheck, 4, QT_TRANSLATE_NOOP("Command", "非暗号ファイル存在チェック(&C)..."), true},
        {ContainerCheck, 4, QT_TRANSLATE_NOOP("Command", "暗号ファイルの検査(&E)..."), true},
        {ConvertFormat, 4, QT_TRANSLATE_NOOP("Command", "新しい暗号形式に変換(&N)..."), true},
        {HintWindow, 4, QT_TRANSLATE_NOOP("Command", "ヒント確認ウィンドウの表示(&H)..."), true},
        {Help, 5, QT_TRANSLATE_NOOP("Command", "ヘルプ(&H)"), true},
        {HomePage, 5, QT_TRANSLATE_NOOP("Command", "ホームページ(&W)"), true},
        {None, 5, "", false},
        {About, 5, QT_TRANSLATE_NOOP("Command", "バージョン情報(&A)..."), true},
    };
    QList<CommandEntry> table;
    for (const Row& r : rows) {
        // The UTF-8 literal is decoded here and re-encoded by CommandMenuText, so the translation
        // lookup gets the same bytes as the marked source text.
        table.append({r.id, r.menu, QString::fromUtf8(r.text), r.general, takeOutOnly.contains(r.id),
                      checkable.contains(r.id), listOnly.contains(r.id), needsSelection.contains(r.id)});
    }
    return table;
}

} // namespace

QList<QString> TopLevelMenus()
{
    // These titles are in the same order as the rows' menu indices 0 to 5.
    static const char* const titles[] = {
        QT_TRANSLATE_NOOP("Command", "ファイル(&F)"), QT_TRANSLATE_NOOP("Command", "編集(&E)"),
        QT_TRANSLATE_NOOP("Command", "表示(&V)"),     QT_TRANSLATE_NOOP("Command", "復号中ファイル(&D)"),
        QT_TRANSLATE_NOOP("Command", "ツール(&T)"),   QT_TRANSLATE_NOOP("Command", "ヘルプ(&H)")};
    QList<QString> texts;
    for (const char* title : titles) {
        // With no translation loaded, translate returns the source text unchanged.
        texts.append(QCoreApplication::translate("Command", title));
    }
    return texts;
}

QString CommandMenuText(const CommandEntry& entry)
{
    // The stored QString is turned back into UTF-8 bytes because translate looks entries up by the
    // source text and the context "Command".
    return QCoreApplication::translate("Command", entry.text.toUtf8().constData());
}

const QList<CommandEntry>& MenuCommands()
{
    // This is a function-local static, so the table is built on the first call and the references
    // and pointers handed out stay valid for the program's lifetime.
    static const QList<CommandEntry> table = buildTable();
    return table;
}

const CommandEntry* FindCommand(Command id)
{
    for (const CommandEntry& entry : MenuCommands()) {
        // The None check keeps FindCommand(None) from returning a separator row; it returns
        // nullptr instead.
        if (entry.id == id && id != None) {
            return &entry;
        }
    }
    return nullptr;
}

QList<Command> ToolbarCommands()
{
    // Ten entries, three of which are None separators.
    return {Login, Logout, None, WriteBackAll, UpFolder, None, SwitchView, Stop, None, ToggleDragEncrypted};
}

QString ToolbarTip(Command id)
{
    switch (id) {
    case Login:
        return QCoreApplication::translate("Command", "ログイン");
    case Logout:
        return QCoreApplication::translate("Command", "ログアウト");
    case WriteBackAll:
        return QCoreApplication::translate("Command", "すべての復号中のファイルを暗号化する");
    case UpFolder:
        return QCoreApplication::translate("Command", "上位フォルダーへ移動");
    case SwitchView:
        return QCoreApplication::translate("Command", "表示切り替え");
    case Stop:
        return QCoreApplication::translate("Command", "処理の中止");
    case ToggleDragEncrypted:
        return QCoreApplication::translate("Command", "ドラッグ＆ドロップ操作で暗号化したまま取り出す");
    default:
        // Separators and commands not on the toolbar get an empty tip.
        return {};
    }
}
