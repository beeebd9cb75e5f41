/*
 * Polls the engine's busy flag with events pumped between polls, sets the flag when it comes free,
 * and clears it on destruction only if this lock set it.
 */
#include "engine/EngineLock.h"

#include "engine/CryptEngine.h"
#include "util/EventPump.h"
#include "util/MessageService.h"
#include "util/MessageText.h"

EngineLock::EngineLock(CryptEngine& engine, Msg busyMessage) : m_engine(engine)
{
    for (int wait = 1; m_engine.isEngineBusy(); ++wait) {
        if (wait == MaxWaits) {
            ShowMessage(MsgA(busyMessage), MessageStyle::warning());
            WaitPumping(WaitMilliseconds);
            return; // gives up after the last wait without checking again
        }
        WaitPumping(WaitMilliseconds);
    }
    m_engine.setEngineBusy(true);
    m_acquired = true;
}

EngineLock::~EngineLock()
{
    // A lock that gave up never clears the flag, so another operation's hold stays intact.
    if (m_acquired) {
        m_engine.setEngineBusy(false);
    }
}
