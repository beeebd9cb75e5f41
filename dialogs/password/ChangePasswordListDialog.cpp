/*
 * Keeps the list of change passwords, each shown in clear with its label and hint. initDialog()
 * loads the list from the stored take-out password data using adminPassword. Adding, editing,
 * deleting and moving touch only the tree widget, and nothing is written until OK, which refuses
 * duplicate labels and then saves the whole list in row order. New and edited rows go through
 * ChangePasswordEntryDialog with the same store. done() overwrites the shown passwords however the
 * dialog ends.
 */
#include "dialogs/password/ChangePasswordListDialog.h"

#include "dialogs/password/ChangePasswordEntryDialog.h"
#include "dialogs/password/PasswordWidgets.h"
#include "store/StoreContext.h"
#include "store/datafiles/TakeOutPasswords.h"
#include "util/EventPump.h"
#include "util/LanguageText.h"
#include "util/MessageText.h"
#include "views/common/WindowText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Adding stops once the list holds this many rows; rows that were loaded are not trimmed to it.
constexpr int MaxEntries = 100;

} // namespace

ChangePasswordListDialog::ChangePasswordListDialog(QWidget* parent)
    : OpeningDialog(parent), m_list(new QTreeWidget)
{
    setWindowTitle(WindowText("変更用パスワード登録"));
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAccessibleName(WindowText("変更用パスワードの一覧"));
    m_list->setRootIsDecorated(false);
    // Several rows can be selected for deleting, while editing needs exactly one.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({WindowText("識別名称"), WindowText("パスワード"), WindowText("ヒント")});
    m_list->setColumnWidth(0, 160);
    m_list->setColumnWidth(1, 140);
    m_list->setColumnWidth(2, 200);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &ChangePasswordListDialog::showMenu);
    // A double-click edits the current row; editCurrent() does nothing when more than one row is
    // selected.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { editCurrent(); });

    auto* add = new QPushButton(WindowText("新規"));
    add->setObjectName(QStringLiteral("add"));
    auto* up = new QPushButton(QStringLiteral("▲"));
    up->setObjectName(QStringLiteral("up"));
    up->setAccessibleName(WindowText("上へ移動"));
    auto* down = new QPushButton(QStringLiteral("▼"));
    down->setObjectName(QStringLiteral("down"));
    down->setAccessibleName(WindowText("下へ移動"));
    connect(add, &QPushButton::clicked, this, &ChangePasswordListDialog::addEntry);
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(WindowText("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePasswordListDialog::onOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // This is only a starting size: initDialog() never calls fitToContents(), so the dialog stays
    // resizable.
    resize(620, 360);
}

bool ChangePasswordListDialog::initDialog()
{
    // Cleared first so that a second opening does not add the stored entries twice.
    m_list->clear();
    if (store) {
        TakeOutPasswords common(store->engine(), store->dataFolder());
        int match = 0;
        // A failed load, or a missing store, opens the list empty. OK saves only if loading
        // succeeds again at that point.
        if (common.load(adminPassword, 1, &match) == 0) {
            for (const ChangePassword& entry : common.changePasswords()) {
                m_list->addTopLevelItem(new QTreeWidgetItem({entry.name, entry.password, entry.hint}));
            }
        }
    }
    return true;
}

void ChangePasswordListDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed here and never reaches the default handling, so the list closes only
    // through OK, Cancel or the window's close button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    OpeningDialog::keyPressEvent(event);
}

void ChangePasswordListDialog::addEntry()
{
    // Example: with 100 rows the warning names the limit 100 and no entry dialog opens; with 99
    // rows one more can be added.
    if (m_list->topLevelItemCount() >= MaxEntries) {
        WarnAndFocus(MsgA(Msg::TakeOutListFullBefore) + QString::number(MaxEntries) +
                         MsgA(Msg::TakeOutListFullAfter),
                     nullptr);
        return;
    }
    ChangePasswordEntryDialog input(this);
    input.store = store;
    if (input.exec() == QDialog::Accepted) {
        // Labels may repeat at this point; a duplicate is refused only when the list's OK is
        // pressed.
        m_list->addTopLevelItem(new QTreeWidgetItem({input.name, input.password, input.hint}));
    }
}

