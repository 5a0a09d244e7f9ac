#pragma once

#include <QString>

namespace tovan {

// What a double click on a file of a folder tree does, by its extension.
struct WorkspaceClick
{
    enum class Kind {
        RunScript,   // the ".script" itself runs
        EventScript, // the event script below runs with the path; for ".insert" a false answer inserts the text
        OpenEditor,  // ".txt"
    };
    Kind kind = Kind::EventScript;
    QString eventScript; // below the Tools folder, e.g. "EventHandlers/File/onShowHtmlFile.script"
    bool insertUnlessHandled = false;
};

WorkspaceClick workspaceClickFor(const QString &path);

} // namespace tovan
