/*
 * Keeps one handler per command in a hash. `run` looks the command up and returns Result::Failed
 * when nothing was routed.
 */
#include "frame/commands/CommandRouter.h"

#include "util/ResultCodes.h"

void CommandRouter::route(Command id, Handler handler)
{
    m_handlers.insert(id, std::move(handler));
}

int CommandRouter::run(Command id) const
{
    const auto it = m_handlers.constFind(id);
    return it == m_handlers.constEnd() ? Result::Failed : it.value()();
}
