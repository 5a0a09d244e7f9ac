#pragma once

#include <QString>

#include <optional>
#include <shared_mutex>

namespace tovan {

// The IDE's own environment variables, which every child process inherits. Changes and the reading done while a
// child is spawned are serialised here, so a script that sets a variable never races a worker starting a program.
class ProcessEnvironment
{
public:
    static std::optional<QString> get(const QString &name);
    // Sets (or, with no value, removes) the variable; false when the name is not acceptable.
    static bool set(const QString &name, const std::optional<QString> &value);

    // Held (shared) while a child is spawned, so the environment it inherits is never half-changed.
    static std::shared_mutex &lock();
};

} // namespace tovan
