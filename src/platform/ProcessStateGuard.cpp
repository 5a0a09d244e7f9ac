/*
 * The outermost guard on a thread saves the current folder and the guarded signals' actions, and
 * its destructor puts back whatever differs; a thread-local depth counter makes inner guards do
 * nothing.
 */
#include "ProcessStateGuard.h"

#include <cstring>

#include <unistd.h>

namespace tovan {

namespace {

// Per thread, so guards on different threads are each outermost.
thread_local int guardDepth = 0;

} // namespace

ProcessStateGuard::ProcessStateGuard() : m_outermost(guardDepth++ == 0)
{
    if (!m_outermost)
        return;
    if (!::getcwd(m_folder, sizeof m_folder))
        m_folder[0] = '\0';
    for (std::size_t index = 0; index < std::size(guardedSignals); ++index)
        sigaction(guardedSignals[index], nullptr, &m_actions[index]);
}

ProcessStateGuard::~ProcessStateGuard()
{
    --guardDepth;
    if (!m_outermost)
        return;
    for (std::size_t index = 0; index < std::size(guardedSignals); ++index) {
        struct sigaction now = {};
        sigaction(guardedSignals[index], nullptr, &now);
        // Only handler and flags are compared; an action differing just in its mask is left as is.
        if (now.sa_handler != m_actions[index].sa_handler || now.sa_flags != m_actions[index].sa_flags)
            sigaction(guardedSignals[index], &m_actions[index], nullptr);
    }
    char now[PATH_MAX];
    // Changes folder only when the current one differs or can no longer be read.
    if (m_folder[0] && (!::getcwd(now, sizeof now) || std::strcmp(now, m_folder) != 0)) {
        // A folder that has since gone cannot be gone back to; there is nothing else to do then.
        [[maybe_unused]] const int changed = ::chdir(m_folder);
    }
}

} // namespace tovan
