/*
 * Answers questions about files as containers through ContainerCrypt's status call. StatusOf is
 * the one place that reads a header, and the other methods build on it. When the folder's key slot
 * is not set, the program's own slot is used instead. A readable result is then turned into
 * OtherKey with the plain name cleared, so no caller gets a stored name without the folder's key.
 */
#include "store/checks/ContainerChecks.h"

#include "store/metadata/FolderEntries.h"
#include "util/FileQueries.h"
#include "util/LanguageText.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/StringTable.h"

namespace {

constexpr unsigned int ProductNameText = 57344;

// QChar::isSpace also counts tabs and line breaks; leading spaces are kept.
QString withoutTrailingSpaces(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    return text.left(end);
}

} // namespace

int ContainerChecks::StatusOf(const QString& path, const QString& key, ContainerInfo* info, QString* text)
{
    QString statusText;
    int status = NotAContainer;
    // Without the folder's key in the engine, the program's own key stands in: it tells a
    // container from a plain file, and no folder's container opens with it.
    const bool haveKey = m_crypt.engine().IsKeySlotSet(key);
    const QString slot = haveKey ? key : CryptEngine::IntrinsicSlotName;
    if (m_crypt.GetContainerStatus(path, slot, info, false, &status, &statusText) != 0) {
        return Result::Failed;
    }
    if (!haveKey && status == ContainerReadable) {
        status = OtherKey;
        info->keyMatched = false;
        info->plainName.clear();
    }
    if (text) {
        *text = statusText;
    }
    return status;
}

int ContainerChecks::DisplayNameOf(const QString& path, const QString& key, QString* name)
{
    *name = FileNamePart(path);
    if (DirectoryExists(path) == 0) {
        return 0;
    }
    ContainerInfo info;
    if (StatusOf(path, key, &info) != ContainerReadable) {
        // Any status other than ContainerReadable gives 2, including -1 for a file that cannot be
        // read, and the name stays the file's own.
        return 2;
    }
    // A stored name such as "../x" gives -1, and *name keeps the file's own name set above.
    if (!IsSingleFileName(info.plainName)) {
        return Result::Failed;
    }
    *name = info.plainName;
    return 0;
}

bool ContainerChecks::IsReadableContainer(const QString& path, const QString& key, bool* otherKey)
{
    ContainerInfo info;
    const int status = StatusOf(path, key, &info);
    if (otherKey) {
        *otherKey = status == NewerFormat || status == OtherKey;
    }
    return status == ContainerReadable;
}

int ContainerChecks::AllContainersReadable(const QString& folder, const QString& key, QString* failingPath)
{
    QList<FolderEntry> entries;
    ListFolderEntries(folder, &entries);
    for (const FolderEntry& entry : entries) {
        if (entry.isFolder) {
            // failingPath is passed down, so the file reported is the one found deepest in the
            // walk, and the walk stops there.
            if (AllContainersReadable(entry.path, key, failingPath) != 0) {
                return Result::Failed;
            }
        } else if (!IsReadableContainer(entry.path, key)) {
            *failingPath = entry.path;
            return Result::Failed;
        }
    }
    return 0;
}

int ContainerChecks::ReadHintOfFile(const QString& path, QString* hint, QString* errorText)
{
    hint->clear();
    errorText->clear();
    bool otherKey = false;
    // With an empty key no folder key is needed. A file passes this first test when it is readable
    // or when otherKey is set.
    if (!IsReadableContainer(path, QString(), &otherKey) && !otherKey) {
        *errorText = Tr("This file is not a ", "このファイルは") + LoadText(ProductNameText) +
                     MsgA(Msg::EncryptedFileSuffix);
        return Result::Failed;
    }
    ContainerInfo info;
    QString text;
    // The header is read a second time here to get the status text and the hint.
    const int status = StatusOf(path, QString(), &info, &text);
    if (status < 0) {
        // A header that cannot be read gives 0 with the hint left empty, since it was cleared at
        // the start.
        return 0;
    }
    if (status == NotAContainer || status == NewerFormat) {
        *errorText = text;
        return Result::Failed;
    }
    *hint = withoutTrailingSpaces(info.hint);
    return 0;
}
