#pragma once

#include <QString>
#include <QStringList>

namespace tovan {

// What the command line asks of this start: filled from the program's arguments, and again from each command a
// running instance receives over its command channel.
struct CommandLineRequest
{
    enum class ShellCommand { Nothing = -1, New = 0, Open = 1, Print = 2, PrintTo = 3, Dde = 4, Unregister = 5 };

    bool showSplash = true;
    bool runEmbedded = false;
    bool runAutomated = false;
    // Cleared by the switches of a start on behalf of another program, which then owns the IDE's lifetime.
    bool userControl = true;
    ShellCommand shellCommand = ShellCommand::New;
    QString fileName;
    QString printerName;
    QString driverName;
    QString portName;
    int row = -1;    // from 1; negative: no line to go to
    int column = -1; // from 1; negative counts as 0
    QString functionName = QStringLiteral("DoCommand");
    QString parameter;
    bool exec = false;
    bool activate = true;

    // Parses the arguments after the program name. A parameter that begins with "-" is a switch; every other
    // parameter (including one that begins with "/", an absolute path) is a plain parameter.
    static CommandLineRequest parse(const QStringList &arguments);
};

// The value of a leading optional sign and digits; 0 when there are none.
int leadingInteger(QStringView text);

} // namespace tovan
