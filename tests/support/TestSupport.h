#pragma once

#include "platform/OutputSink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <mutex>
#include <vector>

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

// A folder in which no new file can be made while this lives, though the files already in it stay writable: read
// and execute permissions only, and for the superuser, whom permissions do not stop, the immutable attribute.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // False when the folder still takes new files (neither way was allowed here).
    bool holds() const;

private:
    QString m_path;
    bool m_immutable = false;
};

// Output lines as the panel would receive them, from any thread.
class RecordingOutput final : public OutputSink
{
public:
    void output(const QString &text, OutputKind kind) override
    {
        std::lock_guard lock(m_mutex);
        m_lines << text;
        m_kinds.push_back(kind);
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<OutputKind> kinds() const
    {
        std::lock_guard lock(m_mutex);
        return m_kinds;
    }
    QString joined() const { return lines().join(u'|'); }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
        m_kinds.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    std::vector<OutputKind> m_kinds;
};

} // namespace tovan::test
