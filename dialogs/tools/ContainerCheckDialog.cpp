/*
 * Checks the encrypted files under one folder with a FolderCheckRun on a worker thread and shows
 * what it found. The check starts at the first show. A timer on the GUI thread polls the run's
 * counters every 200 ms into the bar and status, while the worker reads the atomic m_stop as its
 * cancel signal. When Run returns, the worker queues finish onto the GUI thread, which joins the
 * thread, swaps the bar for the summary and lists the findings. While a check runs, Escape, the
 * close box and the stop button only request a stop; the destructor also requests one and waits
 * for the thread.
 */
#include "dialogs/tools/ContainerCheckDialog.h"

#include "operations/check/FolderCheckRun.h"
#include "util/ResultCodes.h"
#include "views/common/WindowText.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The bar runs from 0 to 1000, so large byte counts fit into an int after scaling.
constexpr int ProgressSteps = 1000;
constexpr int PollMs = 200;

QString mebibytes(qint64 bytes)
{
    // Gives one decimal place. Example: 1572864 bytes gives "1.5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

// A kind value outside the listed cases gives an empty string.
QString ContainerCheckDialog::problemText(int kind)
{
    switch (static_cast<CheckFinding::Kind>(kind)) {
    case CheckFinding::Damaged:
        return WindowText("破損しています");
    case CheckFinding::OtherPassword:
        return WindowText("別のパスワードの暗号ファイルです");
    case CheckFinding::NewerFormat:
        return WindowText("新しい形式の暗号ファイルです");
    case CheckFinding::Unreadable:
        return WindowText("ヘッダーまたは名前ブロックを読めません");
    case CheckFinding::NameNotText:
        return WindowText("ファイル名を読めません");
    case CheckFinding::Plain:
        return WindowText("暗号化されていないファイルです");
    case CheckFinding::Duplicate:
        return WindowText("同じ名前のファイルがあります");
    case CheckFinding::UnusableName:
        return WindowText("元の名前がファイル名として使えません");
    case CheckFinding::Partial:
        return WindowText("書き込みが終わらずに残ったファイルです");
    case CheckFinding::NotAFile:
        return WindowText("暗号ファイルの名前ですがファイルではありません");
    case CheckFinding::Conflict:
        return WindowText("同期ツールが残した競合コピーです");
    }
    return QString();
}

ContainerCheckDialog::ContainerCheckDialog(const QString& root, const KeySlot& key, int jobs, QWidget* parent)
    : QDialog(parent), m_root(root), m_run(std::make_unique<FolderCheckRun>(root, true, key, jobs)),
      m_status(new QLabel), m_bar(new QProgressBar), m_list(new QTreeWidget), m_summary(new QLabel),
      m_stopButton(new QPushButton(WindowText("中止(&S)"))),
      m_closeButton(new QPushButton(WindowText("閉じる"))), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ContainerCheckDialog"));
    setWindowTitle(WindowText("暗号ファイルの検査"));
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setText(WindowText("%1 のファイルを一覧しています…").arg(QDir::toNativeSeparators(root)));
    m_bar->setObjectName(QStringLiteral("progress"));
    m_bar->setAccessibleName(WindowText("検査の進み具合"));
    // A 0..0 range shows a busy bar until showProgress has counts.
    m_bar->setRange(0, 0);
    m_list->setObjectName(QStringLiteral("results"));
    m_list->setAccessibleName(WindowText("見つかった問題"));
    m_list->setHeaderLabels({WindowText("名前"), WindowText("場所"), WindowText("問題"), WindowText("詳細")});
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumSize(640, 220);
    m_list->hide();
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->hide();
    m_stopButton->setObjectName(QStringLiteral("stop"));
    m_stopButton->setAccessibleName(WindowText("検査を中止"));
    m_closeButton->setObjectName(QStringLiteral("close"));
    // Enabled only by finish, so this button cannot close the window while the worker runs.
    m_closeButton->setEnabled(false);
    connect(m_stopButton, &QPushButton::clicked, this, &ContainerCheckDialog::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    m_timer->setInterval(PollMs);
    connect(m_timer, &QTimer::timeout, this, &ContainerCheckDialog::showProgress);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

ContainerCheckDialog::~ContainerCheckDialog()
{
    // The worker's cancel callback reads this flag, so the run ends early instead of checking
    // everything. The thread captures this, so it must end before the members are destroyed.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ContainerCheckDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The check starts only when no worker thread is held, so showing the window again during a
    // check starts no second one.
    if (!m_thread.joinable()) {
        start();
    }
}

void ContainerCheckDialog::start()
{
    m_stopButton->setFocus();
    m_timer->start();
    m_thread = std::thread([this] {
        // The cancel callback polls m_stop; the second callback does nothing here.
        const int result = m_run->Run([this] { return m_stop.load(); }, [] {});
        // Queued, so finish runs on the dialog's thread, where widgets may be touched.
        QMetaObject::invokeMethod(
            this, [this, result] { finish(result); }, Qt::QueuedConnection);
    });
}

void ContainerCheckDialog::stop()
{
    if (isRunning()) {
        m_stop = true;
        // Disabled, so repeated clicks do nothing while the current file is being finished.
        m_stopButton->setEnabled(false);
        m_status->setText(WindowText("検査中のファイルを終えてから中止します…"));
    }
}

// Escape and the window's close button stop a running check; the window closes once it ended.
void ContainerCheckDialog::reject()
{
    if (isRunning()) {
        stop();
        return;
    }
    QDialog::reject();
}

void ContainerCheckDialog::showProgress()
{
    // Once a stop is requested, the status keeps the stopping message instead of being
    // overwritten.
    if (m_stop) {
        return;
    }
    const qint64 files = m_run->filesTotal();
    const qint64 bytes = m_run->bytesTotal();
    if (files == 0) {
        return; // still listing
    }
    m_bar->setRange(0, ProgressSteps);
    // Bytes drive the bar and files drive the text. Example: 300 MiB done of 1200 MiB gives 250 of
    // 1000; a zero byte total keeps the bar at 0.
    m_bar->setValue(
        bytes > 0 ? int(std::min<qint64>(ProgressSteps, m_run->bytesDone() * ProgressSteps / bytes)) : 0);
    m_status->setText(
        WindowText("暗号ファイルを検査しています（%1 / %2 個）").arg(m_run->filesDone()).arg(files));
}

void ContainerCheckDialog::finish(int result)
{
    // The worker posted this call as its last step, so the join only waits for it to return.
    m_thread.join();
    m_finished = true;
    m_timer->stop();
    m_bar->hide();
    m_stopButton->hide();
    m_closeButton->setEnabled(true);
    m_closeButton->setDefault(true);
    if (result != Result::Ok) {
        // An empty unlistable folder means the failure came from setting up the run, and that
        // fault text is appended.
        m_status->setText(m_run->unlistableFolder().isEmpty()
                              ? WindowText("検査を始められませんでした。") + m_run->setUpFault()
                              : WindowText("フォルダーの内容を読み取れません: ") +
                                    QDir::toNativeSeparators(m_run->unlistableFolder()));
    } else {
        fillResults();
    }
    // A list to read goes first; otherwise Enter closes the window.
    if (!m_list->isHidden()) {
        m_list->setFocus();
    } else {
        m_closeButton->setFocus();
    }
    emit checkFinished();
}

void ContainerCheckDialog::fillResults()
{
    const CheckSummary& summary = m_run->summary();
    // Locations are made relative to the folder that contains the root, so they start with the
    // root's own name. Example: root /d/box and file /d/box/a/x give box/a.
    const QString parent = QFileInfo(m_root).path();
    QString text = WindowCountText("%n 個の暗号ファイルを検査しました（%1 MiB）。", int(summary.checked))
                       .arg(mebibytes(summary.bytes));
    // A stopped run puts the stopped count in front of the summary of what was checked.
    if (!summary.complete) {
        text = WindowCountText("中止しました: %n 個のうち %1 個のファイルを検査しました。",
                               int(m_run->filesTotal()))
                   .arg(m_run->filesDone()) +
               text;
    }
    if (m_run->findings().isEmpty()) {
        m_status->setText(summary.complete ? WindowText("すべての暗号ファイルは正常です。")
                                           : WindowText("ここまでに問題は見つかりませんでした。"));
        m_summary->setText(text);
        m_summary->show();
        return;
    }
    for (const CheckFinding& finding : m_run->findings()) {
        const QFileInfo file(finding.path);
        auto* item = new QTreeWidgetItem(m_list);
        // Shows the original name when the finding has one, otherwise the name on disk.
        item->setText(0, finding.originalName.isEmpty() ? file.fileName() : finding.originalName);
        item->setText(1, QDir::toNativeSeparators(QDir(parent).relativeFilePath(file.path())));
        item->setText(2, problemText(finding.kind));
        // The file on disk, for the user who looks for it in a file manager.
        QString detail = finding.detail;
        // Duplicate findings keep their detail as it is; for other findings with an original name,
        // the disk name is put in front.
        if (finding.kind != CheckFinding::Duplicate && !finding.originalName.isEmpty()) {
            detail = file.fileName() + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail);
        }
        item->setText(3, detail);
        item->setToolTip(3, detail);
    }
    m_status->setText(WindowCountText("問題が %n 件見つかりました。", int(m_run->findings().size())));
    m_summary->setText(text);
    m_summary->show();
    m_list->show();
    // The first finding is made current, so the list has a row to show when it gets focus.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    // The last column stretches, so only the first three are sized to their contents.
    for (int column = 0; column < 3; ++column) {
        m_list->resizeColumnToContents(column);
    }
    // The window grows to fit the list, which was hidden until now.
    adjustSize();
}
