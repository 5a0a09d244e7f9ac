/*
 * Wraps getenv, setenv and unsetenv in one process-wide shared mutex: reads share it, changes hold
 * it alone.
 */
#include "ProcessEnvironment.h"

#include <cstdlib>
#include <mutex>

namespace tovan {

std::shared_mutex &ProcessEnvironment::lock()
{
    // The environment is one per process, and so is its guard.
    static std::shared_mutex environmentLock;
    return environmentLock;
}

std::optional<QString> ProcessEnvironment::get(const QString &name)
{
    const QByteArray key = name.toLocal8Bit();
    std::shared_lock guard(lock());
    // An empty name yields no value without calling getenv.
    const char *value = key.isEmpty() ? nullptr : std::getenv(key.constData());
    if (!value)
        return std::nullopt;
    return QString::fromLocal8Bit(value);
}

bool ProcessEnvironment::set(const QString &name, const std::optional<QString> &value)
{
    const QByteArray key = name.toLocal8Bit();
    // Names setenv cannot take, empty or containing '=', are refused before any lock is taken.
    if (key.isEmpty() || key.contains('='))
        return false;
    std::unique_lock guard(lock());
    if (!value)
        return ::unsetenv(key.constData()) == 0;
    return ::setenv(key.constData(), value->toLocal8Bit().constData(), 1) == 0;
}

} // namespace tovan
