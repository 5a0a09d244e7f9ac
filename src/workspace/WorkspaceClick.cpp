/*
 * Chooses the action of a double click on a file from its lower-cased extension, so "A.HTML" and
 * "a.html" act alike.
 */
#include "WorkspaceClick.h"

#include "workspace/ProjectPaths.h"

namespace tovan {

WorkspaceClick workspaceClickFor(const QString &path)
{
    const QString extension = projectpaths::extensionOf(path);
    // The script path is relative to the Tools folder.
    const auto event = [](const char *script) {
        return WorkspaceClick{WorkspaceClick::Kind::EventScript,
                              QStringLiteral("EventHandlers/File/") + QLatin1StringView(script)};
    };
    if (extension == u"script")
        return {WorkspaceClick::Kind::RunScript, {}};
    if (extension == u"txt")
        return {WorkspaceClick::Kind::OpenEditor, {}};
    if (extension == u"htm" || extension == u"html")
        return event("onShowHtmlFile.script");
    if (extension == u"url")
        return event("onGotoUrl.script");
    if (extension == u"info" || extension == u"data" || extension == u"pdoc")
        return event("onShowInfoFile.script");
    if (extension == u"bmp" || extension == u"gif")
        return event("onShowBitmapFile.script");
    if (extension == u"insert") {
        WorkspaceClick click = event("onInsertFile.script");
        // The caller inserts the file's text itself when the script answers false.
        click.insertUnlessHandled = true;
        return click;
    }
    // Any other extension, or a name without one, goes to the general click script.
    return event("onClickFile.script");
}

} // namespace tovan
