/*
 * Opens the manual file or the home page with the desktop's default program and warns the user
 * when that fails. Both functions return Result::Ok on success and Result::Failed after showing
 * the warning.
 */
#include "frame/HelpOpening.h"

#include "platform/AppAssociations.h"
#include "util/MessageService.h"
#include "util/ResultCodes.h"
#include "views/common/WindowText.h"

#include <QUrl>

int OpenManual(const QString& manualPath)
{
    const QString missing = WindowText("ヘルプが見つかりません　");
    // An empty path is reported without any attempt to open. A failed open shows the same text
    // with the path appended, so the user can find the file.
    if (manualPath.isEmpty()) {
        ShowMessage(missing, MessageStyle::warning());
        return Result::Failed;
    }
    if (!OpenWithDefaultProgram(QUrl::fromLocalFile(manualPath))) {
        ShowMessage(missing + QStringLiteral("\n\n") + manualPath, MessageStyle::warning());
        return Result::Failed;
    }
    return Result::Ok;
}

int OpenHomePage(const QString& address)
{
    if (!OpenWithDefaultProgram(QUrl(address))) {
        ShowMessage(WindowText("ホームページを開くプログラムが見つかりません。\nブラウザーで次のアドレス"
                               "を開いてください。\n\n") +
                        address,
                    MessageStyle::warning());
        return Result::Failed;
    }
    return Result::Ok;
}
