#include "CommandScriptPath.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

std::optional<QString> resolveCommandScriptPath(const QString &path, const ToolsFolders &tools)
{
    if (path.trimmed().isEmpty())
        return std::nullopt;
    QString name = QString(path).replace(u'\\', u'/');
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty())
        name += QStringLiteral(".script");
    else if (suffix.compare(u"script", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (QDir::isAbsolutePath(name) && QFileInfo(name).isFile())
        return QDir::cleanPath(name);
    // Anything else, a name with a leading separator too, lives below the Tools folder and must exist there: a
    // command bound to a file that is not there could never run.
    const QString located = QDir::cleanPath(tools.locate(name));
    if (!QFileInfo(located).isFile())
        return std::nullopt;
    return located;
}

} // namespace tovan
