/*
 * Builds the texts that engine failures end with: an errno text, a note that a rewritten file
 * changed meanwhile, and zlib's message, each followed by a path where one is given, and shows
 * them as error boxes.
 */
#include "engine/EngineMessages.h"

#include "util/ErrorText.h"
#include "util/LanguageText.h"
#include "util/MessageService.h"

void ShowEngineError(const QString& text)
{
    ShowMessage(text, MessageStyle::error());
}

QString ErrnoDetail(int error, const QString& path)
{
    return ErrnoText(error) + QStringLiteral("\n\n") + path;
}

QString ChangedMeanwhileText(const QString& path)
{
    return Tr("This encrypted file changed while it was being rewritten: another program or a sync tool "
              "wrote "
              "it meanwhile. It was left as it now is; nothing of it was replaced.",
              "この暗号化ファイルは書き換えの途中で別のプログラムまたは同期ツールによって変更されました。"
              "変更後の内容のまま残し、置き換えていません。") +
           QStringLiteral("\n\n") + path;
}

QString ZlibText(const char* message)
{
    // zlib leaves msg null when it has no text of its own; the plain word zlib is shown then.
    return QString::fromLatin1(message ? message : "zlib");
}
