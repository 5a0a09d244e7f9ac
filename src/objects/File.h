#pragma once

#include "platform/ScriptValue.h"

#include <QString>

namespace tovan {

class ScriptClass;

// The script object of a file path: its parts and whether something exists there. The path is kept as given, with
// "\" read as "/".
class CXFile final : public ScriptObject
{
public:
    explicit CXFile(const QString &path);

    QString typeName() const override { return QStringLiteral("File"); }
    static const ScriptClass &scriptClass();

    const QString &path() const { return m_path; }
    QString name() const;
    // The name without its extension.
    QString title() const;
    QString directory() const;
    // The extension without ".", empty when there is none.
    QString fileType() const;
    bool exists() const;
    bool isDirectory() const;

private:
    QString m_path;
};

} // namespace tovan
