/*
 * Reads and changes file attributes, and every failure shows an error message and returns -1.
 * ChangeAttributes and IsReadOnlyFile act on one path. SetReadOnlyTree acts on one file or, for a
 * folder, goes through setTreeReadOnly, which recurses into subfolders and stops at the first file
 * that fails.
 */
#include "store/checks/AttributeChanges.h"

#include "store/metadata/FolderEntries.h"
#include "util/FileChanges.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/ResultCodes.h"

#include <QDir>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

int showError(const QString& text)
{
    ShowMessage(text, MessageStyle::error());
    return Result::Failed;
}

// Folder entries are only descended into and never get the attribute. A failure below has already
// shown its message, so the caller only passes -1 up.
int setTreeReadOnly(const QString& folder, bool clear)
{
    QList<FolderEntry> entries;
    ListFolderEntries(folder, &entries);
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) {
            if (setTreeReadOnly(entry.path, clear) != 0) {
                return Result::Failed;
            }
            continue;
        }
        QString error;
        if (SetAttributeBits(entry.path, FileAttribute::ReadOnly, clear, &error) != 0) {
            return showError(MsgA(Msg::FolderReadOnlyNotChanged) + error + QLatin1Char('\n') +
                             shown(entry.path));
        }
    }
    return 0;
}

} // namespace

int ChangeAttributes(const QString& path, quint32 bits, bool clear)
{
    quint32 current = 0;
    if (FileAttributeBits(path, &current) != 0) {
        return showError(MsgA(Msg::FileStateUnreadable) + shown(path));
    }
    // Adding is skipped only when every requested bit is set: current 0b011 with bits 0b001 writes
    // nothing, while current 0b010 writes. Clearing always writes.
    if (!clear && (current & bits) == bits) {
        return 0;
    }
    QString error;
    if (SetAttributeBits(path, bits, clear, &error) != 0) {
        return showError(MsgA(Msg::AttributesNotChanged) + error + QLatin1Char('\n') + shown(path));
    }
    return 0;
}

int SetReadOnlyTree(const QString& path, bool clear)
{
    // DirectoryExists and FileExists give 0 when the path is there, so a path that is neither
    // returns 0 with no message.
    if (DirectoryExists(path) == 0) {
        return setTreeReadOnly(path, clear);
    }
    if (FileExists(path) != 0) {
        return 0;
    }
    QString error;
    if (SetAttributeBits(path, FileAttribute::ReadOnly, clear, &error) != 0) {
        return showError(MsgA(Msg::FileReadOnlyNotChanged) + error + QLatin1Char('\n') + shown(path));
    }
    return 0;
}

int IsReadOnlyFile(const QString& path, bool* readOnly)
{
    quint32 bits = 0;
    if (FileAttributeBits(path, &bits) != 0) {
        return showError(MsgA(Msg::FileAttributesUnreadable) + shown(path));
    }
    *readOnly = (bits & FileAttribute::ReadOnly) != 0;
    return 0;
}
