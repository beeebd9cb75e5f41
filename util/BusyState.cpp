/*
 * Implements the process-wide busy state. A nesting counter flips an atomic busy flag and emits
 * busyChanged only on the first BeginBusy and the matching last EndBusy. Alongside it sit the busy
 * text with its signal, the abortable flag and stop request, and reset. BusyScope ties one
 * BeginBusy/EndBusy pair, and optionally the abortable flag, to a scope, so early returns still
 * end the busy state.
 */
#include "util/BusyState.h"

BusyState& BusyState::instance()
{
    // A function-local static, made on first use.
    static BusyState services;
    return services;
}

void BusyState::BeginBusy()
{
    // Only the step from 0 to 1 sets the flag and signals; nested begins only count.
    if (m_busyLevel++ == 0) {
        m_busy.store(true);
        emit busyChanged(true);
    }
}

void BusyState::EndBusy()
{
    if (m_busyLevel == 0) {
        return; // an unmatched end leaves the idle state as it is
    }
    if (--m_busyLevel == 0) {
        m_busy.store(false);
        // The busy text is cleared when the last level ends, before busyChanged(false) goes out.
        ClearBusyText();
        emit busyChanged(false);
    }
}

void BusyState::SetBusyText(const QString& text, bool fileNameOnly)
{
    // section with -1 keeps what follows the last '/', so "/a/b/c.txt" gives "c.txt"; a text with
    // no '/' is kept whole.
    m_busyText = fileNameOnly ? text.section(QLatin1Char('/'), -1) : text;
    emit busyTextChanged(m_busyText);
}

void BusyState::ClearBusyText()
{
    SetBusyText(QString());
}

void BusyState::SetAbortable(bool on)
{
    m_abortable = on;
    // Turning abortable on drops a stop request left from an earlier operation; turning it off
    // leaves the request as it is.
    if (on) {
        m_cancelRequested = false;
    }
    emit abortableChanged(on);
}

void BusyState::RequestCancel()
{
    // A stop outside an abortable operation is ignored.
    if (m_abortable) {
        m_cancelRequested = true;
    }
}

// Emits no signals, so anything drawn from the old state is not told of the change.
void BusyState::reset()
{
    m_busyLevel = 0;
    m_busy.store(false);
    m_busyText.clear();
    m_abortable = false;
    m_cancelRequested = false;
    m_shutdownRequested.store(false);
    m_timerHandlers.store(0);
}

BusyScope::BusyScope(bool abortable, BusyState& services) : m_services(services), m_abortable(abortable)
{
    // Abortable is set before BeginBusy, so a stale stop request is cleared before
    // busyChanged(true) goes out; the destructor undoes the steps in reverse order.
    if (m_abortable) {
        m_services.SetAbortable(true);
    }
    m_services.BeginBusy();
}

BusyScope::~BusyScope()
{
    m_services.EndBusy();
    if (m_abortable) {
        m_services.SetAbortable(false);
    }
}
