/*
 * Turns start arguments into a `CommandLineRequest`. Each argument that begins with `-` is
 * matched, without its dash, as a switch. Any other argument fills the file name first and then,
 * for a print-to command only, the printer, driver and port in that order. `leadingInteger` reads
 * the numbers for both the row and column switches and the channel parser.
 */
#include "CommandLineRequest.h"

#include <algorithm>
#include <climits>

namespace tovan {

int leadingInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    // A sign with no digits after it gives 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    // Digits outside ASCII are refused even though `isDigit` accepts them. Reading stops once the
    // value passes INT_MAX, and since it is checked before each multiply, it cannot overflow
    // qint64. For example, `99999999999` stops after ten digits and clamps to INT_MAX.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128 && value <= INT_MAX)
        value = value * 10 + (text[i++].unicode() - u'0');
    return int(std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX));
}

namespace {

using ShellCommand = CommandLineRequest::ShellCommand;

void applySwitch(QStringView text, CommandLineRequest &request)
{
    const auto is = [&](const char *name) { return text == QLatin1StringView(name); };
    const auto isAnyCase = [&](const char *name) {
        return text.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
    };
    const auto startsWith = [&](const char *prefix) { return text.startsWith(QLatin1StringView(prefix)); };

    // The short switches must match exactly in case, while the long words match in any case. The
    // last five tests are prefixes, so `-execute` counts as `exec` and `-noactivate` as `noac`. An
    // unknown switch is ignored.
    if (is("pt")) {
        request.shellCommand = ShellCommand::PrintTo;
    } else if (is("p")) {
        request.shellCommand = ShellCommand::Print;
    } else if (isAnyCase("Unregister") || isAnyCase("Unregserver")) {
        request.shellCommand = ShellCommand::Unregister;
    } else if (is("dde")) {
        request.shellCommand = ShellCommand::Dde;
        request.userControl = false;
    } else if (isAnyCase("Embedding")) {
        request.runEmbedded = true;
        request.userControl = false;
    } else if (isAnyCase("Automation")) {
        request.runAutomated = true;
        request.userControl = false;
    } else if (startsWith("row=")) {
        request.row = leadingInteger(text.mid(4));
    } else if (startsWith("col=")) {
        request.column = leadingInteger(text.mid(4));
    } else if (startsWith("param=")) {
        request.parameter = text.mid(6).toString();
    } else if (startsWith("exec")) {
        request.exec = true;
        request.shellCommand = ShellCommand::Nothing;
    } else if (startsWith("noac")) {
        request.activate = false;
    }
}

void applyPlainParameter(const QString &text, CommandLineRequest &request)
{
    if (request.fileName.isEmpty()) {
        request.fileName = text;
        return;
    }
    // Once the file name is set, other plain parameters are dropped unless this is a print-to
    // command. Any parameters after the port are dropped too.
    if (request.shellCommand != ShellCommand::PrintTo)
        return;
    for (QString *target : {&request.printerName, &request.driverName, &request.portName})
        if (target->isEmpty()) {
            *target = text;
            return;
        }
}

} // namespace

CommandLineRequest CommandLineRequest::parse(const QStringList &arguments)
{
    CommandLineRequest request;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-'))
            applySwitch(QStringView(argument).mid(1), request);
        else
            applyPlainParameter(argument, request);
    }
    // This is checked after all arguments are read, so the order of switch and file does not
    // matter. A print switch also keeps its command.
    if (request.shellCommand == ShellCommand::New && !request.fileName.isEmpty())
        request.shellCommand = ShellCommand::Open;
    request.showSplash = !request.runEmbedded && !request.runAutomated;
    return request;
}

} // namespace tovan
