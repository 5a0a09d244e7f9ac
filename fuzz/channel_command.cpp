// Reads arbitrary bytes as a command-channel text. Reading must never crash or hang; a text that is read as a
// command must be written again so that it reads back as the same request.
#include "app/ChannelCommand.h"

#include <cstdint>
#include <cstdlib>

using namespace tovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ParsedChannelCommand parsed =
        parseChannelCommand(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!parsed.request)
        return parsed.error.isEmpty() ? (std::abort(), 0) : 0;
    const CommandLineRequest &request = *parsed.request;
    const ParsedChannelCommand again = parseChannelCommand(channelCommandText(request));
    if (!again.request || again.request->fileName != request.fileName || again.request->exec != request.exec
        || again.request->parameter != request.parameter || again.request->functionName != request.functionName
        || again.request->activate != request.activate || again.request->row != request.row)
        std::abort();
    return 0;
}
