/*
 * Wires the folder tree into the window. It gives the tree its write-back function for logouts,
 * turns the tree's login and shown-folder signals into the take-out-only check and the watching of
 * decrypted copies, and routes the registration, login, logout and delete commands to tree
 * methods. Nothing is kept as a member: the lambdas capture the store by reference and the tree,
 * the decrypted pane and the contents commands by pointer, so all of them must outlive the
 * router's routes and the tree's connections.
 */
#include "frame/panes/TreeCommands.h"

#include "frame/commands/CommandRouter.h"
#include "frame/commands/CommandTable.h"
#include "frame/panes/ContentsCommands.h"
#include "frame/tree/FolderTreeView.h"
#include "operations/open/WriteBackCopies.h"
#include "store/StoreContext.h"
#include "store/working/DecryptedCopies.h"
#include "views/decrypted/DecryptedFilesView.h"

#include <QGuiApplication>

TreeCommands::TreeCommands(StoreContext& store, CommandRouter& router, FolderTreeView* tree,
                           DecryptedFilesView* decrypted, ContentsCommands* contents, QObject* parent)
    : QObject(parent)
{
    // The decrypted pane is refreshed after every write-back, whatever its result, and
    // WriteBackAll's result is handed back unchanged to the logout that called this.
    tree->writeBackFolder = [&store, decrypted](const QString& root) {
        const int result = WriteBackCopies(store).WriteBackAll(root, true);
        decrypted->RequestDecryptedRefresh();
        return result;
    };
    connect(tree, &FolderTreeView::loggedIn, this,
            [contents](const QString& root) { contents->checkTakeOutOnly(root, true); });
    connect(tree, &FolderTreeView::folderShown, this, [&store, decrypted](const QString& root) {
        // An empty root is what the tree emits when no folder is shown, so the watch on decrypted
        // copies stops instead of moving.
        if (root.isEmpty()) {
            decrypted->StopWatchingDecrypted();
            return;
        }
        decrypted->WatchDecryptedFolder(store.copies().WorkingCopyArea(root, 0));
    });

    router.route(Command::Register, [tree] { return tree->StartRegistration(); });
    router.route(Command::TreeRegister, [tree] { return tree->StartRegistration(); });
    router.route(Command::Unregister, [tree] { return tree->UnregisterConcerned(); });
    router.route(Command::TreeUnregister, [tree] { return tree->UnregisterConcerned(); });
    router.route(Command::Login, [tree] { return tree->LoginSelectedFolder(); });
    router.route(Command::Logout, [tree] { return tree->LogoutSelectedFolder(); });
    // Shift is read when the command runs, not when it was bound: with Shift held the subfolder is
    // deleted permanently instead of going to the Trash.
    auto deleteFolder = [tree] {
        return tree->DeleteSelectedSubfolder(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    };
    router.route(Command::TreeDelete, deleteFolder);
}
