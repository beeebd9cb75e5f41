/*
 * Carries out the prompt service by running each request as a modal dialog owned by the owner
 * widget. Each method copies the question into the dialog's public members, runs exec(), and reads
 * the answers back from those members once the dialog closes. Most methods map acceptance to
 * Result::Ok and anything else to Result::Failed. The password methods wipe the dialog's copy of
 * the password after handing it out. The store, when set, goes to the dialogs that consult
 * settings or password lists, and the folder chooser first makes its saved state file private.
 */
#include "frame/DialogPromptService.h"

#include "dialogs/confirmation/OptOutNoticeDialog.h"
#include "dialogs/confirmation/ReplaceFileDialog.h"
#include "dialogs/confirmation/ReplaceFolderDialog.h"
#include "dialogs/confirmation/StillDecryptedDialog.h"
#include "dialogs/password/AdministratorPasswordDialog.h"
#include "dialogs/password/ChangePasswordListDialog.h"
#include "dialogs/password/NewPasswordDialog.h"
#include "dialogs/password/PasswordEntryDialog.h"
#include "dialogs/password/TakeOutPasswordDialog.h"
#include "dialogs/registration/FirstRegistrationDialog.h"
#include "dialogs/registration/FirstStepsDialog.h"
#include "dialogs/registration/NetworkFolderDialog.h"
#include "dialogs/takeout/EncryptedTakeOutDialog.h"
#include "dialogs/takeout/TakeOutDialog.h"
#include "store/StoreContext.h"
#include "util/PrivatePermissions.h"
#include "util/ResultCodes.h"
#include "util/SecureWipe.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

#include <fcntl.h>
#include <tuple>
#include <unistd.h>

namespace {

// The folder chooser keeps the folders it visited (the places of encrypted folders among them) in
// Qt's own settings file. Qt rewrites that file keeping the mode it finds, so it is made the
// user's alone before a chooser can write it, whatever the umask.
void keepChooserStatePrivate()
{
    // With no writable config location, or when it cannot be created, nothing is done and the
    // chooser runs with whatever file is there.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty() || !QDir().mkpath(config)) {
        return;
    }
    const QByteArray file = QFile::encodeName(config + QStringLiteral("/QtProject.conf"));
    // O_CREAT makes a missing file with the private mode; O_NOFOLLOW refuses a symbolic link as
    // the last path component. The descriptor serves only for the creation and is closed at once.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PrivateFileMode);
    if (fd >= 0) {
        ::close(fd);
        // An existing file keeps its old mode through open, so the mode is tightened separately.
        TightenPermissions(QFile::decodeName(file), PrivateFileMode);
    }
}

// Puts the instruction above the chooser's own controls. The desktop's own chooser, when Qt uses
// one, has no room for it and carries it as its description alone.
void ShowInstruction(QFileDialog& dialog, const QString& instruction)
{
    // A layout that is not a grid, or an empty instruction, leaves the dialog as it is.
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid || instruction.isEmpty()) {
        return;
    }
    auto* label = new QLabel(instruction, &dialog);
    label->setObjectName(QStringLiteral("instruction"));
    label->setWordWrap(true);
    // The grid's rows move down by one; the label spans all its columns.
    QList<std::tuple<QLayoutItem*, int, int, int, int>> items;
    // Every item is taken out with its position before any is put back. Items are removed from the
    // front until the grid is empty, so the shifted positions never meet items still in place.
    while (grid->count() > 0) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        items.append({grid->takeAt(0), row, column, rowSpan, columnSpan});
    }
    const int columns = grid->columnCount();
    // The label takes row 0 and spans columnCount columns, so it runs across the chooser's full
    // width.
    grid->addWidget(label, 0, 0, 1, columns);
    for (const auto& [item, row, column, rowSpan, columnSpan] : items) {
        // Each item returns one row lower with the same span: an item at row 2, column 1, spanning
        // one row and two columns, goes to row 3, column 1.
        grid->addItem(item, row + 1, column, rowSpan, columnSpan);
    }
}

} // namespace

