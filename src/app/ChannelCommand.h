#pragma once

#include "app/CommandLineRequest.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovan {

// The text commands a running IDE takes over its channel: `[open("file")]`, `[open("file","row","column")]` and
// `[exec("script","function","parameter","activate")]`, UTF-8, each field in double quotes with `"` and `\`
// escaped by a `\`. On the wire a command ends with a zero byte (see ChannelServer).

// The command that hands this request over: an exec command when `exec` is set, else an open command (with row
// and column when the row is 0 or more). Names are sent as they stand; see `withAbsoluteNames`.
QByteArray channelCommandText(const CommandLineRequest &request);

// The request with its file names made absolute against `folder`, the sender's working folder: the file to open
// always, a script only when it exists there (else the receiver looks for it in its Tools folder).
CommandLineRequest withAbsoluteNames(CommandLineRequest request, const QString &folder);

struct ParsedChannelCommand
{
    std::optional<CommandLineRequest> request;
    QString error; // why the text is not a command, when `request` is empty
};

// Reads one command text (without its terminating zero). The command word must be lower case, every field
// closed, nothing may follow the closing `)]`; an exec command may leave off its trailing fields.
ParsedChannelCommand parseChannelCommand(QByteArrayView text);

// Whether a request is one a second start hands over: a file to open, or a script to run; never a project file
// (`.pxv`, any case), which always starts an IDE of its own.
bool isHandedOver(const CommandLineRequest &request);

} // namespace tovan
