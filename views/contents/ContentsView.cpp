/*
 * Shows the shown folder's entries as a multi-column list of rows from ContentsModel, and turns
 * the user's clicks, keys, renames and context menus into signals and commands for the window.
 * attach must come before any fill: until then m_store and m_rows are null and most methods do
 * nothing or return early. Column widths and the view mode are read from and written back to the
 * store's settings. Refresh requests from the folder watcher, the retry timer and the end of a
 * busy state all lead to RefreshContents, whose work is in ContentsViewRefresh.cpp.
 */
#include "views/contents/ContentsView.h"

#include "operations/contents/ContentsRows.h"
#include "operations/contents/SelectionAnalysis.h"
#include "platform/FolderWatcher.h"
#include "platform/ShellFileTypes.h"
#include "store/StoreContext.h"
#include "store/datafiles/RegisteredFolderTable.h"
#include "util/BusyState.h"
#include "util/FileQueries.h"
#include "util/StringTable.h"
#include "views/common/PaneMenus.h"
#include "views/common/RowColours.h"
#include "views/common/WindowText.h"
#include "views/contents/ContentsMenus.h"
#include "views/contents/ContentsModel.h"
#include "views/contents/RenameEditorDelegate.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

// Passed to LoadText as the status text while no folder is shown.
constexpr unsigned IdleText = 57345;
constexpr int RetryMs = 500;
// Lower bound in pixels for every stored or applied column width, so a saved width of 0 or 5 still
// gives a visible 20-pixel column.
constexpr int MinimumWidth = 20;

} // namespace

ContentsView::ContentsView(QWidget* parent)
    : QTreeView(parent), m_model(new ContentsModel(this)), m_watcher(new FolderWatcher(this))
{
    setObjectName(QStringLiteral("CListV"));
    setAccessibleName(WindowText("ファイル／フォルダー 一覧"));
    setAccessibleDescription(WindowText("選択した暗号フォルダーの中身"));
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing starts only through StartRenaming, which calls edit() itself; no click or key opens
    // an editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off; header clicks go to SortContents, which reorders the model's
    // rows itself.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    // Columns from FirstHidden on carry data for the operations (raw time, status, key, path,
    // flags) and are never shown.
    for (int column = ContentsModel::FirstHidden; column < ContentsModel::ColumnCount; ++column) {
        setColumnHidden(column, true);
    }
    connect(header(), &QHeaderView::sectionClicked, this, &ContentsView::SortContents);
    connect(header(), &QHeaderView::sectionResized, this, &ContentsView::onSectionResized);
    connect(this, &QAbstractItemView::doubleClicked, this, &ContentsView::onDoubleClicked);
    connect(m_model, &ContentsModel::nameEdited, this, &ContentsView::onNameEdited);
    setItemDelegate(new RenameEditorDelegate(this));
    // However the editor closes (commit or Escape), the model stops treating that row as editable.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this] { m_model->setEditableRow(-1); });
    // Plain files in red and conflict copies in amber, or colours of theirs that read on a dark
    // palette.
    FollowRowColours(this, [model = m_model](const RowColours& colours) {
        model->setMarkedRows(ContentsModel::PlainFlag, QStringLiteral("1"), colours.plainText, QColor());
        model->setConflictColour(colours.conflictText);
    });
    // A change notice refreshes at once through scheduleRefresh, without waiting for the retry
    // interval.
    connect(m_watcher, &FolderWatcher::changed, this, &ContentsView::scheduleRefresh);
    setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    m_retry.setInterval(RetryMs);
    // The timer only repeats while a refresh is still pending; once RefreshContents has cleared
    // m_refreshPending, the next tick stops it.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_refreshPending) {
            RefreshContents();
        } else {
            m_retry.stop();
        }
    });
    // A refresh put off because the window was busy is picked up when the busy state ends.
    connect(&BusyState::instance(), &BusyState::busyChanged, this, [this](bool busy) {
        if (!busy && m_refreshPending) {
            RequestContentsRefresh();
        }
    });
}

