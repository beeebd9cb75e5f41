/*
 * Starts the desktop program. The constructor fixes the display language from the settings,
 * installs the translations, names the application and installs the message and prompt services.
 * InitInstance then refuses a second running copy or a start from a disk that is not fixed,
 * creates the main window, gives the services the window as owner and store, and shows it. The
 * destructor destroys the window before uninstalling the services, so the window is gone before
 * they are.
 */
#include "app/KuraboxApplication.h"

#include "app/WindowLanguage.h"
#include "frame/DialogPromptService.h"
#include "frame/MainWindow.h"
#include "frame/MessageBoxService.h"
#include "platform/Platform.h"
#include "store/datafiles/DataFolder.h"
#include "store/settings/SettingsFile.h"
#include "util/DisplayLanguage.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/StringTable.h"

#include <QIcon>

namespace {

// Identifiers of texts looked up through LoadText.
constexpr unsigned ProductNameString = 57344;
constexpr unsigned FixedDiskOnlyString = 64009;

// The theme's icon when the desktop has one installed, else the program's own pictures.
QIcon ProgramIcon()
{
    QIcon own;
    // Each size is registered, so Qt can pick the nearest picture for a title bar, task bar or
    // larger icon.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        own.addFile(QStringLiteral(":/kurabox/icons/%1/kurabox.png").arg(size), QSize(size, size));
    }
    // The program's own pictures are used only when the desktop theme has no icon of that name.
    return QIcon::fromTheme(QStringLiteral("kurabox"), own);
}

} // namespace

KuraboxApplication::KuraboxApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_instance(SingleInstance::WindowLockName),
      m_messages(std::make_unique<MessageBoxService>()), m_prompts(std::make_unique<DialogPromptService>())
{
    // The language set in the settings sheet goes before the desktop's, and is fixed before any
    // text is loaded or shown. The same reading tells how the window opens; the window reads the
    // record again, in full, itself.
    SettingsRecord last;
    FixLanguageFromSettings(DataFolderPath(), &last);
    m_startMaximised = last.windowMaximized;
    InstallWindowTranslations(*this);
    setApplicationName(LoadText(ProductNameString));
    setApplicationVersion(QStringLiteral(KURABOX_VERSION));
    setDesktopFileName(QStringLiteral("kurabox"));
    setWindowIcon(ProgramIcon());
    // The services are installed for the whole program here and removed again in the destructor.
    MessageService::install(m_messages.get());
    PromptService::install(m_prompts.get());
}

KuraboxApplication::~KuraboxApplication()
{
    // The window goes first, while the services it may still call during its destruction are still
    // installed.
    m_frame.reset();
    MessageService::install(nullptr);
    PromptService::install(nullptr);
}

bool KuraboxApplication::IsRegistrationSwitch(const QString& argument)
{
    // Built once on the first call. Leading slashes and dashes are stripped and the rest is
    // lowercased, so "--RegServer" and "/Embedding" match, while a bare "-" becomes empty and does
    // not.
    static const QStringList switches = {QStringLiteral("embedding"), QStringLiteral("automation"),
                                         QStringLiteral("regserver"), QStringLiteral("unregserver"),
                                         QStringLiteral("register"),  QStringLiteral("unregister")};
    QString word = argument;
    while (word.startsWith(QLatin1Char('/')) || word.startsWith(QLatin1Char('-'))) {
        word.remove(0, 1);
    }
    return switches.contains(word.toLower());
}

int KuraboxApplication::InitInstance()
{
    const QString product = LoadText(ProductNameString);
    // Fails when another running copy holds the named lock; this copy then ends without making a
    // window.
    if (!m_instance.acquire()) {
        ShowMessage(product + Tr(" is already running.", "は、既に起動しています　"),
                    {MsgIcon::None, MsgButtons::Ok, MsgButton::Ok});
        return 0;
    }
    int driveType = 0;
    // A drive type is refused only when the query succeeded (returned 0) and found a type other
    // than fixed. A failing query lets the start go on.
    if (DriveType(applicationDirPath(), &driveType) == 0 && driveType != DriveFixed) {
        // The Japanese text comes from the string table; otherwise an English literal is used.
        ShowMessage(JapaneseInUse() ? LoadText(FixedDiskOnlyString)
                                    : QStringLiteral("Kurabox can only be started from a fixed local disk."),
                    MessageStyle::error());
        return 0;
    }

    m_frame = std::make_unique<MainWindow>();
    // A window that failed to create itself ends the program. It stays in m_frame until the
    // destructor resets it.
    if (!m_frame->isCreated()) {
        return 0;
    }
    // The owners are set only now, because the window exists only now; messages shown earlier,
    // such as those above, have no owner window.
    m_messages->setOwner(m_frame.get());
    m_prompts->setOwner(m_frame.get());
    m_prompts->setStore(&m_frame->store());
    m_frame->setWindowTitle(product);
    // The window state recorded in the settings read by the constructor.
    if (m_startMaximised) {
        m_frame->showMaximized();
    } else {
        m_frame->show();
    }
    // StartUpWork returning 0 gives 1, which lets the event loop run; anything else gives 0 and
    // the program ends.
    return m_frame->StartUpWork() == 0 ? 1 : 0;
}
