#include "main/EditorsApp.h"
#include "scripting/ScriptEngines.h"

int main(int argc, char **argv)
{
    int exitCode = 0;
    {
        tovan::CEditorsApp app(argc, argv);
        if (app.InitInstance())
            app.exec();
        exitCode = app.ExitInstance();
    }
    // Every script, worker and script-held object went with the application object: the interpreters end now.
    tovan::finalizeScriptEngines();
    return exitCode;
}
