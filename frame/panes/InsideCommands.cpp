/*
 * Routes the commands that rearrange the store from the contents list and the folder tree onto the
 * window's router, and gives the panes callbacks for paste text, new-file entries, renames, drops
 * and tree deletes. Cut and copy only record the items in m_clipboard and empty the system
 * clipboard. Paste then runs an InsideTransfer from that record or, when the record is empty and
 * another program left file URLs, hands the URLs to ContentsCommands to be encrypted in. Moves,
 * deletes, renames and undo go through the operation objects with m_history, which is cleared
 * whenever files are encrypted in from outside. After each change the contents list is refreshed,
 * and the tree is rebuilt when folders were involved.
 */
#include "frame/panes/InsideCommands.h"

#include "dialogs/properties/FilePropertiesDialog.h"
#include "dialogs/properties/FolderPropertiesDialog.h"
#include "frame/PaneFocus.h"
#include "frame/commands/CommandRouter.h"
#include "frame/commands/CommandTable.h"
#include "frame/panes/ContentsCommands.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/inside/DeleteEntries.h"
#include "operations/inside/NewEntries.h"
#include "operations/inside/RenameEntry.h"
#include "operations/inside/UndoRevert.h"
#include "operations/open/OpenFiles.h"
#include "platform/ShellFileTypes.h"
#include "store/StoreContext.h"
#include "store/checks/ContainerChecks.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/EventPump.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"
#include "views/common/FileTypeIcons.h"
#include "views/common/WindowText.h"
#include "views/common/WindowTime.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/ContentsView.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Read when the command runs, so holding Shift while choosing delete makes the delete permanent.
bool ShiftHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

// Blank or whitespace-only text becomes the unknown label used for the properties dialog's fields.
QString Unknown(const QString& text)
{
    return text.trimmed().isEmpty() ? WindowText("不明") : text;
}

} // namespace