ContentsView::~ContentsView()
{
    // Makes scheduleRefresh and RequestContentsRefresh return early, and ends a merge that is
    // still running.
    m_stopped = true;
}

void ContentsView::attach(StoreContext& store)
{
    m_store = &store;
    m_rows = std::make_unique<ContentsRows>(store);
    // Widths are applied before the view mode, which applies them again only in details mode.
    applyColumnWidths();
    SetContentsViewMode(store.settings().contentsView);
}

void ContentsView::applyColumnWidths()
{
    const SettingsRecord& settings = m_store->settings();
    const int widths[] = {settings.nameColumnWidth, settings.sizeColumnWidth, settings.typeColumnWidth,
                          settings.modifiedColumnWidth, settings.encryptedColumnWidth};
    // Blocks the header's sectionResized so that setting widths here does not write them back
    // through onSectionResized.
    const QSignalBlocker quiet(header());
    for (int column = 0; column < 5; ++column) {
        setColumnWidth(column, qMax(MinimumWidth, widths[column]));
    }
}

void ContentsView::onSectionResized(int column, int, int newSize)
{
    // Only the five visible columns (Name to EncryptedAt) have stored widths, and only resizes in
    // details mode are kept. In the other modes the Name column is widened to the viewport, and
    // that width must not replace the saved one.
    if (!m_store || column > ContentsModel::EncryptedAt || m_viewMode != ContentsViewMode::Details) {
        return;
    }
    SettingsRecord& settings = m_store->settings();
    // Indexed by column number, so this order must match the Column enum from Name to EncryptedAt.
    int* fields[] = {&settings.nameColumnWidth, &settings.sizeColumnWidth, &settings.typeColumnWidth,
                     &settings.modifiedColumnWidth, &settings.encryptedColumnWidth};
    *fields[column] = qMax(MinimumWidth, newSize);
}

void ContentsView::SetContentsViewMode(ContentsViewMode mode)
{
    // Any stored value that is neither LargeIcons nor List is treated as Details.
    m_viewMode = mode == ContentsViewMode::LargeIcons || mode == ContentsViewMode::List
                     ? mode
                     : ContentsViewMode::Details;
    const bool details = m_viewMode == ContentsViewMode::Details;
    setHeaderHidden(!details);
    // Outside details mode only the Name column stays visible, and the header is hidden.
    for (int column = ContentsModel::OriginalSize; column < ContentsModel::FirstHidden; ++column) {
        setColumnHidden(column, !details);
    }
    const int icon = m_viewMode == ContentsViewMode::LargeIcons ? 32 : 16;
    setIconSize(QSize(icon, icon));
    if (details && m_store) {
        applyColumnWidths();
    } else if (!details) {
        // With one visible column, the name takes the full viewport width, at least 200 pixels: a
        // 150-pixel viewport still gives a 200-pixel column.
        setColumnWidth(ContentsModel::Name, qMax(viewport()->width(), 200));
    }
}

void ContentsView::SetContentsBackground(const QString& folder)
{
    // Without a store every folder gets the plain background.
    m_background = m_store && m_store->folders().IsReadOnlyFolder(folder, 0) ? ListBackground::ReadOnly
                                                                             : ListBackground::Plain;
    if (m_store) {
        // Reapplies the mode from the settings, because StopWatchingContents forces LargeIcons
        // while no folder is shown.
        SetContentsViewMode(m_store->settings().contentsView);
    }
    viewport()->update();
}

