/*
 * Keeps the calling thread's Qt events flowing while it waits, either for a set time in 10 ms
 * sleeps or for work moved to a separate std::thread, which it polls every 5 ms.
 */
#include "util/EventPump.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

void PumpMessages()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void WaitPumping(int milliseconds)
{
    // max(ms, 10) / 10 steps: 5 ms waits one step, 20 ms two, 100 ms ten.
    const int steps = std::max(milliseconds, 10) / 10;
    for (int i = 0; i < steps; ++i) {
        QThread::msleep(10);
        PumpMessages();
    }
}

void RunPumping(const std::function<void()>& work)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Events can be pumped only on the application's own thread, so anywhere else the work runs
    // inline.
    if (!application || QThread::currentThread() != application->thread()) {
        work();
        return;
    }
    // The flag is the only state shared with the worker; the join after the loop waits for the
    // thread itself to end.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    while (!done) {
        QThread::msleep(5);
        PumpMessages();
    }
    worker.join();
}
