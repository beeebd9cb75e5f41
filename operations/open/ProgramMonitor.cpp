/*
 * Watches processes started on decrypted copies and reports each copy whose program has ended. The
 * newest monitor registers itself in g_active, so that the static ProgramRunningOn can answer for
 * the window. RegisterLaunchedProgram puts a process into a free slot and starts the single-shot
 * timer. pass frees the slots whose process has ended, calls programEnded, and restarts the timer
 * while any slot is in use. After stop, no slot is filled and no copy is reported.
 */
#include "operations/open/ProgramMonitor.h"

#include "platform/Platform.h"
#include "util/BusyState.h"
#include "util/EventPump.h"
#include "util/MessageService.h"
#include "util/MessageText.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// The monitor of the window; the last one made while others live (tests make several).
ProgramMonitor* g_active = nullptr;

// The name a running process goes by, for a program found rather than started.
QString processName(qint64 pid)
{
    // The name is read from /proc/<pid>/comm; if it is unreadable or empty, "PID n" is used.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    const QString name =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("PID %1").arg(pid) : name;
}

} // namespace

ProgramMonitor::ProgramMonitor(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(PassMs);
    connect(&m_timer, &QTimer::timeout, this, &ProgramMonitor::pass);
    g_active = this;
}

ProgramMonitor::~ProgramMonitor()
{
    // The global is cleared only if no newer monitor has replaced this one.
    if (g_active == this) {
        g_active = nullptr;
    }
}

QString ProgramMonitor::ProgramRunningOn(const QString& copy)
{
    if (!g_active) {
        return QString();
    }
    for (Slot& slot : g_active->m_slots) {
        if (slot.process.isValid() && slot.copy == copy && !slot.process.hasEnded(0)) {
            return slot.program;
        }
    }
    return QString();
}

int ProgramMonitor::watchedCount() const
{
    int count = 0;
    for (const Slot& slot : m_slots) {
        count += slot.process.isValid() ? 1 : 0;
    }
    return count;
}

void ProgramMonitor::RegisterLaunchedProgram(const QString& copy, qint64 pid, const QString& program)
{
    if (m_stopped) {
        return;
    }
    Slot* free = nullptr;
    for (Slot& slot : m_slots) {
        if (!slot.process.isValid()) {
            free = &slot;
            break;
        }
    }
    if (!free) {
        ShowMessage(MsgA(Msg::OpenTooManyWatchedPrograms), MessageStyle::warning());
        return;
    }
    ProcessHandle started = ProcessHandle::Open(pid);
    if (started.isValid()) {
        // Events keep being handled during the 100 ms wait.
        WaitPumping(100); // a program that hands the file on ends within this
    }
    const QString exe = QFileInfo(program).fileName();
    if (started.isValid() && !started.hasEnded(10)) {
        free->program = exe.isEmpty() ? processName(started.pid()) : exe;
        free->process = std::move(started);
        free->copy = copy;
    } else {
        // The started process is gone: the file went to a running instance of the program.
        Platform& platform = Platform::instance();
        qint64 found = 0;
        if (!exe.isEmpty()) {
            found = platform.FindProcessByExeName(exe);
        }
        // A search that finds this application's own process is not taken; the process holding the
        // copy is searched for instead.
        if (found == 0 || found == ::getpid()) {
            found = platform.FindProcessHoldingFile(copy);
        }
        ProcessHandle instance = ProcessHandle::Open(found);
        if (instance.isValid()) {
            free->program = processName(found);
            free->process = std::move(instance);
            free->copy = copy;
        }
    }
    // The timer starts even when no slot was filled; that pass then finds nothing to watch and
    // does not restart it.
    m_timer.start();
}

void ProgramMonitor::pass()
{
    m_timer.stop();
    BusyState& services = BusyState::instance();
    int used = 0;
    for (Slot& slot : m_slots) {
        if (m_stopped || services.ShutdownRequested()) {
            return;
        }
        if (!slot.process.isValid()) {
            continue;
        }
        ++used;
        // While the window is busy, an ended slot waits for a later pass.
        if (!slot.process.hasEnded(10) || services.IsBusy()) {
            continue;
        }
        // The slot is freed before programEnded runs, and that call runs in the busy state.
        const QString copy = slot.copy;
        slot.process.close();
        slot.copy.clear();
        slot.program.clear();
        BusyScope busy;
        if (programEnded) {
            programEnded(copy);
        }
    }
    // used also counts the slots freed during this pass, so one more pass follows the last
    // program's end.
    if (used > 0 && !services.ShutdownRequested() && !m_stopped) {
        m_timer.start();
    }
}

void ProgramMonitor::stop()
{
    m_stopped = true;
    m_timer.stop();
}