void ContentsView::paintEvent(QPaintEvent* event)
{
    // The background picture is painted before the rows so they draw over it.
    if (m_background != ListBackground::Plain) {
        QPainter painter(viewport());
        painter.drawPixmap(0, 0,
                           ListBackgroundPicture(m_background, viewport()->size(),
                                                 viewport()->palette().color(QPalette::Base)));
    }
    QTreeView::paintEvent(event);
    // The drop-target outline is drawn after the rows so it stays on top. It spans the whole
    // viewport width, whichever columns are visible.
    if (m_dropRow >= 0 && m_dropRow < m_model->rowCount()) {
        QPainter painter(viewport());
        QRect rect = visualRect(m_model->index(m_dropRow, 0));
        rect.setLeft(0);
        rect.setRight(viewport()->width() - 1);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
}

int ContentsView::selectedRowCount() const
{
    // Counts whole rows, which works because selection is by rows.
    return int(selectionModel()->selectedRows().size());
}

QList<int> ContentsView::selectedRowsInOrder() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // selectedRows() lists rows in the order they were selected; sorting gives list order, e.g.
    // selecting rows 5, 2, 3 yields 2, 3, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ContentsView::ContentsStatusText() const
{
    // An empty path means no folder is shown, as after StopWatchingContents.
    if (m_shownFolderPath.isEmpty()) {
        return LoadText(IdleText);
    }
    const int selected = selectedRowCount();
    // A selection count takes the place of the total, and then no free space is shown.
    if (selected > 0) {
        return WindowCountText("%n 個のオブジェクトを選択", selected);
    }
    QString text = WindowCountText("%n 個のオブジェクト", m_model->rowCount());
    qint64 bytes = 0;
    QString free;
    // The free-space suffix is added only when the query returns 0 and gives a non-empty text.
    if (FreeSpace(m_shownFolderPath, &bytes, &free) == 0 && !free.isEmpty()) {
        text += WindowText("　（空きディスク領域： ") + free + WindowText("）");
    }
    return text;
}

bool ContentsView::AnalyseSelection(SelectionAnalysis* analysis) const
{
    QStringList paths;
    QStringList names;
    // paths and names are parallel lists, one entry per selected row, in list order.
    for (int row : selectedRowsInOrder()) {
        paths.append(m_model->text(row, ContentsModel::FullPath));
        names.append(m_model->text(row, ContentsModel::OriginalName));
    }
    // Returns false without a store, whatever the selection.
    return m_store && ::AnalyseSelection(*m_store, paths, names, analysis);
}

void ContentsView::onDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid()) {
        return;
    }
    const QString path = m_model->text(index.row(), ContentsModel::FullPath);
    // Anything that is not a regular file, including a folder row, is handed to the tree as a
    // folder to open.
    if (!QFileInfo(path).isFile()) {
        emit openFolderRequested(path);
        return;
    }
    emit commandRequested(Command::ListOpen);
}

int ContentsView::rowOfPath(const QString& path) const
{
    // A linear scan that returns the first row whose FullPath text matches exactly.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->text(row, ContentsModel::FullPath) == path) {
            return row;
        }
    }
    return -1;
}

