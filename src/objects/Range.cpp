/*
 * Keeps a script Range as four independent atomic ints and converts it to and from a TextRange,
 * map-file records and the script member table. setRange and range() touch the fields one at a
 * time, and no lock spans all four. compare treats ranges as ordered only when one ends strictly
 * before the other starts.
 */
#include "Range.h"

#include "app/MapFile.h"
#include "scripting/ScriptClass.h"

#include <tuple>

namespace tovan {

namespace {

bool before(TextPosition a, TextPosition b)
{
    // Compares line first, then character; for example, (2,9) is before (3,0).
    return std::tie(a.line, a.character) < std::tie(b.line, b.character);
}

} // namespace

CXRange::CXRange(const TextRange &range)
{
    setRange(range);
}

ScriptValue CXRange::make(const TextRange &range)
{
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXRange>(range)));
}

TextRange CXRange::range() const
{
    return {{m_startLine.load(), m_startCharacter.load()}, {m_endLine.load(), m_endCharacter.load()}};
}

void CXRange::setRange(const TextRange &range)
{
    m_startLine = range.start.line;
    m_startCharacter = range.start.character;
    m_endLine = range.end.line;
    m_endCharacter = range.end.character;
}

int CXRange::compare(const CXRange &other) const
{
    const TextRange mine = range();
    const TextRange theirs = other.range();
    // Touching or overlapping ranges compare 0. For example, 1:0–1:5 against 1:5–2:0 gives 0,
    // while 1:0–1:4 against 1:5–2:0 gives -1.
    if (before(mine.end, theirs.start))
        return -1;
    if (before(theirs.end, mine.start))
        return 1;
    return 0;
}

const ScriptClass &CXRange::scriptClass()
{
    using namespace param;
    using R = CXRange;
    // One helper serves all four fields: it loads and stores the atomic member through a
    // pointer-to-member, and its setter requires an int.
    const auto field = [](const char *name, std::atomic<int> R::*member) {
        const QString text = QString::fromLatin1(name);
        return readWrite<R>(text, QStringLiteral("Range.") + text, [member](R &self) { return (self.*member).load(); },
                            [member](R &self, int value) { (self.*member) = value; }, RequiredInt{});
    };
    static const ScriptClass rangeClass({
        field("startLineIndex", &R::m_startLine),
        field("startCharIndex", &R::m_startCharacter),
        field("endLineIndex", &R::m_endLine),
        field("endCharIndex", &R::m_endCharacter),
        method<R>(QStringLiteral("compare"), QStringLiteral("Range.compare()"),
                  [](R &self, const std::shared_ptr<R> &other) { return self.compare(*other); },
                  RequiredObject<R>{QStringLiteral("Range")}),
        method<R>(QStringLiteral("empty"), QStringLiteral("Range.empty()"), &R::isEmpty),
    });
    return rangeClass;
}

void CXRange::writeFields(const CXRange &range, ValueRecordWriter &writer)
{
    const TextRange r = range.range();
    // readFields reads the values in this same order; changing one without the other misreads
    // stored maps.
    writer.writeInt32(r.start.line);
    writer.writeInt32(r.start.character);
    writer.writeInt32(r.end.line);
    writer.writeInt32(r.end.character);
}

void CXRange::readFields(CXRange &range, ValueRecordReader &reader)
{
    TextRange r;
    r.start.line = reader.readInt32();
    r.start.character = reader.readInt32();
    r.end.line = reader.readInt32();
    r.end.character = reader.readInt32();
    // The four values are set on the existing object; nothing checks or orders them.
    range.setRange(r);
}

} // namespace tovan
