#pragma once

#include <QString>

namespace tovan {

class OutputSink;
class Profile;
class Prompt;

// The installation root and the five configured directories (Tools, Documents, Library, Layout, Data), each an
// absolute path without a trailing separator. Construction fixes the defaults under the root and creates the
// Tools, Documents, Library and Data defaults; configure() reads the configuration that overrides them.
class Directories
{
public:
    // `userDataFolder` takes the Data folder and MyProjects when the installation tree is not writable.
    Directories(QString root, QString userDataFolder);

    const QString &root() const { return m_root; }
    const QString &tools() const { return m_tools; }
    const QString &documents() const { return m_documents; }
    const QString &library() const { return m_library; }
    const QString &layout() const { return m_layout; }
    const QString &data() const { return m_data; }
    // Where new projects go when no working directory is set.
    const QString &myProjects() const { return m_myProjects; }

    QString masterIniPath() const;
    QString helpFilePath() const;

    // Reads the directory keys from the `Workspace` section of `master.ini` when that file exists, otherwise from
    // the same section of the user's profile. Each problem is shown through the prompt; returns false when the
    // Tools or the Data directory is unusable, which ends start-up. A damaged `master.ini` is reported on `output`
    // and the defaults stay.
    bool configure(const Profile &userProfile, Prompt &prompt, OutputSink &output);

    // A path that begins with two separators names a network share. Shares are mounted as ordinary folders here,
    // so there is no drive name to put in its place and the path stays unchanged.
    static QString mapUncPrefix(const QString &path);
    // Removes exactly one trailing separator; the file-system root "/" stays as it is.
    static QString stripTrailingSeparator(const QString &path);

private:
    bool readFrom(const Profile &source, Prompt &prompt);
    // `\` read as `/`; a relative path is taken below the root.
    QString resolve(const QString &configured) const;

    QString m_root;
    QString m_tools;
    QString m_documents;
    QString m_library;
    QString m_layout;
    QString m_data;
    QString m_myProjects;
};

} // namespace tovan
