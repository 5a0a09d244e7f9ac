// Reads arbitrary bytes as page-script code: the first byte chooses page code or an event handler (a this-node of
// an element on the stack, as the checker parses attribute code), the rest is the code.
#include "html/ClassicScriptReader.h"
#include "html/PageModel.h"
#include "html/ReportWriter.h"
#include "DiscardOutput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tovan::html;
    if (size == 0)
        return 0;
    DiscardOutput output;
    ReportWriter report(output, 4);
    PageModel page(QStringLiteral("/fuzz/page.html"), report);
    if (data[0] & 1) {
        PageNode *thisNode = page.arena().make(NodeKind::This, {}, QStringLiteral("this"));
        thisNode->owner = &page.document();
        page.elementStack().push_back(thisNode);
        page.setCurrentEvent(QStringLiteral("onClick"));
    }
    const QByteArray code(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    ClassicScriptReader::read(page, code, 1, report, page.pagePath());
    page.listing();
    return 0;
}
