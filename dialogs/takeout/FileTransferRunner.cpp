/*
 * Copies or moves a list of files and folders into one target folder, showing a window-modal
 * progress dialog and asking before it replaces anything. run resets the per-run state, sets the
 * progress range, refuses any folder that would land inside itself, then calls transfer for each
 * source. transfer recurses through transferFolder and transferFile, which share m_done, the two
 * yes-to-all flags and m_progress. Each step returns 0, Skipped or a negative code, and a negative
 * code unwinds the recursion and ends the run. fail and refuseIntoItself show their own message,
 * so callers only pass the result up.
 */
#include "dialogs/takeout/FileTransferRunner.h"

#include "dialogs/confirmation/ReplaceFileDialog.h"
#include "dialogs/confirmation/ReplaceFolderDialog.h"
#include "util/ErrorText.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/PathText.h"
#include "util/ResultCodes.h"
#include "util/ShellOperations.h"
#include "views/common/WindowText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QProgressDialog>

#include <cerrno>
#include <limits>

namespace {

constexpr int Stopped = Result::Cancelled;
// Skipped is positive, so the rc < 0 checks let the run continue past it.
constexpr int Skipped = 1; // an item left where it is; the run goes on

// A symlink to a folder is not a real folder here, so it is counted and carried through
// transferFile as a single item instead of being walked.
bool isRealFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

// A broken symlink reports exists() as false yet still takes the name, so a dangling source is
// still carried and a dangling target still counts as taken.
bool existsOrDangles(const QFileInfo& info)
{
    return info.exists() || info.isSymLink();
}

// Builds the progress total from one per plain file or link and the file count of each real
// folder. Example: two files and a folder of 10 files give 12. The sum is clamped because
// QProgressDialog takes an int range.
int countFiles(const QStringList& from)
{
    qint64 files = 0;
    for (const QString& path : from) {
        files += isRealFolder(QFileInfo(path)) ? FolderStatistics(path).files : 1;
    }
    return static_cast<int>(qMin<qint64>(files, std::numeric_limits<int>::max()));
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

FileTransferRunner::FileTransferRunner(QWidget* owner) : m_owner(owner) {}

FileTransferRunner::~FileTransferRunner()
{
    delete m_progress;
}

// Returns 0 when every item was handled or skipped, otherwise the first negative code. m_progress
// is created here before any transfer, since every step reads it.
int FileTransferRunner::run(Mode mode, const QStringList& from, const QString& to)
{
    m_mode = mode;
    // m_single is handed to the file question, so it knows whether the run is one plain file.
    m_single = from.size() == 1 && !isRealFolder(QFileInfo(from.first()));
    m_yesToAllFiles = false;
    m_yesToAllFolders = false;
    m_done = 0;

    delete m_progress;
    m_progress = new QProgressDialog(m_owner);
    m_progress->setWindowTitle(mode == Mode::Copy ? WindowText("コピー") : WindowText("移動"));
    m_progress->setCancelButtonText(WindowText("キャンセル"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(500);
    m_progress->setMinimumWidth(420);
    // Without these, reaching the maximum would reset or close the dialog before the last item has
    // finished.
    m_progress->setAutoReset(false);
    m_progress->setAutoClose(false);
    // qMax keeps the range at least 0..1, so a run of empty folders still gets a valid bar.
    m_progress->setRange(0, qMax(1, countFiles(from)));
    m_progress->setValue(0);

    // Every source is checked before anything is touched, so a refusal leaves all items where they
    // were.
    for (const QString& source : from) {
        if (isRealFolder(QFileInfo(source)) &&
            PathIsInside(to + QLatin1Char('/') + FileNamePart(source), source)) {
            return refuseIntoItself(source);
        }
    }
    // A nonzero DirectoryExists result is taken to mean the target is missing, and mkpath then
    // creates it together with its parents.
    if (DirectoryExists(to) != 0 && !QDir().mkpath(to)) {
        return fail(to, errno ? errno : EACCES);
    }
    int rc = 0;
    for (const QString& source : from) {
        rc = transfer(source, to);
        if (rc < 0) {
            break;
        }
        // A Skipped item does not change the run's result.
        rc = 0;
    }
    m_progress->hide();
    return rc;
}

// 0 or Skipped to go on, Stopped or -1 to end the run.
int FileTransferRunner::transfer(const QString& source, const QString& targetFolder)
{
    // Checked before each item, so a cancel pressed during the previous copy takes effect here.
    if (m_progress->wasCanceled()) {
        return Stopped;
    }
    const QFileInfo info(source);
    if (!existsOrDangles(info)) {
        return fail(source, ENOENT);
    }
    const QString target = targetFolder + QLatin1Char('/') + FileNamePart(source);
    if (SamePath(source, target)) {
        // Already there: a move has nothing to do, a copy would overwrite the item with itself.
        if (m_mode == Mode::Copy) {
            ShowMessage(WindowText("コピー元とコピー先が同じです。\n\n") + shown(source),
                        MessageStyle::warning());
        }
        return Skipped;
    }
    // This check is repeated at every level of the recursion, because each level builds a new
    // target.
    if (isRealFolder(info)) {
        if (PathIsInside(target, source)) {
            return refuseIntoItself(source);
        }
        return transferFolder(source, target);
    }
    return transferFile(source, targetFolder);
}

int FileTransferRunner::transferFolder(const QString& source, const QString& target)
{
    const QFileInfo existing(target);
    if (existsOrDangles(existing) && !isRealFolder(existing)) {
        ShowMessage(WindowText("同じ名前のファイルがあるため、フォルダーを置けません。\n\n") + shown(target),
                    MessageStyle::error());
        return Result::Failed;
    }
    if (!existsOrDangles(existing)) {
        if (m_mode == Mode::Move) {
            // A whole folder moves in one step (on another volume it is copied, then removed).
            const int files = static_cast<int>(FolderStatistics(source).files);
            if (const int error = ShellMove({source}, DirectoryPart(target))) {
                return fail(source, error);
            }
            m_done += files;
            advance(FileNamePart(source));
            return 0;
        }
        if (!QDir().mkdir(target)) {
            return fail(target, errno ? errno : EACCES);
        }
    } else {
        // An existing folder is merged: answer 0 falls through to the loop, which copies or moves
        // each entry into it.
        const int answer = askFolder(source);
        if (answer != 0) {
            if (answer == Skipped) {
                // A skipped folder still adds its files to m_done, so the bar reaches its end.
                m_done += static_cast<int>(FolderStatistics(source).files);
                advance(FileNamePart(source));
            }
            return answer;
        }
    }
    const QStringList entries = QDir(source).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    bool skippedSome = false;
    for (const QString& name : entries) {
        const int rc = transfer(source + QLatin1Char('/') + name, target);
        if (rc < 0) {
            return rc;
        }
        skippedSome = skippedSome || rc == Skipped;
    }
    // rmdir removes only an empty folder, so a source that still holds entries stays in place.
    if (m_mode == Mode::Move && !skippedSome) {
        QDir().rmdir(source);
    }
    return 0;
}

int FileTransferRunner::transferFile(const QString& source, const QString& targetFolder)
{
    const QString target = targetFolder + QLatin1Char('/') + FileNamePart(source);
    const QFileInfo existing(target);
    if (existsOrDangles(existing)) {
        if (isRealFolder(existing)) {
            ShowMessage(WindowText("同じ名前のフォルダーがあるため、ファイルを置けません。\n\n") +
                            shown(target),
                        MessageStyle::error());
            return Result::Failed;
        }
        const int answer = askFile(source, target);
        if (answer != 0) {
            if (answer == Skipped) {
                ++m_done;
                advance(FileNamePart(source));
            }
            return answer;
        }
    }
    // The name is shown before the shell operation, so the label names the item while it is being
    // carried.
    advance(FileNamePart(source));
    const int error =
        m_mode == Mode::Copy ? ShellCopy({source}, targetFolder) : ShellMove({source}, targetFolder);
    if (error) {
        return fail(source, error);
    }
    ++m_done;
    advance(FileNamePart(source));
    // A cancel pressed during this copy stops the run only after the item is done.
    return m_progress->wasCanceled() ? Stopped : 0;
}

// What an overwrite answer means for the run: go on (0), skip the item, or stop.
int FileTransferRunner::followAnswer(int answer, bool* yesToAll)
{
    switch (answer) {
    // Sets the caller's flag, so later questions of the same kind return 0 without a dialog. Files
    // and folders keep separate flags.
    case OverwriteYesToAll:
        *yesToAll = true;
        return 0;
    case OverwriteYes:
        return 0;
    case OverwriteNo:
        return Skipped;
    // Any other answer, such as closing the question, stops the run.
    default:
        return Stopped;
    }
}

int FileTransferRunner::askFile(const QString& source, const QString& target)
{
    if (m_yesToAllFiles) {
        return 0;
    }
    ReplaceFileDialog question(m_owner);
    question.single = m_single ? 1 : 0;
    question.displayName = FileNamePart(target);
    question.existingPath = target;
    question.newPath = source;
    question.icon = QFileIconProvider().icon(QFileInfo(source));
    question.exec();
    return followAnswer(question.answer, &m_yesToAllFiles);
}

int FileTransferRunner::askFolder(const QString& source)
{
    if (m_yesToAllFolders) {
        return 0;
    }
    ReplaceFolderDialog question(m_owner);
    // The folder question is always told that the run has more than one item.
    question.single = 0;
    question.folderName = FileNamePart(source);
    question.icon = QFileIconProvider().icon(QFileIconProvider::Folder);
    question.exec();
    return followAnswer(question.answer, &m_yesToAllFolders);
}

int FileTransferRunner::refuseIntoItself(const QString& folder)
{
    ShowMessage(WindowText("フォルダーをそのフォルダー自身の中にコピーまたは移動することはできません。\n\n") +
                    shown(folder),
                MessageStyle::warning());
    return Result::Failed;
}

int FileTransferRunner::fail(const QString& path, int error)
{
    const QString what = m_mode == Mode::Copy ? WindowText("次の項目をコピーできませんでした。\n\n")
                                              : WindowText("次の項目を移動できませんでした。\n\n");
    // SystemErrorText is tried first; an empty text falls back to the errno description.
    QString reason = SystemErrorText(error);
    if (reason.isEmpty()) {
        reason = ErrnoText(error);
    }
    // The progress dialog is hidden first, so it does not stand over the error message.
    if (m_progress) {
        m_progress->hide();
    }
    ShowMessage(what + shown(path) + QStringLiteral("\n\n") + reason, MessageStyle::error());
    return Result::Failed;
}

void FileTransferRunner::advance(const QString& name)
{
    const QString verb =
        m_mode == Mode::Copy ? WindowText("コピーしています: ") : WindowText("移動しています: ");
    m_progress->setLabelText(verb + name);
    // Clamped because folder file counts are taken again during the run and can exceed the total
    // counted at the start. Example: with a total of 12 and m_done at 15, the bar shows 12.
    m_progress->setValue(qMin(m_done, m_progress->maximum()));
    // Repaints the dialog and lets a click on its cancel button set wasCanceled while the run goes
    // on.
    QCoreApplication::processEvents();
}