bool ContentsView::StartRenaming(const QString& path)
{
    const int row = rowOfPath(path);
    if (row < 0) {
        return false;
    }
    const QModelIndex name = m_model->index(row, ContentsModel::Name);
    selectionModel()->setCurrentIndex(name, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(name);
    // Must come before edit(): the model's flags let only the editable row's name be edited.
    m_model->setEditableRow(row);
    edit(name);
    return true;
}

void ContentsView::onNameEdited(int row, const QString& text)
{
    // Cleared first, so the row is no longer editable even when nothing is renamed.
    m_model->setEditableRow(-1);
    const QString shown = m_model->text(row, ContentsModel::Name);
    const QString typed = text.trimmed();
    // A name that is empty after trimming, or unchanged, renames nothing.
    if (typed.isEmpty() || typed == shown) {
        return;
    }
    QString name = typed;
    // A file shown without its extension keeps the extension it has.
    const QString original = m_model->text(row, ContentsModel::OriginalName);
    const QString extension = QFileInfo(original).suffix();
    // The extension is put back only for a file whose shown name equals the original's complete
    // base name. For example, original "a.tar.gz" shown as "a.tar" and typed as "b" gives "b.gz".
    // If the name is shown with its extension, the typed text is used as it is.
    if (!m_model->isFolderRow(row) && !extension.isEmpty() &&
        shown == QFileInfo(original).completeBaseName()) {
        name += QLatin1Char('.') + extension;
    }
    emit renameRequested(m_model->text(row, ContentsModel::FullPath), name);
}

QMenu* ContentsView::buildContextMenu(bool overRow)
{
    // Without a selected root, no context menu is offered.
    if (m_selectedRootPath.isEmpty()) {
        return nullptr;
    }
    ContentsMenuContext context;
    context.available = commandAvailable;
    // An unset callback counts as take-out-only being off.
    context.takeOutOnly = takeOutOnly && takeOutOnly();
    context.pasteText = pasteText ? pasteText() : QString();
    context.selectedRows = selectedRowCount();
    if (!overRow && newFileEntries) {
        context.newFiles = newFileEntries();
    }
    if (!overRow || context.selectedRows == 0) {
        // Empty space gets its own menu. A click over a row while nothing is selected gets no
        // menu.
        return overRow ? nullptr : BuildEmptySpaceMenu(context, this);
    }
    SelectionAnalysis selection;
    if (!AnalyseSelection(&selection)) {
        return nullptr;
    }
    // Open-with entries are offered only for a selection of containers alone: no folders and no
    // plain files.
    if (selection.fileSelected && !selection.folderSelected && selection.plainFiles == 0 && m_store) {
        QStringList unique = selection.extensions;
        unique.removeDuplicates();
        OpenWithPrograms programs;
        // Only when every selected file has the same extension. The program paths are kept so the
        // chosen entry can be mapped back to its program.
        if (unique.size() == 1 &&
            GetOpenWithList(unique.first(), m_store->settings().offerTextProgramForUnknownTypes, &programs) ==
                0) {
            context.openWithNames = programs.names;
            m_openWithPrograms = programs.paths;
        }
    }
    return BuildSelectionMenu(selection, context, this);
}

void ContentsView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->pos();
    bool overRow = false;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key opens it at the row under the selection mark.
        const QModelIndex current = currentIndex();
        // From the keyboard, a menu is offered for rows only when the current row is also
        // selected.
        overRow = current.isValid() && selectionModel()->isSelected(current);
        if (overRow) {
            // Positioned at the centre of the current row's first column, in viewport coordinates
            // like the mouse position below.
            at = visualRect(current.siblingAtColumn(0)).center();
        }
    } else {
        // The event position is in widget coordinates, so it is mapped into the viewport before
        // the hit test.
        const QModelIndex under = indexAt(viewport()->mapFrom(this, at));
        overRow = under.isValid();
        // Right-clicking an unselected row replaces the selection with that row; right-clicking a
        // selected row keeps the selection.
        if (overRow && !selectionModel()->isSelected(under)) {
            selectionModel()->select(under, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            setCurrentIndex(under);
        }
        at = viewport()->mapFrom(this, at);
    }
    // The menu belongs to this scope and is deleted once it has been shown.
    std::unique_ptr<QMenu> menu(buildContextMenu(overRow));
    if (!menu) {
        return;
    }
    QAction* chosen = ExecPaneMenu(*menu, this, viewport()->mapToGlobal(at), menu->defaultAction());
    // Only actions carrying data stand for commands; others are ignored.
    if (chosen && chosen->data().isValid()) {
        emit commandRequested(CommandOf(chosen->data()));
    }
}

void ContentsView::keyPressEvent(QKeyEvent* event)
{
    // While a name is being edited, every key goes to the editor, so the Enter that ends editing
    // does not also open the row.
    if (state() == QAbstractItemView::EditingState) {
        // The Enter that ends a name's editing reaches the list too: it opens nothing.
        QTreeView::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        emit commandRequested(Command::ListRename);
        return;
    }
    if (IsContextMenuKey(event)) {
        // The keyboard reason makes contextMenuEvent place the menu itself, so the empty positions
        // do not matter.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&request);
        return;
    }
    // Plain Delete or Shift+Delete; any other modifier lets the key through to the tree view.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
        emit commandRequested(Command::ListDelete); // with Shift: permanently
        return;
    }
    // Return or Enter on the current row acts like a double click on it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        onDoubleClicked(currentIndex());
        return;
    }
    QTreeView::keyPressEvent(event);
}
