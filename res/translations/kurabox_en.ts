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
        <translation>Ta&amp;ke Out...</translation>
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
        <translation>Take Out with a Different &amp;Password...</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更してメールに添付(&amp;V)...</source>
        <translation>Attach to Email with a Different Pass&amp;word...</translation>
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
        <translation>Write Back &amp;Selected Copies</translation>
    </message>
    <message>
        <source>すべての復号中のファイルを暗号化する(&amp;A)</source>
        <translation>Write Back &amp;All Copies</translation>
    </message>
    <message>
        <source>選択した復号中のファイルを削除する(&amp;D)</source>
        <translation>&amp;Delete Selected Decrypted Copies</translation>
    </message>
    <message>
        <source>開いたファイルの終了監視を行わない(&amp;E)</source>
        <translation>Write Back &amp;Manually (Do Not Watch Programs)</translation>
    </message>
    <message>
        <source>ドラッグ＆ドロップ操作で暗号化したまま取り出す(&amp;F)</source>
        <translation>Drag Out &amp;Encrypted</translation>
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
        <source>管理パスワード設定(&amp;A)...</source>
        <translation>&amp;Administrator Password...</translation>
    </message>
    <message>
        <source>変更用パスワードの登録(&amp;P)...</source>
        <translation>Take-Out &amp;Passwords...</translation>
    </message>
    <message>
        <source>非暗号ファイル存在チェック(&amp;C)...</source>
        <translation>&amp;Check for Unencrypted Files...</translation>
    </message>
    <message>
        <source>暗号ファイルの検査(&amp;E)...</source>
        <translation>Check &amp;Encrypted Files...</translation>
    </message>
    <message>
        <source>新しい暗号形式に変換(&amp;N)...</source>
        <translation>Convert to the &amp;New Format (002)...</translation>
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
        <translation>&amp;Decrypted Copies</translation>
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
        <translation>Write back all decrypted copies</translation>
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
        <translation>Drag out encrypted</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>

この項目の名前は文字として読めないか、項目がなくなったため、操作できません。ファイルマネージャーで名前を変更してください。</source>
        <translation>

