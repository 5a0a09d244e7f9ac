#pragma once

#include "app/CommandLineRequest.h"
#include "platform/ChannelEndpoint.h"

#include <QLockFile>

#include <cstdio>
#include <memory>
#include <optional>

namespace tovan {

// The single-instance check of a start, made before any window or display exists. A start that asks to open a
// file or run a script hands its request to the IDE that runs for the profile, when there is one, and ends with
// that IDE's verdict. Otherwise the start is the profile's first: it holds the lock until its window shows and its
// channel listens. A start that hands nothing over (no file, a project file) and finds an IDE running is one of
// its own and leaves the channel alone.
class SingleInstance
{
public:
    enum class Role { HandedOver, First, OwnInstance };

    // `waitMs` bounds the wait for an IDE that holds the lock but does not listen yet; `log` is where a second
    // start says why it waits or failed (standard error in the program).
    SingleInstance(const ChannelEndpoint &endpoint, const CommandLineRequest &request, const QString &workingFolder,
                   std::FILE *log, int waitMs = 120000);

    Role role() const { return m_role; }
    // For HandedOver: 0 when the running IDE carried the command out, else 1 (the reason is on the log).
    int exitCode() const { return m_exitCode; }
    const ChannelEndpoint &endpoint() const { return m_endpoint; }
    // For First: the socket may be taken over, and once it listens the lock can go.
    void releaseLock();

private:
    bool handOver(const CommandLineRequest &request, const QString &workingFolder, std::FILE *log);
    bool takeLock();

    ChannelEndpoint m_endpoint;
    std::unique_ptr<QLockFile> m_lock;
    Role m_role = Role::OwnInstance;
    int m_exitCode = 0;
};

} // namespace tovan