InsideCommands::InsideCommands(StoreContext& store, CommandRouter& router, FolderTreeView* tree,
                               ContentsView* contents, ContentsCommands* contentsCommands,
                               const PaneFocus& focus, QWidget* window)
    : QObject(window), m_store(store), m_tree(tree), m_contents(contents),
      m_contentsCommands(contentsCommands), m_focus(focus), m_window(window),
      m_newFileTypes(ListNewFileTypes())
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // Another program's clipboard change empties ours; our own emptying does not.
        if (!m_settingClipboard) {
            m_clipboard.clear();
        }
    });
    connect(m_contentsCommands, &ContentsCommands::filesEncryptedIn, this,
            [this] { m_history.ClearUndoHistory(); });
    connect(m_contents, &ContentsView::rowsDropped, this, &InsideCommands::dragTransfer);
    connect(m_tree, &FolderTreeView::itemsDropped, this, &InsideCommands::dragTransfer);
    // The tree offers paste exactly when pasteText would show an entry, so both panes match the
    // paste command.
    m_tree->canPaste = [this] { return !pasteText().isEmpty(); };
    connect(m_contents, &ContentsView::renameRequested, this, &InsideCommands::rename);
    m_contents->pasteText = [this] { return pasteText(); };
    // Built on each call from the extension list fixed at construction. The icon comes from a
    // dummy file name with that extension, and a type with no registered name shows its extension
    // instead.
    m_contents->newFileEntries = [this] {
        QList<NewFileEntry> entries;
        for (const QString& extension : std::as_const(m_newFileTypes)) {
            QString name;
            GetTypeName(extension, &name);
            entries.append(
                {IconForFileName(QStringLiteral("x") + extension), name.isEmpty() ? extension : name});
        }
        return entries;
    };
    m_tree->deleteFolder = [this](const QString& path, bool permanent) {
        return DeleteTreeFolder(path, permanent);
    };

    // Each command of the main menu acts on the pane that has the focus.
    auto byFocus = [this, &router](Command listCommand, Command treeCommand) {
        // The pane is chosen when the command runs, not when it is routed. With the tree focused,
        // the tree command runs, and a tree side of None (Rename) fails instead of falling back to
        // the list.
        return [this, &router, listCommand, treeCommand] {
            if (m_focus.is(m_tree)) {
                return treeCommand != Command::None ? router.run(treeCommand) : Result::Failed;
            }
            return router.run(listCommand);
        };
    };
    router.route(Command::Cut, byFocus(Command::ListCut, Command::TreeCut));
    router.route(Command::Copy, byFocus(Command::ListCopy, Command::TreeCopy));
    router.route(Command::Paste, byFocus(Command::ListPaste, Command::TreePaste));
    router.route(Command::Rename, byFocus(Command::ListRename, Command::None));
    router.route(Command::Properties, byFocus(Command::ListProperties, Command::TreeProperties));

    router.route(Command::ListCut, [this] {
        return copyToClipboard(true, m_contentsCommands->selectedContents(false),
                               m_contents->shownFolderPath());
    });
    router.route(Command::ListCopy, [this] {
        return copyToClipboard(false, m_contentsCommands->selectedContents(false),
                               m_contents->shownFolderPath());
    });
    router.route(Command::ListPaste, [this] { return paste(m_contents->shownFolderPath()); });
    // A tree item is cut or copied on its own, with its parent as the source folder: for
    // /store/a/b the source is /store/a.
    router.route(Command::TreeCut, [this] {
        const QString path = treeItemPath();
        return path.isEmpty() ? Result::Failed : copyToClipboard(true, {path}, QFileInfo(path).path());
    });
    router.route(Command::TreeCopy, [this] {
        const QString path = treeItemPath();
        return path.isEmpty() ? Result::Failed : copyToClipboard(false, {path}, QFileInfo(path).path());
    });
    router.route(Command::TreePaste, [this] {
        const QString path = treeItemPath();
        return path.isEmpty() ? Result::Failed : paste(path);
    });
    router.route(Command::ListDelete, [this] { return deleteSelection(ShiftHeld()); });
    router.route(Command::ListRename, [this] {
        const QStringList selected = m_contentsCommands->selectedContents(false);
        const QModelIndex current = m_contents->currentIndex();
        // Rename works on the current row, so that row must be part of the selection; a selection
        // without a selected current row does nothing.
        if (selected.isEmpty() || !current.isValid() || !m_contents->selectionModel()->isSelected(current)) {
            return Result::Failed;
        }
        const QString path = m_contents->contentsModel()->text(current.row(), ContentsModel::FullPath);
        return m_contents->StartRenaming(path) ? Result::Ok : Result::Failed;
    });
    router.route(Command::ListProperties, [this] {
        const QList<int> rows = m_contents->selectedRowsInOrder();
        // Properties are shown for exactly one row; no row or several rows fail.
        if (rows.size() != 1) {
            return Result::Failed;
        }
        return properties(m_contents->contentsModel()->text(rows.first(), ContentsModel::FullPath),
                          rows.first());
    });
    router.route(Command::TreeProperties, [this] {
        const QString path = treeItemPath();
        // Row -1 tells properties that no list row backs the item, so the fields taken from the
        // list show as unknown.
        return path.isEmpty() ? Result::Failed : properties(path, -1);
    });
    router.route(Command::ListNewFolder, [this] { return newFolder(); });
    // Only as many new-file commands are routed as both the extension list and NewFileCount allow,
    // and command i uses the extension at position i.
    for (int i = 0; i < m_newFileTypes.size() && i < NewFileCount; ++i) {
        router.route(NewFileCommand(i), [this, i] { return newFile(i); });
    }
    router.route(Command::Undo, [this] { return undo(); });
}

QString InsideCommands::treeItemPath() const
{
    const QModelIndex item = m_tree->itemConcerned();
    return item.isValid() ? m_tree->FolderItemPath(item) : QString();
}

void InsideCommands::refresh(bool folders)
{
    m_contents->RequestContentsRefresh();
    if (folders) {
        m_tree->RebuildFolderItems();
    }
}

bool InsideCommands::undoAvailable() const
{
    const UndoRecord* newest = m_history.newest();
    return newest && UndoRevert::CanRevert(*newest);
}