void ChangePasswordListDialog::editCurrent()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item || m_list->selectedItems().size() != 1) {
        return;
    }
    WaitPumping(100);
    ChangePasswordEntryDialog input(this);
    input.store = store;
    // Setting editFlag to 1 makes the entry dialog show the row's current values.
    input.editFlag = 1;
    input.name = item->text(0);
    input.password = item->text(1);
    input.hint = item->text(2);
    // The row changes only on an accepted edit; a cancelled edit leaves all three columns as they
    // were.
    if (input.exec() == QDialog::Accepted) {
        item->setText(0, input.name);
        item->setText(1, input.password);
        item->setText(2, input.hint);
    }
}

void ChangePasswordListDialog::deleteSelected()
{
    if (m_list->selectedItems().isEmpty() || !AskYesNo(MsgA(Msg::TakeOutPasswordDeleteQuestion))) {
        return;
    }
    // Rows are taken from the bottom up, so removing one does not shift the indexes still to be
    // checked.
    for (int row = m_list->topLevelItemCount() - 1; row >= 0; --row) {
        if (m_list->topLevelItem(row)->isSelected()) {
            // takeTopLevelItem() hands the item over, so it is deleted here.
            delete m_list->takeTopLevelItem(row);
        }
    }
}

void ChangePasswordListDialog::moveCurrent(int step)
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (!item) {
        return;
    }
    const int row = m_list->indexOfTopLevelItem(item);
    const int target = row + step;
    // Example: row 0 moved up gives target -1, and row 4 of 5 moved down gives 5; both return
    // without moving anything.
    if (target < 0 || target >= m_list->topLevelItemCount()) {
        return;
    }
    // Updates are paused so the take and the reinsert appear as one move.
    m_list->setUpdatesEnabled(false);
    m_list->takeTopLevelItem(row);
    m_list->insertTopLevelItem(target, item);
    // The selection is reset to the moved row alone, so a following press of ▲ or ▼ moves the same
    // row again.
    m_list->clearSelection();
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
    m_list->setUpdatesEnabled(true);
}

void ChangePasswordListDialog::showMenu(const QPoint& at)
{
    QTreeWidgetItem* item = m_list->itemAt(at);
    // The menu opens only over a row that is already selected; a right-click elsewhere does
    // nothing and leaves the selection as it is.
    if (!item || !item->isSelected()) {
        return;
    }
    QMenu menu(this);
    QAction* edit = menu.addAction(WindowText("変更...　　"));
    // Edit is offered only for a single selection, matching editCurrent(); delete acts on every
    // selected row.
    edit->setEnabled(m_list->selectedItems().size() == 1);
    QAction* remove = menu.addAction(WindowText("削除"));
    QAction* chosen = menu.exec(m_list->viewport()->mapToGlobal(at));
    if (chosen == edit) {
        editCurrent();
    } else if (chosen == remove) {
        deleteSelected();
    }
}

void ChangePasswordListDialog::onOk()
{
    const int count = m_list->topLevelItemCount();
    // Every pair of rows is compared, n(n-1)/2 checks for n rows. The first repeated label found
    // is named, and the dialog stays open with nothing saved.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            const QString name = m_list->topLevelItem(i)->text(0);
            if (name == m_list->topLevelItem(j)->text(0)) {
                WarnAndFocus(Tr("The label '", "識別名称 ' ") + name + MsgA(Msg::TakeOutLabelTaken), m_list);
                return;
            }
        }
    }
    if (store) {
        // Entries are collected top to bottom, so the order set with ▲ and ▼ is the order that is
        // saved.
        QList<ChangePassword> entries;
        for (int i = 0; i < count; ++i) {
            const QTreeWidgetItem* item = m_list->topLevelItem(i);
            entries.append({item->text(0), item->text(1), item->text(2)});
        }
        TakeOutPasswords common(store->engine(), store->dataFolder());
        int match = 0;
        // Loaded again with the administrator password, so the save is allowed; its failures
        // have been shown and the dialog closes all the same.
        if (common.load(adminPassword, 1, &match) == 0 && common.setChangePasswords(entries) == 0) {
            common.save(adminPassword);
        }
    }
    // Without a store, OK still accepts and nothing is saved.
    accept();
}

void ChangePasswordListDialog::done(int result)
{
    // The list showed passwords in clear: overwrite the texts before the items go.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        // Example: a nine-character password becomes nine '0' characters before clear() frees the
        // item.
        item->setText(1, QString(item->text(1).size(), QLatin1Char('0')));
    }
    m_list->clear();
    OpeningDialog::done(result);
}
