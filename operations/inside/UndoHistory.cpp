/*
 * Keeps the bounded list of undo records and builds the undo command's menu and status-bar texts
 * from a record.
 */
#include "operations/inside/UndoHistory.h"

#include "util/LanguageText.h"

namespace {

QString KindWord(UndoRecord::Kind kind)
{
    switch (kind) {
    case UndoRecord::Delete:
        return Tr("Delete", "削除");
    case UndoRecord::Copy:
        return Tr("Copy", "コピー");
    case UndoRecord::Move:
        return Tr("Move", "移動");
    case UndoRecord::Rename:
        return Tr("Rename", "名前の変更");
    case UndoRecord::None:
        break;
    }
    return QString();
}

} // namespace

void UndoHistory::MakeUndoRoom()
{
    // A loop rather than one removal, so the size ends below Capacity even if more were held: with
    // 10 records one goes, leaving 9 before the append.
    while (m_records.size() >= Capacity) {
        m_records.removeFirst();
    }
}

void UndoHistory::Record(UndoRecord record)
{
    // A record of kind None or without items is ignored and the history stays as it was.
    if (record.isEmpty()) {
        return;
    }
    MakeUndoRoom();
    m_records.append(std::move(record));
}

void UndoHistory::DropNewest()
{
    if (!m_records.isEmpty()) {
        m_records.removeLast();
    }
}

QString UndoHistory::MenuText(const UndoRecord* record)
{
    if (!record || record->isEmpty()) {
        return Tr("&Undo\tCtrl+Z", "元に戻す(&U)\tCtrl+Z");
    }
    return Tr("&Undo %1\tCtrl+Z", "元に戻す - %1(&U)\tCtrl+Z").arg(KindWord(record->kind));
}

QString UndoHistory::StatusPrompt(const UndoRecord* record)
{
    if (!record || record->isEmpty()) {
        return Tr("Undoes the last change", "元に戻します");
    }
    const UndoItem& first = record->items.first();
    const qsizetype count = record->items.size();
    if (record->kind == UndoRecord::Rename) {
        return Tr("Undo - Rename: '%1' to '%2'", "元に戻す - '%1' を ' %2' に変更")
            .arg(first.name, first.newName);
    }
    if (count == 1) {
        // With two arguments, arg fills %1 with the name and %2 with the kind, whatever their
        // order in the text.
        return Tr("Undo - %2: '%1'", "元に戻す - '%1' の%2").arg(first.name, KindWord(record->kind));
    }
    return Tr("Undo - %2: %3 items including '%1'", "元に戻す - '%1' を含む%3個の%2")
        .arg(first.name, KindWord(record->kind), QString::number(count));
}
