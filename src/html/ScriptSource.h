#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovan::html {

// The file a script block's `SRC` names, read from this computer only: `\` is read as `/`, a relative value
// resolves against the page's folder, and drive-letter, `//host` and URL values are never opened (nor fetched).
// Only a regular file up to `maxBytes` is read, never a FIFO or device.
struct ScriptSource
{
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

    QString path;
    QByteArray text;

    // Empty when the value names nothing this computer can open.
    static std::optional<ScriptSource> read(const QString &pageFolder, const QString &srcValue);
};

} // namespace tovan::html
