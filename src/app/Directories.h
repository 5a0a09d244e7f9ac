#pragma once

#include "app/ToolsFolders.h"

#include <QString>
#include <QStringList>

namespace tovan {

class OutputSink;
class Profile;
class Prompt;

// The installation root and the five configured directories (Tools, Documents, Library, Layout, Data), each an
// absolute path without a trailing separator, and the user's own Tools folder laid over the shipped one.
// Construction fixes the defaults under the root and creates the Tools, Documents, Library and Data defaults;
// configure() reads the configuration that overrides them.
class Directories
{
public:
    // A private tree (the build folder, a copy of its own) is the user's to write; a shared one (installed for
    // every user of the machine) is only read: nothing is made in it, and each user's Data folder and MyProjects
    // are their own.
    enum class Tree { Private, Shared };

    // `userDataFolder` holds the user's own Tools folder, and the Data folder and MyProjects when the installation
    // tree is shared or cannot be written.
    Directories(QString root, QString userDataFolder, Tree tree = Tree::Private);

    // The installed program's tree: `../share/tovan` beside the folder of the executable, unless that folder holds
    // a tree itself (`Ide/`, the build folder's layout).
    static QString installedRoot(const QString &executableFolder, Tree &tree);

    const QString &root() const { return m_root; }
    const QString &tools() const { return m_tools; }
    const QString &documents() const { return m_documents; }
    const QString &library() const { return m_library; }
    const QString &layout() const { return m_layout; }
    const QString &data() const { return m_data; }
    // The Tools folders scripts are looked up in: the user's own first, then the configured one.
    ToolsFolders toolsFolders() const { return ToolsFolders(m_tools, m_personalTools); }
    // Where new projects go when no working directory is set.
    const QString &myProjects() const { return m_myProjects; }

    QString masterIniPath() const;
    QString helpFilePath() const;

    // Reads the directory keys from the `Workspace` section of `master.ini` when that file exists, otherwise from
    // the same section of the user's profile. Each problem is shown through the prompt; returns false when the
    // Tools or the Data directory is unusable, which ends start-up (a missing shipped Tools folder is shown and
    // start-up goes on with the user's own). A damaged `master.ini` is reported on `output` and the defaults stay.
    // The user's folders made on this first start are named on `output` in one line.
    bool configure(const Profile &userProfile, Prompt &prompt, OutputSink &output);

    // A path that begins with two separators names a network share. Shares are mounted as ordinary folders here,
    // so there is no drive name to put in its place and the path stays unchanged.
    static QString mapUncPrefix(const QString &path);
    // Removes exactly one trailing separator; the file-system root "/" stays as it is.
    static QString stripTrailingSeparator(const QString &path);

private:
    bool readFrom(const Profile &source, Prompt &prompt);
    bool checkTools(const QString &configuredPath, Prompt &prompt);
    // Makes one missing level, except in a shared tree; returns whether the folder is there.
    bool ensureFolder(const QString &path) const;
    void makeUserFolder(const QString &path);
    // `\` read as `/`; a relative path is taken below the root.
    QString resolve(const QString &configured) const;

    QString m_root;
    Tree m_tree;
    QString m_userDataFolder;
    QString m_personalTools;
    QStringList m_madeUserFolders; // reported once, by configure()
    QString m_tools;
    QString m_documents;
    QString m_library;
    QString m_layout;
    QString m_data;
    QString m_myProjects;
};

} // namespace tovan
