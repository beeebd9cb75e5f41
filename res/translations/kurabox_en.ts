<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Command</name>
    <message>
        <source>ログイン(&amp;I)...</source>
        <translation>Log &amp;In...</translation>
    </message>
    <message>
        <source>ログアウト(&amp;E)...</source>
        <translation>Log O&amp;ut...</translation>
    </message>
    <message>
        <source>暗号フォルダーの登録(&amp;A)...</source>
        <translation>&amp;Register Encrypted Folder...</translation>
    </message>
    <message>
        <source>選択された暗号フォルダーを解除(&amp;K)</source>
        <translation>Unre&amp;gister Selected Folder</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>取り出す(&amp;G)...</source>
        <translation>&amp;Take Out...</translation>
    </message>
    <message>
        <source>メールに添付(&amp;H)...</source>
        <translation>Attach to &amp;Email...</translation>
    </message>
    <message>
        <source>選択したファイルの復号のみを行う(&amp;F)</source>
        <translation>&amp;Decrypt Selected Files Only</translation>
    </message>
    <message>
        <source>暗号化したまま取り出す(&amp;S)...</source>
        <translation>Take Out E&amp;ncrypted...</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更して取り出す(&amp;U)...</source>
        <translation>Take Out with a New &amp;Password...</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更してメールに添付(&amp;V)...</source>
        <translation>Attach to Email with a New Pass&amp;word...</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>De&amp;lete</translation>
    </message>
    <message>
        <source>名前の変更(&amp;M)</source>
        <translation>Rena&amp;me</translation>
    </message>
    <message>
        <source>プロパティ(&amp;R)</source>
        <translation>Propertie&amp;s</translation>
    </message>
    <message>
        <source>アプリケーションの終了(&amp;X)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>切り取り （inside） (&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t (inside)	Ctrl+X</translation>
    </message>
    <message>
        <source>コピー （inside） (&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy (inside)	Ctrl+C</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)	Ctrl+A</source>
        <translation>Select &amp;All	Ctrl+A</translation>
    </message>
    <message>
        <source>上位フォルダーへ移動(&amp;U)	Ctrl+U</source>
        <translation>&amp;Up One Folder	Ctrl+U</translation>
    </message>
    <message>
        <source>アイコン(&amp;I)</source>
        <translation>&amp;Icons</translation>
    </message>
    <message>
        <source>詳細(&amp;D)</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>最新の情報に更新(&amp;R)</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>選択した復号中のファイルを暗号化する(&amp;S)</source>
        <translation>Write Back &amp;Selected Files</translation>
    </message>
    <message>
        <source>すべての復号中のファイルを暗号化する(&amp;A)</source>
        <translation>Write Back &amp;All Files</translation>
    </message>
    <message>
        <source>選択した復号中のファイルを削除する(&amp;D)</source>
        <translation>&amp;Delete Selected Decrypted Copies</translation>
    </message>
    <message>
        <source>開いたファイルの終了監視を行わない(&amp;E)</source>
        <translation>Do &amp;Not Watch Opened Files Until They Close</translation>
    </message>
    <message>
        <source>ドラッグ＆ドロップ操作で暗号化したまま取り出す(&amp;F)</source>
        <translation>Drag and Drop Takes Files Out &amp;Encrypted</translation>
    </message>
    <message>
        <source>バックアップ(&amp;B)...</source>
        <translation>&amp;Back Up...</translation>
    </message>
    <message>
        <source>バックアップデータを取り込む(&amp;R)...</source>
        <translation>&amp;Import Backup Data...</translation>
    </message>
    <message>
        <source>環境設定(&amp;K)...</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <source>管理パスワード設定(&amp;K)...</source>
        <translation>&amp;Administrator Password...</translation>
    </message>
    <message>
        <source>変更用パスワードの登録(&amp;H)...</source>
        <translation>Take-Out &amp;Passwords...</translation>
    </message>
    <message>
        <source>非暗号ファイル存在チェック(&amp;C)...</source>
        <translation>&amp;Check for Plain Files...</translation>
    </message>
    <message>
        <source>暗号ファイルの検査(&amp;E)...</source>
        <translation>Check &amp;Encrypted Files...</translation>
    </message>
    <message>
        <source>新しい暗号形式に変換(&amp;N)...</source>
        <translation>Convert to the &amp;New Format...</translation>
    </message>
    <message>
        <source>ヒント確認ウィンドウの表示(&amp;H)...</source>
        <translation>Show the &amp;Hint Window...</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ホームページ(&amp;W)</source>
        <translation>&amp;Website</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About Kurabox...</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>復号中ファイル(&amp;D)</source>
        <translation>&amp;Decrypted Files</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>ログイン</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>ログアウト</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>すべての復号中のファイルを暗号化する</source>
        <translation>Write back all decrypted files</translation>
    </message>
    <message>
        <source>上位フォルダーへ移動</source>
        <translation>Up one folder</translation>
    </message>
    <message>
        <source>表示切り替え</source>
        <translation>Switch view</translation>
    </message>
    <message>
        <source>処理の中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ドラッグ＆ドロップ操作で暗号化したまま取り出す</source>
        <translation>Drag and drop takes files out encrypted</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>ツールバー</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>その他のボタン</source>
        <translation>More buttons</translation>
    </message>
    <message>
        <source>%1 個のオブジェクト</source>
        <translation>%1 objects</translation>
    </message>
    <message>
        <source>%1 個のオブジェクトを選択</source>
        <translation>%1 objects selected</translation>
    </message>
    <message>
        <source>%1のメニュー</source>
        <translation>%1 menu</translation>
    </message>
    <message>
        <source>
元のサイズ： </source>
        <translation>
Original size: </translation>
    </message>
    <message>
        <source>
更新日時： </source>
        <translation>
Modified: </translation>
    </message>
    <message>
        <source>
種類： </source>
        <translation>
Type: </translation>
    </message>
    <message>
        <source>　（空きディスク領域： </source>
        <translation>   (free disk space: </translation>
    </message>
    <message>
        <source>いま復号して使っているファイル</source>
        <translation>Files decrypted for use right now</translation>
    </message>
    <message>
        <source>ここにコピー(&amp;C)</source>
        <translation>&amp;Copy Here</translation>
    </message>
    <message>
        <source>ここに移動(&amp;M)</source>
        <translation>&amp;Move Here</translation>
    </message>
    <message>
        <source>このまま取り出す(&amp;S)...</source>
        <translation>Take Out &amp;As It Is...</translation>
    </message>
    <message>
        <source>このファイルの場所に移動する(&amp;M)</source>
        <translation>Go to the File's &amp;Location</translation>
    </message>
    <message>
        <source>この暗号フォルダーを解除(&amp;K)</source>
        <translation>Unre&amp;gister This Folder</translation>
    </message>
    <message>
        <source>すべての復号中のファイルを暗号化する(&amp;A)</source>
        <translation>Write Back &amp;All Files</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>コピー （inside） (&amp;C)</source>
        <translation>&amp;Copy (inside)</translation>
    </message>
    <message>
        <source>チェック</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>バックアップ</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>バックアップ(&amp;B)...</source>
        <translation>&amp;Back Up...</translation>
    </message>
    <message>
        <source>ファイル フォルダー</source>
        <translation>File folder</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>ファイル／フォルダー 一覧</source>
        <translation>Files and folders</translation>
    </message>
    <message>
        <source>フォルダー(&amp;F)</source>
        <translation>&amp;Folder</translation>
    </message>
    <message>
        <source>フルパス</source>
        <translation>Full path</translation>
    </message>
    <message>
        <source>プログラムから開く</source>
        <translation>Open With</translation>
    </message>
    <message>
        <source>プロパティ(&amp;R)</source>
        <translation>P&amp;roperties</translation>
    </message>
    <message>
        <source>メニュー</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>メールに添付(&amp;H)...</source>
        <translation>Attach to E&amp;mail...</translation>
    </message>
    <message>
        <source>ログアウト中</source>
        <translation>Logged out</translation>
    </message>
    <message>
        <source>ログイン中</source>
        <translation>Logged in</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>元のサイズ</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>切り取り （inside） (&amp;T)</source>
        <translation>Cu&amp;t (inside)</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>取り出す(&amp;G)...</source>
        <translation>&amp;Take Out...</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>名前の変更(&amp;M)</source>
        <translation>Rena&amp;me</translation>
    </message>
    <message>
        <source>復号中ファイル</source>
        <translation>Decrypted Files</translation>
    </message>
    <message>
        <source>新しい暗号形式に変換</source>
        <translation>Convert to the New Format</translation>
    </message>
    <message>
        <source>新規作成(&amp;W)</source>
        <translation>Ne&amp;w</translation>
    </message>
    <message>
        <source>暗号ファイルパス</source>
        <translation>Encrypted file path</translation>
    </message>
    <message>
        <source>暗号フォルダー</source>
        <translation>Encrypted folders</translation>
    </message>
    <message>
        <source>暗号フォルダーとして登録(&amp;R)</source>
        <translation>&amp;Register as Encrypted Folder</translation>
    </message>
    <message>
        <source>暗号フォルダーの登録(&amp;A)</source>
        <translation>&amp;Register Encrypted Folder</translation>
    </message>
    <message>
        <source>暗号フォルダーの選択</source>
        <translation>Choose an Encrypted Folder</translation>
    </message>
    <message>
        <source>暗号化したまま取り出す(&amp;S)...</source>
        <translation>Take Out E&amp;ncrypted...</translation>
    </message>
    <message>
        <source>暗号化してコピーする(&amp;C)</source>
        <translation>Encrypt and &amp;Copy</translation>
    </message>
    <message>
        <source>暗号化して移動する(&amp;M)</source>
        <translation>Encrypt and &amp;Move</translation>
    </message>
    <message>
        <source>暗号化して貼り付け(&amp;P)</source>
        <translation>Encrypt and &amp;Paste</translation>
    </message>
    <message>
        <source>暗号化する(&amp;U)</source>
        <translation>&amp;Encrypt</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更してメールに添付(&amp;V)...</source>
        <translation>Attach to Email with a New Pass&amp;word...</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更して取り出す(&amp;U)...</source>
        <translation>Take Out with a New &amp;Password...</translation>
    </message>
    <message>
        <source>暗号化日時</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>更新日時</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>State</translation>
    </message>
    <message>
        <source>登録した暗号フォルダーとそのサブフォルダー</source>
        <translation>Registered encrypted folders and their subfolders</translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>終了確認</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>選択した復号中のファイルを暗号化する(&amp;S)</source>
        <translation>Write Back &amp;Selected Files</translation>
    </message>
    <message>
        <source>選択した暗号フォルダーの中身</source>
        <translation>Contents of the selected encrypted folder</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
</context>
</TS>
