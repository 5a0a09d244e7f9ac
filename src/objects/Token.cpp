/*
 * Implements the script Token object. Every field is read or written through the read and write
 * templates, which take the token's mutex, so scripts on different threads see whole values.
 * scriptClass exposes these accessors to scripts once per process. addChild creates the child List
 * lazily, and writeFields and readFields store only the string and the two indexes in map files.
 */
#include "objects/Token.h"

#include "app/MapFile.h"
#include "objects/List.h"
#include "scripting/ScriptClass.h"

namespace tovan {

CXToken::CXToken(QString string, int lineIndex, int charIndex, QString tokenType, QString lineSource)
    : m_lineSource(std::move(lineSource)), m_lineIndex(lineIndex), m_charIndex(charIndex),
      m_string(std::move(string)), m_tokenType(std::move(tokenType))
{
}

const ScriptClass &CXToken::scriptClass()
{
    using namespace param;
    // A function-local static, so the property table is built on first use and then shared by
    // every token.
    static const ScriptClass tokenClass({
        readWrite<CXToken>(QStringLiteral("lineIndex"), QStringLiteral("Token.lineIndex"), &CXToken::lineIndex,
                           &CXToken::setLineIndex, RequiredInt{}),
        readWrite<CXToken>(QStringLiteral("charIndex"), QStringLiteral("Token.charIndex"), &CXToken::charIndex,
                           &CXToken::setCharIndex, RequiredInt{}),
        readWrite<CXToken>(QStringLiteral("string"), QStringLiteral("Token.string"), &CXToken::string,
                           &CXToken::setString, RequiredString{}),
        readOnly<CXToken>(QStringLiteral("value"), &CXToken::string),
        readWrite<CXToken>(QStringLiteral("tokenType"), QStringLiteral("Token.tokenType"), &CXToken::tokenType,
                           &CXToken::setTokenType, RequiredString{}),
        readOnly<CXToken>(QStringLiteral("lineSource"), &CXToken::lineSource),
        readWrite<CXToken>(QStringLiteral("attributes"), QStringLiteral("Token.attributes"), &CXToken::attributes,
                           &CXToken::setAttributes, Value{}),
        readWrite<CXToken>(QStringLiteral("childList"), QStringLiteral("Token.childList"), &CXToken::childList,
                           &CXToken::setChildList, Value{}),
    });
    return tokenClass;
}

int CXToken::lineIndex() const { return read(m_lineIndex); }
void CXToken::setLineIndex(int index) { write(m_lineIndex, index); }
int CXToken::charIndex() const { return read(m_charIndex); }
void CXToken::setCharIndex(int index) { write(m_charIndex, index); }
QString CXToken::string() const { return read(m_string); }
void CXToken::setString(const QString &text) { write(m_string, text); }
QString CXToken::tokenType() const { return read(m_tokenType); }
void CXToken::setTokenType(const QString &type) { write(m_tokenType, type); }
QString CXToken::lineSource() const { return read(m_lineSource); }
ScriptValue CXToken::attributes() const { return read(m_attributes); }
void CXToken::setAttributes(const ScriptValue &value) { write(m_attributes, value); }
ScriptValue CXToken::childList() const { return read(m_childList); }
void CXToken::setChildList(const ScriptValue &value) { write(m_childList, value); }

void CXToken::addChild(std::shared_ptr<CXToken> child)
{
    std::shared_ptr<CXList> children;
    {
        std::lock_guard lock(m_mutex);
        // The list is created and published as childList under the lock, so two threads adding a
        // first child at once share one list.
        if (!m_children) {
            m_children = std::make_shared<CXList>();
            m_childList = ScriptValue(ScriptObjectPtr(m_children));
        }
        children = m_children;
    }
    // The append happens after the token's lock is released, so the list's own work never runs
    // while the token mutex is held.
    children->addTail(ScriptValue(ScriptObjectPtr(std::move(child))));
}

void CXToken::writeFields(const CXToken &token, ValueRecordWriter &writer)
{
    // The field order here must match readFields: text, line index, then character index. Type,
    // attributes and children are not stored.
    writer.writeText(token.string());
    writer.writeInt32(token.lineIndex());
    writer.writeInt32(token.charIndex());
}

void CXToken::readFields(CXToken &token, ValueRecordReader &reader)
{
    token.setString(reader.readText());
    token.setLineIndex(reader.readInt32());
    token.setCharIndex(reader.readInt32());
}

} // namespace tovan
