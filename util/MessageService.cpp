/*
 * Routes every message through one ShowMessage call. A MessageCapture alive on the calling thread
 * collects the text. Otherwise the installed MessageService shows it, and without one a fallback
 * writes it to standard error. In every path the caller gets the style's default button back, so
 * code that asks a question goes on as if that button were pressed. Captures nest per thread, and
 * each one remembers the capture it hides.
 */
#include "util/MessageService.h"

#include "util/LanguageText.h"

#include <cstdio>

namespace {

// The fallback that instance() hands out while nothing is installed; it lives for the whole
// process.
StderrMessageService g_stderrService;
MessageService* g_service = nullptr;
// The innermost capture of this thread only, so a capture on one thread never swallows another
// thread's messages.
thread_local MessageCapture* t_capture = nullptr;

QString iconLabel(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error:
        return Tr("Error", "エラー");
    case MsgIcon::Warning:
        return Tr("Warning", "警告");
    case MsgIcon::Question:
        return Tr("Question", "確認");
    case MsgIcon::Information:
        return Tr("Information", "情報");
    case MsgIcon::None:
        break;
    }
    return {};
}

} // namespace

void MessageService::install(MessageService* service)
{
    g_service = service;
}

MessageService& MessageService::instance()
{
    return g_service ? *g_service : g_stderrService;
}

MsgButton StderrMessageService::ShowMessage(const QString& text, const MessageStyle& style)
{
    // An icon of None gives an empty label, and the line then reads "Kurabox: text" without the
    // extra space.
    const QByteArray label = iconLabel(style.icon).toLocal8Bit();
    std::fprintf(stderr, "Kurabox%s%s: %s\n", label.isEmpty() ? "" : " ", label.constData(),
                 text.toLocal8Bit().constData());
    std::fflush(stderr);
    // No one can answer on standard error, so the default button stands in for the reply.
    return style.defaultButton;
}

// Pushes this capture onto the thread's chain; captures must end in reverse order of creation for
// the chain to unwind correctly.
MessageCapture::MessageCapture() : m_outer(t_capture)
{
    t_capture = this;
}

MessageCapture::~MessageCapture()
{
    // Restores the capture that was innermost before this one, or nullptr for the outermost.
    t_capture = m_outer;
}

MsgButton ShowMessage(const QString& text, const MessageStyle& style)
{
    // A capture takes precedence over any installed service, so nothing is shown while one is
    // active.
    if (t_capture) {
        t_capture->m_texts.append(text);
        return style.defaultButton;
    }
    return MessageService::instance().ShowMessage(text, style);
}