QString InsideCommands::pasteText() const
{
    // The inside clipboard takes priority. While it holds items, paste works inside the store;
    // otherwise file URLs from another program offer the encrypting paste.
    if (!m_clipboard.isEmpty()) {
        return WindowText("貼り付け(&P)");
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasUrls() ? WindowText("暗号化して貼り付け(&P)") : QString();
}

int InsideCommands::copyToClipboard(bool cut, const QStringList& items, const QString& sourceFolder)
{
    if (items.isEmpty()) {
        return Result::Failed;
    }
    BusyScope busy;
    // Only a cut needs a writable source folder; copying out of a read-only folder is allowed.
    if (cut && m_store.folders().IsReadOnlyFolder(sourceFolder, 1)) {
        return Result::Failed;
    }
    // A nonzero answer from RefuseIfDecrypted over the items refuses the whole set.
    if (OpenFiles(m_store).RefuseIfDecrypted(items) != 0) {
        return Result::Failed;
    }
    // The flag is set before the system clipboard is emptied and stays set through
    // WaitPumping(100). A dataChanged handled in that time therefore leaves alone the record
    // stored just below; without the flag, that record would be cleared.
    m_settingClipboard = true;
    m_clipboard.clear();
    QGuiApplication::clipboard()->clear();
    m_clipboard = InsideClipboard{items, cut, sourceFolder};
    WaitPumping(100);
    m_settingClipboard = false;
    return Result::Ok;
}

int InsideCommands::paste(const QString& target)
{
    if (target.isEmpty()) {
        return Result::Failed;
    }
    BusyScope busy(true);
    if (m_store.folders().IsReadOnlyFolder(target, 1)) {
        return Result::Failed;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // URLs from another program are used only while the inside clipboard is empty, which matches
    // pasteText.
    if (m_clipboard.isEmpty() && data && data->hasUrls()) {
        return m_contentsCommands->PasteSystemFiles(target);
    }
    InsideTransfer transfer(m_store, m_history);
    const int result = transfer.InsidePaste(m_clipboard, target);
    if (m_clipboard.cut && result == 0) {
        m_clipboard.clear(); // the items have moved: a second paste has nothing to bring
    }
    refresh(transfer.foldersInvolved());
    return result;
}

int InsideCommands::dragTransfer(Command command, const QString& target, const QStringList& items)
{
    BusyScope busy(true);
    InsideTransfer transfer(m_store, m_history);
    // Any drop command other than DropMoveHere copies instead of moving.
    const int result = transfer.DragTransfer(command == Command::DropMoveHere, items, target);
    refresh(transfer.foldersInvolved());
    return result;
}

int InsideCommands::deleteSelection(bool permanent)
{
    const QStringList items = m_contentsCommands->selectedContents(false);
    if (items.isEmpty()) {
        return Result::Failed;
    }
    BusyScope busy;
    DeleteEntries remove(m_store, m_history);
    // The shown folder goes along as the folder the items are deleted from.
    const int result = remove.Run(items, m_contents->shownFolderPath(), permanent);
    refresh(remove.foldersDeleted());
    return result;
}

int InsideCommands::DeleteTreeFolder(const QString& path, bool permanent)
{
    BusyScope busy;
    // The folder is passed both as the single item and as the folder, with the FolderTree asker;
    // nothing is refreshed here.
    return DeleteEntries(m_store, m_history).Run({path}, path, permanent, DeleteEntries::Asker::FolderTree);
}

int InsideCommands::rename(const QString& path, const QString& newName)
{
    BusyScope busy;
    const int result = RenameEntry(m_store).Run(path, newName, &m_history);
    // The tree is rebuilt only when the rename succeeded and the new name is a folder. Example:
    // renaming /s/a/old to new checks /s/a/new.
    refresh(result == 0 && QFileInfo(QFileInfo(path).path() + QLatin1Char('/') + newName).isDir());
    return result;
}

int InsideCommands::newFolder()
{
    const QString shown = m_contents->shownFolderPath();
    QString created;
    if (shown.isEmpty() || NewEntries(m_store).NewFolder(shown, &created) != 0) {
        return Result::Failed;
    }
    // The list is filled before StartRenaming so that the new row exists to be edited; the tree is
    // rebuilt to show the folder too.
    m_contents->FillContents(shown);
    m_tree->RebuildFolderItems();
    m_contents->StartRenaming(created);
    return Result::Ok;
}

int InsideCommands::newFile(int index)
{
    const QString shown = m_contents->shownFolderPath();
    // value() gives an empty extension for an index outside the list, which fails below.
    const QString extension = m_newFileTypes.value(index);
    if (shown.isEmpty() || extension.isEmpty() || m_store.folders().IsReadOnlyFolder(shown, 1)) {
        return Result::Failed;
    }
    ShellNewTemplate found;
    if (GetShellNewTemplate(extension, &found) != 0) {
        return Result::Failed;
    }
    NewFileContent content;
    // A template of any other kind leaves content as it was constructed.
    if (found.kind == QLatin1String("FileName")) {
        content.kind = NewFileContent::TemplateFile;
        content.templateFile = found.fileName;
    } else if (found.kind == QLatin1String("Data")) {
        content.kind = NewFileContent::Bytes;
        content.bytes = found.data;
    }
    QString typeName;
    GetTypeName(extension, &typeName);
    QString container;
    {
        BusyScope busy;
        // The proposed name is the fixed prefix followed by the type's registered name. The
        // container created here is the row renamed once the list is refilled.
        if (NewEntries(m_store).NewFile(shown, QStringLiteral("新規 ") + typeName, extension, content,
                                        &container) != 0) {
            return Result::Failed;
        }
    }
    m_contents->FillContents(shown);
    m_contents->StartRenaming(container);
    return Result::Ok;
}

int InsideCommands::properties(const QString& path, int row)
{
    // A folder shows only its name, type, path and icon, with no store checks.
    if (QFileInfo(path).isDir()) {
        FolderPropertiesDialog dialog(m_window);
        dialog.name = QFileInfo(path).fileName();
        dialog.typeName = WindowText("ファイル フォルダー");
        dialog.path = path;
        dialog.icon = FolderIcon();
        dialog.exec();
        return Result::Ok;
    }
    const QString root = m_store.folders().FindRegisteredRoot(path, 0);
    // root is the registered folder holding the path; an unreadable container shows an error and
    // opens no dialog.
    if (!m_store.checks().IsReadableContainer(path, root)) {
        ShowMessage(MsgA(Msg::ContainerInfoUnreadable), MessageStyle::error());
        return Result::Failed;
    }
    const ContentsModel* model = m_contents->contentsModel();
    FilePropertiesDialog dialog(m_window);
    m_store.checks().DisplayNameOf(path, root, &dialog.displayName);
    // Fields taken from the list need a row; from the tree (row -1), they show as unknown.
    dialog.typeName = Unknown(row >= 0 ? model->text(row, ContentsModel::TypeName) : QString());
    OpenWithPrograms programs;
    // The program is the first open-with entry for the display name's suffix, not the container's:
    // a display name of report.txt looks up .txt.
    const QString extension = QStringLiteral(".") + QFileInfo(dialog.displayName).suffix();
    if (GetOpenWithList(extension, false, &programs) == 0 && !programs.names.isEmpty()) {
        dialog.programName = programs.names.first();
    }
    dialog.programName = Unknown(dialog.programName);
    dialog.location = QFileInfo(path).path();
    dialog.containerName = QFileInfo(path).fileName();
    dialog.modifiedText =
        Unknown(row >= 0 ? WindowTimeText(model->text(row, ContentsModel::ModifiedAt)) : QString());
    dialog.encryptedText =
        Unknown(row >= 0 ? WindowTimeText(model->text(row, ContentsModel::EncryptedAt)) : QString());
    QString error;
    m_store.checks().ReadHintOfFile(path, &dialog.hint, &error);
    dialog.fileIcon = IconForFileName(dialog.displayName);
    dialog.slot = root;
    dialog.exec();
    return Result::Ok;
}

int InsideCommands::undo()
{
    // With no record, this fails before any busy state. CanRevert is not checked here, only in
    // undoAvailable.
    if (!m_history.newest()) {
        return Result::Failed;
    }
    BusyScope busy;
    UndoRevert revert(m_store, m_history);
    const int result = revert.RevertNewest();
    // The tree is rebuilt as well, whatever the reverted record was.
    refresh(true);
    return result;
}
