/*
 * Shows one icon for the prepared items and lets the user take them out. The user can drag the
 * icon, copy or move the items to a chosen folder through FileTransferRunner, or, for mail types,
 * hand them to the desktop's mail program. The caller fills the public fields; initDialog then
 * sets the title, notice, visible buttons and icon, and ends the dialog at once when an item is
 * gone. DragIconList reports a drag gesture to dragItems, which builds the drag data, runs the
 * drag and decides from the drop, and from whether the items vanished, whether the dialog ends.
 * moved and nothingToClean tell the caller what happened.
 */
#include "dialogs/takeout/TakeOutDialog.h"

#include "dialogs/common/DialogPictures.h"
#include "dialogs/takeout/FileTransferRunner.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"
#include "util/PathText.h"
#include "util/PromptService.h"
#include "views/common/WindowText.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace {

// The band of the copy and move buttons; mail take-outs hide it, which makes the window
// exactly this much shorter.
constexpr int ButtonBandHeight = 60;

// The icon list: a press on the item and a move beyond the drag distance start a drag with the
// button that was pressed, the left or the right one.
class DragIconList : public QListWidget
{
public:
    // Called once per gesture with the button that started it; while it is unset, the gesture does
    // nothing.
    std::function<void(Qt::MouseButton)> onDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Cleared first, so a press on empty space or with another button never arms a drag.
        m_button = Qt::NoButton;
        if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) &&
            itemAt(event->position().toPoint())) {
            m_button = event->button();
            m_pressedAt = event->position().toPoint();
        }
        QListWidget::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Uses the Manhattan distance from the press point. Example: with a drag distance of 10, a
        // move of 6 right and 4 down starts the drag.
        if (m_button != Qt::NoButton && (event->buttons() & m_button) &&
            (event->position().toPoint() - m_pressedAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            const Qt::MouseButton button = m_button;
            // Disarmed before the callback, because the drag loop runs inside it and further moves
            // must not start a second drag.
            m_button = Qt::NoButton;
            if (onDrag) {
                onDrag(button);
            }
            // Not passed to QListWidget, so the list's own handling never sees the gesture.
            return;
        }
        QListWidget::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release without a drag disarms the list, so the next mouse move starts nothing.
        m_button = Qt::NoButton;
        QListWidget::mouseReleaseEvent(event);
    }

private:
    Qt::MouseButton m_button = Qt::NoButton;
    QPoint m_pressedAt;
};

// Gives both paths of the move check the same trailing slash: "/a/box" becomes "/a/box/", and a
// path already ending in a slash is kept as it is.
QString withSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