int DialogPromptService::BrowseForFolder(const QString& title, const QString& path, const QString& caption,
                                         const QString& okText, bool offerNewFolder, QString* chosen)
{
    // Runs before every chooser, so the state file is private before this chooser can write it.
    keepChooserStatePrivate();
    QFileDialog dialog(m_owner, caption.isEmpty() ? title : caption);
    dialog.setAccessibleDescription(title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // A read-only chooser cannot make new folders.
    dialog.setOption(QFileDialog::ReadOnly, !offerNewFolder);
    if (!okText.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, okText);
    }
    QString start = path;
    // Trailing slashes are dropped but a lone "/" is kept: "/home/u//" becomes "/home/u", and "/"
    // stays "/".
    while (start.size() > 1 && start.endsWith(QLatin1Char('/'))) {
        start.chop(1);
    }
    if (!start.isEmpty()) {
        dialog.setDirectory(start);
    }
    ShowInstruction(dialog, title);
    // A cancelled chooser and an accepted one with no selection both give Failed and leave *chosen
    // as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return Result::Failed;
    }
    QString folder = dialog.selectedFiles().first();
    // The choice gets the same trimming as the start path, so callers never receive a trailing
    // slash except for the root.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    *chosen = folder;
    return Result::Ok;
}

OverwriteAnswer DialogPromptService::AskOverwrite(const OverwriteQuestion& question)
{
    QFileIconProvider icons;
    // A folder gets only its name and the generic folder icon; a file also gets both paths, the
    // container flags and the slots, to show both sides.
    if (question.folder) {
        ReplaceFolderDialog dialog(m_owner);
        dialog.single = question.single ? 1 : 0;
        dialog.folderName = question.displayName;
        dialog.icon = icons.icon(QFileIconProvider::Folder);
        dialog.exec();
        // The dialog's integer answer is cast straight to OverwriteAnswer, so both must keep the
        // same numbering.
        return OverwriteAnswer(dialog.answer);
    }
    ReplaceFileDialog dialog(m_owner);
    dialog.single = question.single ? 1 : 0;
    dialog.displayName = question.displayName;
    dialog.existingPath = question.existingPath;
    dialog.newPath = question.newPath;
    dialog.existingIsContainer = question.existingIsContainer;
    dialog.newIsContainer = question.newIsContainer;
    dialog.existingSlot = question.existingSlot;
    dialog.newSlot = question.newSlot;
    // For a new container the icon is looked up by its display name rather than by its path.
    dialog.icon = icons.icon(QFileInfo(question.newIsContainer ? question.displayName : question.newPath));
    dialog.exec();
    return OverwriteAnswer(dialog.answer);
}

int DialogPromptService::ShowNotice(const NoticeQuestion& question, bool* dontShowAgain)
{
    OptOutNoticeDialog dialog(m_owner);
    dialog.message = question.message;
    dialog.checkText = question.checkText;
    dialog.yesNo = question.yesNo;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    *dontShowAgain = accepted && dialog.dontShowAgain == 1;
    return accepted ? Result::Ok : Result::Failed;
}

int DialogPromptService::AskPassword(const PasswordQuestion& question, QString* password)
{
    PasswordEntryDialog dialog(m_owner);
    // Every kind other than folder login and administrator uses the file entry.
    switch (question.kind) {
    case PasswordQuestion::FolderLogin:
        dialog.kind = PasswordEntryDialog::Kind::Folder;
        break;
    case PasswordQuestion::Administrator:
        dialog.kind = PasswordEntryDialog::Kind::Administrator;
        break;
    default:
        dialog.kind = PasswordEntryDialog::Kind::File;
        break;
    }
    dialog.subject = question.folder;
    if (dialog.exec() != QDialog::Accepted) {
        return Result::Failed;
    }
    // An invalid entry is handed back empty; the caller's length check refuses it.
    *password = dialog.resultFlag == 0 ? dialog.password : QString();
    // Only the dialog's copy is wiped here, after it has been handed out; the copy in *password
    // belongs to the caller.
    SecureWipe(dialog.password);
    return Result::Ok;
}

int DialogPromptService::AskNewPassword(const NewPasswordQuestion& question, QString* password, QString* hint,
                                        bool* strongFormat)
{
    NewPasswordDialog dialog(m_owner);
    dialog.kind = question.kind;
    dialog.folderPath = question.folder;
    dialog.initialHint = question.initialHint;
    dialog.hintLocked = question.hintLocked;
    dialog.offerStrongFormat = question.offerStrongFormat;
    dialog.strongFormat = question.strongFormat;
    dialog.store = m_store;
    if (dialog.exec() != QDialog::Accepted) {
        return Result::Failed;
    }
    *password = dialog.password;
    *hint = dialog.hint;
    // *strongFormat is written only when the caller gave somewhere to write and the choice was
    // offered; otherwise the caller's value stays as it was.
    if (strongFormat && question.offerStrongFormat) {
        *strongFormat = dialog.strongFormat;
    }
    SecureWipe(dialog.password);
    return Result::Ok;
}

