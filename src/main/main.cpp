#include "main/EditorsApp.h"
#include "scripting/ScriptEngines.h"

int main(int argc, char **argv)
{
    // Before the application object, which opens the display: a request for a running IDE needs none.
    std::unique_ptr<tovan::SingleInstance> instance = tovan::CEditorsApp::handOffToRunningInstance(argc, argv);
    if (instance->role() == tovan::SingleInstance::Role::HandedOver)
        return instance->exitCode();
    int exitCode = 0;
    {
        tovan::CEditorsApp app(argc, argv, std::move(instance));
        if (app.InitInstance())
            app.exec();
        exitCode = app.ExitInstance();
    }
    // Every script, worker and script-held object went with the application object: the interpreters end now.
    tovan::finalizeScriptEngines();
    return exitCode;
}
