#pragma once

#include <functional>

// Waiting on the window thread without freezing the window: pending events are dispatched
// while the caller waits, so the window repaints and its stop button stays usable.

// Dispatches every pending event of the calling thread.
void PumpMessages();

// Sleeps max(ms, 10) / 10 steps of 10 ms, dispatching events after each step.
void WaitPumping(int milliseconds);

// Runs `work` on a thread of its own and dispatches the calling thread's events until it has
// ended, so that one long computation (a memory-hard key derivation) leaves the window alive.
// `work` must touch nothing the dispatched events may change. Without an application, or off
// the application's thread, it simply runs here.
void RunPumping(const std::function<void()>& work);
