#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tovan::test {

// A scratch folder that disappears with the test.
class ScratchDir
{
public:
    ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    // Writes bytes to a file below the folder, creating parent folders; returns its absolute path.
    QString write(const QString &relative, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readBytes(const QString &path);

} // namespace tovan::test
