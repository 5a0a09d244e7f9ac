#pragma once

#include <climits>
#include <csignal>
#include <iterator>

namespace tovan {

// Keeps what belongs to the whole process the same across foreign code that may change it (an embedded
// interpreter running a user's script): the current folder and the handlers of the signals the IDE relies on are
// put back when the guard goes. Guards nest; only the outermost one on a thread saves and restores.
class ProcessStateGuard
{
public:
    ProcessStateGuard();
    ~ProcessStateGuard();
    ProcessStateGuard(const ProcessStateGuard &) = delete;
    ProcessStateGuard &operator=(const ProcessStateGuard &) = delete;

private:
    // The IDE's own closing signals, the broken-pipe one it ignores, and the child reaping its processes rely on.
    static constexpr int guardedSignals[] = {SIGTERM, SIGINT, SIGPIPE, SIGCHLD};

    bool m_outermost = false;
    char m_folder[PATH_MAX] = {}; // empty when it could not be read
    struct sigaction m_actions[std::size(guardedSignals)] = {};
};

} // namespace tovan
