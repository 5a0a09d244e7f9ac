// Reads arbitrary bytes as VBScript code and runs what parses, with a step budget so endless loops end.
#include "vbscript/Interpreter.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    tovan::vbs::Interpreter interpreter;
    interpreter.setStepBudget(20000);
    interpreter.addCode(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)),
                        QStringLiteral("fuzz.script"), 1);
    return 0;
}
