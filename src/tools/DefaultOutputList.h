#pragma once

#include "tools/OutputMessage.h"

#include <span>
#include <vector>

namespace tovan {

class CSourceDoc;

// The output documents that receive untargeted output besides the panel, and those whose own output is repeated in
// the panel (their Mirror flag). An output document joins the list when its window opens; a closed one is forgotten.
// User-interface thread only, like every append to a document.
class DefaultOutputList
{
public:
    bool contains(const CSourceDoc &document) const;
    void setMember(CSourceDoc &document, bool member);
    bool mirrors(const CSourceDoc &document) const;
    void setMirror(const CSourceDoc &document, bool mirror);
    // The document is going away: out of the list, Mirror off.
    void forget(const CSourceDoc &document);

    // Appends the messages at the end of every member, each line kind with its line end.
    void append(std::span<const OutputMessage> messages) const;

private:
    std::vector<CSourceDoc *> m_members;
    std::vector<const CSourceDoc *> m_mirrored;
};

} // namespace tovan