int DialogPromptService::AskRemoteRegistration(bool* readOnly)
{
    NetworkFolderDialog dialog(m_owner);
    if (dialog.exec() != QDialog::Accepted) {
        return Result::Failed;
    }
    *readOnly = dialog.readOnly == 1;
    return Result::Ok;
}

int DialogPromptService::AskListConfirmation(const QString& title, const QString& text, const QString& list,
                                             const QString& buttonText)
{
    StillDecryptedDialog dialog(m_owner);
    dialog.title = title;
    dialog.text = text;
    dialog.listText = list;
    dialog.buttonText = buttonText;
    return dialog.exec() == QDialog::Accepted ? Result::Ok : Result::Failed;
}

int DialogPromptService::AskFirstRegistration()
{
    FirstRegistrationDialog dialog(m_owner);
    // On acceptance the dialog's own choice code comes back rather than Result::Ok.
    return dialog.exec() == QDialog::Accepted ? dialog.choice : Result::Failed;
}

void DialogPromptService::ShowEncryptionGuidance()
{
    FirstStepsDialog dialog(m_owner);
    dialog.exec();
}

int DialogPromptService::AskAdministratorAction(bool noPasswordYet)
{
    AdministratorPasswordDialog dialog(m_owner);
    dialog.noAdministratorPassword = noPasswordYet ? 1 : 0;
    return dialog.exec() == QDialog::Accepted ? dialog.choice : Result::Failed;
}

int DialogPromptService::EditChangePasswords(const QString& adminPassword)
{
    ChangePasswordListDialog dialog(m_owner);
    dialog.store = m_store;
    dialog.adminPassword = adminPassword;
    const int code = dialog.exec();
    // The administrator password is wiped whatever the outcome, once exec returns.
    SecureWipe(dialog.adminPassword);
    return code == QDialog::Accepted ? Result::Ok : Result::Failed;
}

int DialogPromptService::ShowTakeOut(const TakeOutDialogRequest& request, TakeOutDialogResult* result)
{
    TakeOutDialog dialog(m_owner);
    dialog.type = request.type;
    dialog.paths = request.paths;
    dialog.kinds = request.kinds;
    dialog.count = int(request.paths.size());
    // hasFile and hasFolder are set when kinds contains "0" or "1".
    dialog.hasFile = request.kinds.contains(QStringLiteral("0")) ? 1 : 0;
    dialog.hasFolder = request.kinds.contains(QStringLiteral("1")) ? 1 : 0;
    dialog.readOnly = request.readOnly ? 1 : 0;
    dialog.rootPath = request.root;
    // Without a store, moving on drop is off.
    dialog.moveOnDrop = m_store && m_store->settings().moveOnEncryptedTakeOutDrop;
    const int code = dialog.exec();
    result->moved = code == QDialog::Accepted && dialog.moved == 1;
    result->nothingToClean = dialog.nothingToClean == 1;
    // This always returns Ok: the outcome travels in *result, and moved counts only on acceptance.
    return Result::Ok;
}

int DialogPromptService::AskTakeOutNaming(bool* originalNames)
{
    // The dialog works on a copy holding the caller's current naming choice. The answer is read
    // back from that copy, so the store's settings are not written here.
    SettingsRecord settings = m_store ? m_store->settings() : SettingsRecord();
    settings.encryptedTakeOutName =
        *originalNames ? EncryptedTakeOutName::OriginalName : EncryptedTakeOutName::StoredName;
    EncryptedTakeOutDialog dialog(settings, m_owner);
    if (dialog.exec() != QDialog::Accepted) {
        return Result::Failed;
    }
    *originalNames = settings.encryptedTakeOutName == EncryptedTakeOutName::OriginalName;
    return Result::Ok;
}

int DialogPromptService::AskTakeOutPassword(bool forMail, QString* password, QString* hint,
                                            bool* originalNames)
{
    TakeOutPasswordDialog dialog(m_owner);
    dialog.forMail = forMail;
    dialog.store = m_store;
    // *originalNames is both the starting choice and the answer; after a cancel it stays as
    // passed.
    dialog.originalNames = *originalNames;
    if (dialog.exec() != QDialog::Accepted) {
        return Result::Failed;
    }
    *password = dialog.password;
    *hint = dialog.hint;
    *originalNames = dialog.originalNames;
    SecureWipe(dialog.password);
    return Result::Ok;
}