TakeOutDialog::TakeOutDialog(QWidget* parent)
    : OpeningDialog(parent), m_list(new DragIconList), m_buttonBand(new QWidget),
      m_copy(new QPushButton(WindowText("場所を指定してコピーする..."))),
      m_move(new QPushButton(WindowText("場所を指定して移動する..."))), m_notice(new QLabel),
      m_cancel(new QPushButton(WindowText("キャンセル"))), m_mail(new QPushButton(WindowText("メールに添付")))
{
    setWindowTitle(WindowText("取り出し"));
    m_list->setObjectName(QStringLiteral("iconList"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(32, 32));
    m_list->setGridSize(QSize(78, 75));
    m_list->setMovement(QListView::Static);
    // The built-in item drag is off; DragIconList's own handlers start the drag instead.
    m_list->setDragEnabled(false);
    // The list is just big enough for the single 78 by 75 grid cell.
    m_list->setFixedSize(96, 90);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setAccessibleName(WindowText("取り出すアイコン"));
    m_list->setAccessibleDescription(WindowText("ドラッグして取り出します"));
    // The cast holds because m_list was created as a DragIconList in the initializer list.
    static_cast<DragIconList*>(m_list)->onDrag = [this](Qt::MouseButton button) { dragItems(button); };

    m_copy->setObjectName(QStringLiteral("copyButton"));
    m_move->setObjectName(QStringLiteral("moveButton"));
    m_notice->setObjectName(QStringLiteral("notice"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_notice->setWordWrap(true);
    m_notice->setFixedWidth(520);
    m_buttonBand->setFixedHeight(ButtonBandHeight);

    auto* band = new QHBoxLayout(m_buttonBand);
    band->setContentsMargins(0, 0, 0, 0);
    band->addStretch();
    band->addWidget(m_copy);
    band->addSpacing(12);
    band->addWidget(m_move);
    band->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_list, 0, Qt::AlignHCenter);
    layout->addWidget(m_buttonBand);
    layout->addSpacing(8);
    layout->addWidget(m_notice);
    layout->addSpacing(12);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_mail);
    bottom->addStretch();
    bottom->addWidget(m_cancel);
    m_mail->setObjectName(QStringLiteral("mailButton"));
    // Not auto-default, so focusing this button does not take Enter away from the default button.
    m_mail->setAutoDefault(false);
    m_mail->setToolTip(WindowText("メールのプログラムで新しいメールを作り、取り出すファイルを添付します"));
    connect(m_mail, &QPushButton::clicked, this, &TakeOutDialog::attachToMail);
    layout->addLayout(bottom);

    for (QPushButton* button : {m_copy, m_move}) {
        button->setAutoDefault(false);
    }
    connect(m_copy, &QPushButton::clicked, this, &TakeOutDialog::copyTo);
    connect(m_move, &QPushButton::clicked, this, &TakeOutDialog::moveTo);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TakeOutDialog::MailProgram()
{
    // Searches PATH; an empty result means there is no mail program, and initDialog then hides the
    // mail button.
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

void TakeOutDialog::attachToMail()
{
    QStringList arguments;
    // Each path gets its own --attach option, in list order.
    for (const QString& path : paths) {
        arguments << QStringLiteral("--attach") << path;
    }
    // Started detached, so the mail program outlives the dialog, which stays open either way.
    if (!QProcess::startDetached(MailProgram(), arguments)) {
        ShowMessage(WindowText("メールのプログラムを起動できませんでした。"), MessageStyle::warning());
    }
}

bool TakeOutDialog::initDialog()
{
    // The results are reset on every opening, so a reused dialog does not report the previous run.
    nothingToClean = 0;
    moved = 0;
    QString notice =
        WindowText("上記アイコンをドラッグ＆ドロップするか、コピーまたは移動先を指定してください。");
    switch (type) {
    case Decrypted:
        setWindowTitle(MsgA(Msg::TakeOutTitle));
        break;
    case Encrypted:
        setWindowTitle(MsgA(Msg::TakeOutEncryptedTitle));
        break;
    case NewPassword:
        setWindowTitle(MsgA(Msg::TakeOutOtherPasswordTitle));
        break;
    case DecryptedForMail:
        setWindowTitle(MsgA(Msg::AttachTitle));
        notice = MsgA(Msg::AttachInstruction);
        break;
    case NewPasswordForMail:
        setWindowTitle(MsgA(Msg::AttachOtherPasswordTitle));
        notice = MsgA(Msg::AttachOtherPasswordInstruction);
        break;
    case Unchanged:
        setWindowTitle(WindowText("取り出し"));
        break;
    default:
        setWindowTitle(QString());
        break;
    }
    // Where the desktop has a mail handler, the copies can also be handed to it as attachments;
    // they stay in place until the dialog closes.
    m_mail->setVisible(isMail() && !MailProgram().isEmpty() && hasFile == 1 && hasFolder == 0);
    if (isMail()) {
        // Mail take-outs can only be dragged into the mail.
        m_buttonBand->hide();
    } else if (readOnly == 1) {
        // Only non-mail types reach this branch; a read-only take-out keeps just the copy button
        // and shows the read-only notice.
        m_move->hide();
        notice = MsgA(Msg::TakeOutReadOnlyInstruction);
    }
    m_notice->setText(notice);

    m_list->clear();
    // The item has no text; only the picture chosen by iconIndex shows.
    auto* item = new QListWidgetItem(QIcon(TakeOutIcon(iconIndex())), QString(), m_list);
    // Enabled but not selectable, so a click gives no selection highlight.
    item->setFlags(Qt::ItemIsEnabled);
    item->setSizeHint(QSize(78, 75));
    item->setToolTip(WindowText("ドラッグして取り出します"));
    // The item shows only a picture; a screen reader reads what it stands for.
    item->setData(Qt::AccessibleTextRole, itemsName());
    // The dialog opens on キャンセル, its default: Enter closes it as before, and Tab reaches the
    // ways out in reading order from there.
    m_cancel->setFocus();
    fitToContents();

    // Checked after the window is built, so endAtOpening can close it. Returning false reports
    // that the dialog ended at once.
    if (anyEntryMissing()) {
        ShowMessage(MsgA(Msg::TakeOutItemsMissing), MessageStyle::error());
        // Tells the caller the items are already gone, so there is nothing to remove.
        nothingToClean = 1;
        endAtOpening(Rejected);
        return false;
    }
    return true;
}

int TakeOutDialog::iconIndex() const
{
    // Column 0 means files only, 1 folders only, 2 both; with neither flag set the column is 0.
    // The encrypted types add 3. Example: NewPasswordForMail with files and folders gives 3 + 2 =
    // 5.
    const int column = hasFile == 1 && hasFolder == 1 ? 2 : hasFolder == 1 ? 1 : 0;
    const bool encrypted = type == Encrypted || type == NewPassword || type == NewPasswordForMail;
    return (encrypted ? 3 : 0) + column;
}

QString TakeOutDialog::itemsName() const
{
    // count is capped by the list length, so a count larger than paths cannot index past its end.
    const qsizetype n = qMin<qsizetype>(count, paths.size());
    if (n == 1) {
        return FileNamePart(paths.first());
    }
    return WindowText("%1 個の項目").arg(n);
}

bool TakeOutDialog::anyEntryMissing() const
{
    const qsizetype n = qMin<qsizetype>(count, paths.size());
    for (qsizetype i = 0; i < n; ++i) {
        // An item that has no entry in kinds is checked as a file.
        const bool folder = i < kinds.size() && kinds.at(i) == QStringLiteral("1");
        // A nonzero result from DirectoryExists or FileExists means the item is missing.
        if ((folder ? DirectoryExists(paths.at(i)) : FileExists(paths.at(i))) != 0) {
            return true;
        }
    }
    return false;
}

Qt::DropActions TakeOutDialog::allowedActions(Qt::MouseButton button) const
{
    // Only a right-button drag can offer a move, and never for mail or read-only take-outs.
    // Example: a right drag of Decrypted items from a writable folder offers copy and move, while
    // a left drag always offers only copy.
    if (button != Qt::RightButton || isMail() || readOnly == 1) {
        return Qt::CopyAction;
    }
    // Encrypted and NewPassword items are offered a move only when moveOnDrop is set.
    if ((type == Encrypted || type == NewPassword) && !moveOnDrop) {
        return Qt::CopyAction;
    }
    return Qt::CopyAction | Qt::MoveAction;
}

QMimeData* TakeOutDialog::dragData() const
{
    QList<QUrl> urls;
    QByteArray copied("copy");
    // mid clamps, so a count beyond the list length takes every path.
    for (const QString& path : paths.mid(0, count)) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        // The leading "copy" line asks a pasting file manager to copy, not cut; each URL follows
        // on its own line.
        copied += '\n' + url.toEncoded();
    }
    auto* data = new QMimeData;
    data->setUrls(urls); // also text/uri-list
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    return data;
}

Qt::DropAction TakeOutDialog::runDrag(QMimeData* data, Qt::DropActions allowed)
{
    QDrag drag(this);
    // QDrag takes ownership of the data, so the object made by dragData is freed with the drag.
    drag.setMimeData(data);
    drag.setPixmap(TakeOutIcon(iconIndex()));
    drag.setHotSpot(QPoint(16, 16));
    // exec blocks until the drop or abort, with copy as the default action; it returns
    // IgnoreAction when nothing took the data.
    return drag.exec(allowed, Qt::CopyAction);
}

void TakeOutDialog::dragItems(Qt::MouseButton button)
{
    const Qt::DropAction action = runDrag(dragData(), allowedActions(button));
    // Checked after the drop, because a target that moved the items leaves them missing; moved
    // records that.
    const bool vanished = anyEntryMissing();
    moved = vanished ? 1 : 0;
    const bool dropped = action != Qt::IgnoreAction;
    // A mail take-out ends only on an accepted drop, with a message; a refused drop leaves the
    // dialog open.
    if (isMail()) {
        if (dropped) {
            ShowMessage(MsgA(Msg::AttachDropped), MessageStyle::information());
            accept();
        }
        return;
    }
    // Otherwise the dialog ends when the target accepted the drop or the items left; a cancelled
    // drag with the items in place keeps it open.
    if (vanished || dropped) {
        accept();
    }
}

void TakeOutDialog::copyTo()
{
    QString chosen;
    // A nonzero return means no folder was chosen, and the dialog stays open.
    if (PromptService::instance().BrowseForFolder(MsgA(Msg::TakeOutChooseCopyTarget), QString(),
                                                  WindowText("項目のコピー"), WindowText("コピー"), true,
                                                  &chosen) != 0) {
        return;
    }
    // The runner's result is not checked; the dialog closes after the run whatever it returned,
    // with moved set to 0.
    FileTransferRunner(this).run(FileTransferRunner::Mode::Copy, paths.mid(0, count), chosen);
    moved = 0;
    accept();
}

void TakeOutDialog::moveTo()
{
    QString chosen;
    if (PromptService::instance().BrowseForFolder(MsgA(Msg::TakeOutChooseMoveTarget), QString(),
                                                  WindowText("項目の移動"), WindowText("移動"), true,
                                                  &chosen) != 0) {
        return;
    }
    // A PathsOverlap result of 0 is taken to mean the chosen folder overlaps the root. The move is
    // then refused and the dialog stays open.
    if (PathsOverlap(withSeparator(chosen), withSeparator(rootPath)) == 0) {
        ShowMessage(WindowText("現在の暗号フォルダー内に移動はできません。\n取り出し画面では暗号フォルダ"
                               "ーの外へ取り出してください。"),
                    MessageStyle::warning());
        return;
    }
    FileTransferRunner(this).run(FileTransferRunner::Mode::Move, paths.mid(0, count), chosen);
    // moved is set to 1 after the run, whatever it returned.
    moved = 1;
    accept();
}
