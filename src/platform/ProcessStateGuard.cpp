#include "ProcessStateGuard.h"

#include <fcntl.h>
#include <unistd.h>

namespace tovan {

namespace {

thread_local int guardDepth = 0;

} // namespace

ProcessStateGuard::ProcessStateGuard() : m_outermost(guardDepth++ == 0)
{
    if (!m_outermost)
        return;
    m_folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        if (now.sa_handler != m_actions[index].sa_handler || now.sa_flags != m_actions[index].sa_flags)
            sigaction(guardedSignals[index], &m_actions[index], nullptr);
    }
    if (m_folder >= 0) {
        [[maybe_unused]] const int changed = ::fchdir(m_folder);
        ::close(m_folder);
    }
}

} // namespace tovan
