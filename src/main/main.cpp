#include "main/EditorsApp.h"

int main(int argc, char **argv)
{
    tovan::CEditorsApp app(argc, argv);
    if (!app.InitInstance())
        return app.ExitInstance();
    app.exec();
    return app.ExitInstance();
}