This item cannot be used: its name cannot be read as text, or the item is gone. Rename it in your file manager.</translation>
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
更新日時：　</source>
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
        <source> バイト）</source>
        <translation> bytes)</translation>
    </message>
    <message>
        <source>%1 のファイルを一覧しています…</source>
        <translation>Listing the files in %1…</translation>
    </message>
    <message numerus="yes">
        <source>%n 個のオブジェクト</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個のオブジェクトを選択</source>
        <translation>
            <numerusform>%n item selected</numerusform>
            <numerusform>%n items selected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個の暗号ファイルを検査しました（%1 MiB）。</source>
        <translation>
            <numerusform>Checked %n encrypted file (%1 MiB).</numerusform>
            <numerusform>Checked %n encrypted files (%1 MiB).</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 個の項目</source>
        <translation>%1 items</translation>
    </message>
    <message>
        <source>%1のプロパティ</source>
        <translation>%1 Properties</translation>
    </message>
    <message>
        <source>%1のメニュー</source>
        <translation>%1 menu</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>XX確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>　</source>
        <translation> </translation>
    </message>
    <message>
        <source>　（</source>
        <translation> (</translation>
    </message>
    <message>
        <source>　（空きディスク領域： </source>
        <translation>   (free disk space: </translation>
    </message>
    <message>
        <source>、フォルダー数：</source>
        <translation>, folders: </translation>
    </message>
    <message>
        <source>「暗号化したまま取り出し」画面でドラッグ＆ドロップでの移動を可能とする</source>
        <translation>Allow moving by drag and drop in the &quot;Take Out Encrypted&quot; window</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>いま復号して使っているファイル</source>
        <translation>Decrypted copies in use</translation>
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
        <source>ここまでに問題は見つかりませんでした。</source>
        <translation>No problems found so far.</translation>
    </message>
    <message>
        <source>このまま取り出す(&amp;S)...</source>
        <translation>Take Out &amp;As Is...</translation>
    </message>
    <message>
        <source>このファイルの場所に移動する(&amp;M)</source>
        <translation>Go to the File&apos;s &amp;Location</translation>
    </message>
    <message>
        <source>この暗号フォルダーのパスワードを入力してください。</source>
        <translation>Enter the password of this encrypted folder.</translation>
    </message>
    <message>
        <source>この暗号フォルダーを解除(&amp;K)</source>
        <translation>Unre&amp;gister This Folder</translation>
    </message>
    <message>
        <source>これ以降は表示しない</source>
        <translation>Do not show this again</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>すべての復号中のファイルを暗号化する(&amp;A)</source>
        <translation>Write Back &amp;All Copies</translation>
    </message>
    <message>
        <source>すべての暗号ファイルは正常です。</source>
        <translation>All encrypted files are intact.</translation>
    </message>
    <message>
        <source>すべて上書き</source>
        <translation>Replace All</translation>
    </message>
    <message>
        <source>その他のボタン</source>
        <translation>More buttons</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>に、次の新しいファイルを上書きしますか？</source>
        <translation>with this new file?</translation>
    </message>
    <message>
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>ガイダンス（初期設定）</source>
        <translation>Getting Started</translation>
    </message>
    <message>
        <source>ガイダンス（暗号化手順）</source>
        <translation>Getting Started: Encrypting Files</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>コピー （inside） (&amp;C)</source>
        <translation>&amp;Copy (inside)</translation>
    </message>
    <message>
        <source>コピーしています: </source>
        <translation>Copying: </translation>
    </message>
    <message>
        <source>コピー元とコピー先が同じです。

</source>
        <translation>The source and the destination are the same.

</translation>
    </message>
    <message>
        <source>サイズ：</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>サイズ：　</source>
        <translation>Size: </translation>
    </message>
    <message>
        <source>チェック</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>ツールバー</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>テキスト 1</source>
        <translation>Text 1</translation>
    </message>
    <message>
        <source>テキスト 2</source>
        <translation>Text 2</translation>
    </message>
    <message>
        <source>テキスト取得</source>
        <translation>Enter Text</translation>
    </message>
    <message>
        <source>デスクトップの言語に合わせる</source>
        <translation>Same as the desktop</translation>
    </message>
    <message>
        <source>ドラッグして取り出します</source>
        <translation>Drag to take out</translation>
    </message>
    <message>
        <source>ネットワークドライブ上のフォルダーを暗号フォルダーとして登録します。
ほかの人と共有しているフォルダーでは、同じファイルを複数の人が同時に更新しないでください。
同時に更新すると、変更した内容が失われることがあります。
ファイルを見るだけの場合は、読み取り専用で登録してください。</source>
        <translation>This network folder will be registered as an encrypted folder.
In a folder you share with others, never let two people change the same file at the same time:
changes made at the same time can be lost.
If you only need to look at the files, register the folder read-only.</translation>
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
        <source>パスワード</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>パスワード ：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>パスワードから鍵を作る計算を重くし、内容の改ざんも検出します。この形式のファイルは、この版より前のプログラムでは開けません。</source>
        <translation>Slows down password guessing and detects any tampering with the contents. Older versions of Kurabox cannot open files in this format.</translation>
    </message>
    <message>
        <source>パスワードのヒント</source>
        <translation>Password hint</translation>
    </message>
    <message>
        <source>パスワードのヒント ：
　（任意入力）</source>
        <translation>Password hint:
(optional)</translation>
    </message>
    <message>
        <source>パスワードの安全性</source>
        <translation>Password strength</translation>
    </message>
    <message>
        <source>パスワードの確認に使う鍵を作る計算を重くし、推測による解読を難しくします。この形式の管理者パスワードは、この版より前のプログラムでは使えません。</source>
        <translation>Slows down guessing of the administrator password. Older versions of Kurabox cannot use an administrator password in this format.</translation>
    </message>
    <message>
        <source>パスワード再確認</source>
        <translation>Confirm password</translation>
    </message>
    <message>
        <source>パスワード再確認 ：</source>
        <translation>Confirm password:</translation>
    </message>
    <message>
        <source>パスワード：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>ヒント</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>ヒントを確認するファイルの選択</source>
        <translation>Choose a File to See Its Hint</translation>
    </message>
    <message>
        <source>ヒントを確認する暗号ファイルのドロップ先</source>
        <translation>Drop an encrypted file here to see its hint</translation>
    </message>
    <message>
        <source>ヒント確認ウィンドウ</source>
        <translation>Hint Window</translation>
    </message>
    <message>
        <source>ヒント：</source>
        <translation>Hint:</translation>
    </message>
    <message>
        <source>ファイル フォルダー</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ファイルの上書き確認</source>
        <translation>Replace File</translation>
    </message>
    <message>
        <source>ファイルの種類：</source>
        <translation>Type of file:</translation>
    </message>
    <message>
        <source>ファイルを選択(&amp;F)...</source>
        <translation>Choose &amp;File...</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>ファイル名を読めません</source>
        <translation>The file name cannot be read</translation>
    </message>
    <message>
        <source>ファイル数：</source>
        <translation>Files: </translation>
    </message>
    <message>
        <source>ファイル／フォルダー 一覧</source>
        <translation>Files and folders</translation>
    </message>
    <message>
        <source>ファイル／フォルダー 一覧で、登録されている拡張子は表示しない</source>
        <translation>Hide known file extensions in the list of files and folders</translation>
    </message>
    <message>
        <source>フォルダー(&amp;F)</source>
        <translation>&amp;Folder</translation>
    </message>
    <message>
        <source>フォルダーの上書き確認</source>
        <translation>Replace Folder</translation>
    </message>
    <message>
        <source>フォルダーの内容を読み取れません: </source>
        <translation>The folder&apos;s contents cannot be read: </translation>
    </message>
    <message>
        <source>フォルダーをそのフォルダー自身の中にコピーまたは移動することはできません。

</source>
        <translation>A folder cannot be copied or moved into itself.

</translation>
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
        <source>プログラム：</source>
        <translation>Opens with:</translation>
    </message>
    <message>
        <source>プロパティ</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>プロパティ(&amp;R)</source>
        <translation>Propertie&amp;s</translation>
    </message>
    <message>
        <source>ヘッダーまたは名前ブロックを読めません</source>
        <translation>The header or the name block cannot be read</translation>
    </message>
    <message>
        <source>ヘルプが見つかりません　</source>
        <translation>The manual cannot be found.</translation>
    </message>
    <message>
        <source>ホームページを開くプログラムが見つかりません。
ブラウザーで次のアドレスを開いてください。

</source>
        <translation>No program was found to open the home page.
Open this address in your web browser:

</translation>
    </message>
    <message>
        <source>マイドキュメントに暗号フォルダーを作成する （初めての方にお勧め）</source>
        <translation>Create an encrypted folder in Documents (recommended for new users)</translation>
    </message>
    <message>
        <source>メニュー</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>メールに添付</source>
        <translation>Attach to Email</translation>
    </message>
    <message>
        <source>メールに添付(&amp;H)...</source>
        <translation>Attach to &amp;Email...</translation>
    </message>
    <message>
        <source>メールのプログラムで新しいメールを作り、取り出すファイルを添付します</source>
        <translation>Creates a new email in your mail program with the files attached</translation>
    </message>
    <message>
        <source>メールのプログラムを起動できませんでした。</source>
        <translation>Could not start the mail program.</translation>
    </message>
    <message>
        <source>リムーバルディスクの暗号フォルダーを自動解除させる</source>
        <translation>Unregister encrypted folders on removable disks automatically</translation>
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
        <source>上へ移動</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>上記アイコンをドラッグ＆ドロップするか、コピーまたは移動先を指定してください。</source>
        <translation>Drag the icon above to where you want the items, or choose a folder to copy or move them to.</translation>
    </message>
    <message>
        <source>下へ移動</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>不明</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>中止(&amp;S)</source>
        <translation>&amp;Stop</translation>
    </message>
    <message numerus="yes">
        <source>中止しました: %n 個のうち %1 個のファイルを検査しました。</source>
        <translation>
            <numerusform>Stopped: checked %1 of %n file. </numerusform>
            <numerusform>Stopped: checked %1 of %n files. </numerusform>
        </translation>
    </message>
    <message>
        <source>作成日時：</source>
        <translation>Created:</translation>
    </message>
    <message>
        <source>作業用フォルダー設定</source>
        <translation>Working Folder</translation>
    </message>
    <message>
        <source>使用方法に関する注意）
取り出しの画面からのドラッグ＆ドロップの移動では、暗号フォルダー内への移動は行なわないでください。不具合が発生する可能性があります。
取り出し画面は暗号フォルダーから取り出す機能ですので、暗号フォルダーの外へ取り出す場合に使用してください。</source>
        <translation>Note:
When you move items by drag and drop from the take-out window, do not drop them into an encrypted folder: this can cause problems.
The take-out window is for taking items out of an encrypted folder; use it only to move them to places outside encrypted folders.</translation>
    </message>
    <message>
        <source>元のサイズ</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>元のサイズ：</source>
        <translation>Original size:</translation>
    </message>
    <message>
        <source>元のサイズ：　</source>
        <translation>Original size: </translation>
    </message>
    <message>
        <source>元の名前がファイル名として使えません</source>
        <translation>The original name cannot be used as a file name</translation>
    </message>
    <message>
        <source>内容：</source>
        <translation>Contains:</translation>
    </message>
    <message>
        <source>処理中です。しばらくお待ちください。</source>
        <translation>Working. Please wait.</translation>
    </message>
    <message>
        <source>切り取り （inside） (&amp;T)</source>
        <translation>Cu&amp;t (inside)</translation>
    </message>
    <message>
        <source>別のパスワードの暗号ファイルです</source>
        <translation>Encrypted with a different password</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>De&amp;lete</translation>
    </message>
    <message>
        <source>動作設定</source>
        <translation>Behavior</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>取り出し</source>
        <translation>Take Out</translation>
    </message>
    <message>
        <source>取り出す(&amp;G)...</source>
        <translation>Ta&amp;ke Out...</translation>
    </message>
    <message>
        <source>取り出すアイコン</source>
        <translation>Items to take out</translation>
    </message>
    <message>
        <source>取り出す暗号ファイル名に元のファイル名を使用する</source>
        <translation>Name the encrypted files after their original names</translation>
    </message>
    <message>
        <source>%1 (競合 %2)</source>
        <translation>%1 (conflict %2)</translation>
    </message>
    <message>
        <source>同期ツールが %1 に残した競合コピーです</source>
        <translation>A conflict copy a sync tool kept on %1</translation>
    </message>
    <message>
        <source>同期ツールが残した競合コピーです</source>
        <translation>A conflict copy kept by a sync tool</translation>
    </message>
    <message>
        <source>同じ名前のファイルがあります</source>
        <translation>Another file has the same name</translation>
    </message>
    <message>
        <source>同じ名前のファイルがあるため、フォルダーを置けません。

</source>
        <translation>The folder cannot be placed here: a file with the same name exists.

</translation>
    </message>
    <message>
        <source>同じ名前のフォルダーがあるため、ファイルを置けません。

</source>
        <translation>The file cannot be placed here: a folder with the same name exists.

</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>名前の変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>名前の変更(&amp;M)</source>
        <translation>Rena&amp;me</translation>
    </message>
    <message>
        <source>問題</source>
        <translation>Problem</translation>
    </message>
    <message numerus="yes">
        <source>問題が %n 件見つかりました。</source>
        <translation>
            <numerusform>%n problem found.</numerusform>
            <numerusform>%n problems found.</numerusform>
        </translation>
    </message>
    <message>
        <source>場所</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>場所を指定してコピーする...</source>
        <translation>Copy To...</translation>
    </message>
    <message>
        <source>場所を指定して移動する...</source>
        <translation>Move To...</translation>
    </message>
    <message>
        <source>場所：</source>
        <translation>Location:</translation>
    </message>
    <message>
        <source>変更</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>変更...　　</source>
        <translation>Change...</translation>
    </message>
    <message>
        <source>変更用パスワードの一覧</source>
        <translation>Take-out passwords</translation>
    </message>
    <message>
        <source>変更用パスワード入力</source>
        <translation>Take-Out Password</translation>
    </message>
    <message>
        <source>変更用パスワード登録</source>
        <translation>Take-Out Passwords</translation>
    </message>
    <message>
        <source>外部からの暗号化でファイル名、更新日時、サイズが同じなら上書きしない</source>
        <translation>When encrypting files from outside, skip files whose name, modification time and size are the same</translation>
    </message>
    <message>
        <source>対象の一覧</source>
        <translation>Files concerned</translation>
    </message>
    <message>
        <source>復号したファイルを一時的に保存する作業用フォルダーの場所を指定します。</source>
        <translation>Choose where the working folder is: the folder that holds the decrypted copies while you use them.</translation>
    </message>
    <message>
        <source>復号中ファイル</source>
        <translation>Decrypted Copies</translation>
    </message>
    <message>
        <source>復号中ファイルの暗号化で確認メッセージを表示する</source>
        <translation>Ask before writing back decrypted copies</translation>
    </message>
    <message>
        <source>拡張子に紐尽くアプリが無い場合に、「.txt」に紐尽くアプリを「プログラムから開く」に追加</source>
        <translation>When no program opens a file type, offer the program for &quot;.txt&quot; files under &quot;Open With&quot;</translation>
    </message>
    <message>
        <source>新しいパスワードを入力する</source>
        <translation>Enter a new password</translation>
    </message>
    <message>
        <source>新しい形式の暗号ファイルです</source>
        <translation>Written by a newer version</translation>
    </message>
    <message>
        <source>新しい暗号形式で暗号化する(&amp;N)</source>
        <translation>Use the &amp;new format (002)</translation>
    </message>
    <message>
        <source>新しい暗号形式に変換</source>
        <translation>Convert to the New Format (002)</translation>
    </message>
    <message>
        <source>新しく登録する暗号フォルダーを新しい暗号形式で暗号化する</source>
        <translation>Use the new format (002) for encrypted folders registered from now on</translation>
    </message>
    <message>
        <source>新規</source>
        <translation>New</translation>
    </message>
    <message>
        <source>新規作成(&amp;W)</source>
        <translation>Ne&amp;w</translation>
    </message>
    <message>
        <source>新規登録</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語 (Japanese)</translation>
    </message>
    <message>
        <source>暗号ファイル (*.kbxf *.kbxf2)</source>
        <translation>Encrypted files (*.kbxf *.kbxf2)</translation>
    </message>
    <message>
        <source>暗号ファイルの
サイズ：</source>
        <translation>Encrypted size:</translation>
    </message>
    <message>
        <source>暗号ファイルの名前ですがファイルではありません</source>
        <translation>Has an encrypted file&apos;s name but is not a file</translation>
    </message>
    <message>
        <source>暗号ファイルの検査</source>
        <translation>Check Encrypted Files</translation>
    </message>
    <message>
        <source>暗号ファイルを検査しています（%1 / %2 個）</source>
        <translation>Checking encrypted files (%1 of %2)</translation>
    </message>
    <message>
        <source>暗号ファイルパス</source>
        <translation>Encrypted file path</translation>
    </message>
    <message>
        <source>暗号ファイル名：</source>
        <translation>Encrypted file name:</translation>
    </message>
    <message>
        <source>暗号フォルダー</source>
        <translation>Encrypted folders</translation>
    </message>
    <message>
        <source>暗号フォルダー</source>
        <comment>the folder box of the password dialog</comment>
        <translation>Encrypted folder</translation>
    </message>
    <message>
        <source>暗号フォルダー ：</source>
        <translation>Encrypted folder:</translation>
    </message>
    <message>
        <source>暗号フォルダーとして登録(&amp;R)</source>
        <translation>&amp;Register as Encrypted Folder</translation>
    </message>
    <message>
        <source>暗号フォルダーの登録(&amp;A)</source>
        <translation>&amp;Register Encrypted Folder...</translation>
    </message>
    <message>
        <source>暗号フォルダーの選択</source>
        <translation>Choose an Encrypted Folder</translation>
    </message>
    <message>
        <source>暗号フォルダーを選択して登録する</source>
        <translation>Choose a folder and register it as an encrypted folder</translation>
    </message>
    <message>
        <source>暗号フォルダー登録設定</source>
        <translation>Encrypted Folder Registration</translation>
    </message>
    <message>
        <source>暗号フォルダー設定</source>
        <translation>Encrypted Folders</translation>
    </message>
    <message>
        <source>暗号化されていないファイルです</source>
        <translation>Not encrypted</translation>
    </message>
    <message>
        <source>暗号化したまま取り出し</source>
        <translation>Take Out Encrypted</translation>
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
        <source>暗号化のパスワード変更</source>
        <translation>Take Out with a Different Password</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更してメールに添付(&amp;V)...</source>
        <translation>Attach to Email with a Different Pass&amp;word...</translation>
    </message>
    <message>
        <source>暗号化パスワードを変更して取り出す(&amp;U)...</source>
        <translation>Take Out with a Different &amp;Password...</translation>
    </message>
    <message>
        <source>暗号化日時</source>
        <translation>Encrypted</translation>
    </message>
    <message>
        <source>暗号化日時：</source>
        <translation>Encrypted:</translation>
    </message>
    <message>
        <source>更新日時</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>更新日時：</source>
        <translation>Modified:</translation>
    </message>
    <message>
        <source>書き込みが終わらずに残ったファイルです</source>
        <translation>Left over from an unfinished write</translation>
    </message>
    <message>
        <source>格納場所を指定する</source>
        <translation>Use this location:</translation>
    </message>
    <message>
        <source>検査の進み具合</source>
        <translation>Check progress</translation>
    </message>
    <message>
        <source>検査を中止</source>
        <translation>Stop the check</translation>
    </message>
    <message>
        <source>検査を始められませんでした。</source>
        <translation>The check could not start. </translation>
    </message>
    <message>
        <source>検査中のファイルを終えてから中止します…</source>
        <translation>Stopping after the file being checked…</translation>
    </message>
    <message>
        <source>この場所では、復号したファイルはメモリー上だけに置かれ、ディスクには書き込まれません。</source>
        <translation>Decrypted copies are kept in memory here and never written to a disk.</translation>
    </message>
    <message>
        <source>この場所では、復号したファイルがディスクに書き込まれます。消去した後も、その内容がディスクに残ることがあります。</source>
        <translation>Decrypted copies are written to a disk here; their contents may remain on it after they are erased.</translation>
    </message>
    <message>
        <source>スワップ領域（%1）が暗号化されていません。使用中のファイルの内容がディスクに書き出されることがあります。</source>
        <translation>Swap space (%1) is not encrypted: the contents of files in use may be written to the disk.</translation>
    </message>
    <message>
        <source>標準の格納場所に作成する</source>
        <translation>Use the standard location</translation>
    </message>
    <message>
        <source>標準の格納場所：</source>
        <translation>Standard location:</translation>
    </message>
    <message>
        <source>次の項目をコピーできませんでした。

</source>
        <translation>Could not copy this item:

</translation>
    </message>
    <message>
        <source>次の項目を移動できませんでした。

</source>
        <translation>Could not move this item:

</translation>
    </message>
    <message>
        <source>次回の起動から、選んだ言語で表示します。</source>
        <translation>The chosen language is used from the next start.</translation>
    </message>
    <message>
        <source>注意）第三者も閲覧できますので、パスワードを推測できないヒントにしてください</source>
        <translation>Note: anyone can read the hint. Choose one from which the password cannot be guessed.</translation>
    </message>
    <message>
        <source>注意）第三者も閲覧できますので、第三者がパスワードを推測できないヒントにしてください</source>
        <translation>Note: anyone can read the hint. Choose one from which nobody else can guess the password.</translation>
    </message>
    <message>
        <source>状態</source>
        <translation>State</translation>
    </message>
    <message>
        <source>現在のファイル</source>
        <translation>Replace the existing file</translation>
    </message>
    <message>
        <source>現在の暗号フォルダー内に移動はできません。
取り出し画面では暗号フォルダーの外へ取り出してください。</source>
        <translation>Items cannot be moved into the current encrypted folder.
Take them out to a place outside the encrypted folder.</translation>
    </message>
    <message>
        <source>環境設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>画像を表示できません。

</source>
        <translation>The picture cannot be shown.

</translation>
    </message>
    <message>
        <source>登録した暗号フォルダーとそのサブフォルダー</source>
        <translation>Registered encrypted folders and their subfolders</translation>
    </message>
    <message>
        <source>登録済みの変更用パスワードを選択する</source>
        <translation>Use a saved take-out password</translation>
    </message>
    <message>
        <source>破損しています</source>
        <translation>Damaged</translation>
    </message>
    <message>
        <source>移動</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>移動しています: </source>
        <translation>Moving: </translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>種類：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>管理パスワードの削除を行います。
管理パスワードで管理されている情報も全て削除されます。</source>
        <translation>Deletes the administrator password.
The take-out passwords it protects are deleted with it.</translation>
    </message>
    <message>
        <source>管理パスワードの変更を行います。</source>
        <translation>Changes the administrator password.</translation>
    </message>
    <message>
        <source>管理パスワードの新規登録を行います。</source>
        <translation>Sets an administrator password.</translation>
    </message>
    <message>
        <source>管理パスワードの設定</source>
        <translation>Administrator Password</translation>
    </message>
    <message>
        <source>終了確認</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>表示言語(&amp;L):</source>
        <translation>Display &amp;language:</translation>
    </message>
    <message>
        <source>表示設定</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>見つかった問題</source>
        <translation>Problems found</translation>
    </message>
    <message>
        <source>詳細</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>読み取り専用で暗号フォルダーを登録する</source>
        <translation>Register the encrypted folder read-only</translation>
    </message>
    <message>
        <source>読み取り専用の暗号フォルダーのログイン時にメッセージを表示する</source>
        <translation>Show a message when logging in to a read-only encrypted folder</translation>
    </message>
    <message>
        <source>識別名称</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>識別名称はパスワード変更画面で、パスワードの識別のために表示されます。</source>
        <translation>The label is shown when you take files out with a different password, to tell the passwords apart.</translation>
    </message>
    <message>
        <source>識別名称：</source>
        <translation>Label:</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>選択されたファイル／フォルダーを暗号化したまま取り出します。</source>
        <translation>The selected files and folders are taken out encrypted.</translation>
    </message>
    <message>
        <source>選択した復号中のファイルを暗号化する(&amp;S)</source>
        <translation>Write Back &amp;Selected Copies</translation>
    </message>
    <message>
        <source>選択した暗号フォルダーの中身</source>
        <translation>Contents of the selected encrypted folder</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>項目のコピー</source>
        <translation>Copy Items</translation>
    </message>
    <message>
        <source>項目の移動</source>
        <translation>Move Items</translation>
    </message>
    <message>
        <source>高</source>
        <translation>Strong</translation>
    </message>
    <message>
        <source>（安全性）　低</source>
        <translation>Strength:  Weak</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>元ﾌｧｲﾙ名</source>
        <translation>Original name</translation>
    </message>
    <message>
        <source>ﾌﾙﾊﾟｽ</source>
        <translation>Stored path</translation>
    </message>
    <message>
        <source>非暗号</source>
        <translation>Not encrypted</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ識別</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Kurabox　Version %1</source>
        <translation>Kurabox %1</translation>
    </message>
</context>
</TS>
