#pragma once

#include "platform/ScriptValue.h"

#include <QString>
#include <memory>
#include <mutex>

namespace tovan {

class CXList;
class ScriptClass;
class ValueRecordReader;
class ValueRecordWriter;

// A piece of text with its position: keyword lists, tags and the nodes of a Java structure tree. Child tokens go
// to a List made on first use and kept in `childList`. Scripts on several threads may share a token, so every
// member locks.
class CXToken final : public ScriptObject
{
public:
    CXToken() = default;
    CXToken(QString string, int lineIndex, int charIndex, QString tokenType, QString lineSource = {});

    QString typeName() const override { return QStringLiteral("Token"); }
    static const ScriptClass &scriptClass();

    int lineIndex() const;
    void setLineIndex(int index);
    int charIndex() const;
    void setCharIndex(int index);
    QString string() const;
    void setString(const QString &text);
    QString tokenType() const;
    void setTokenType(const QString &type);
    QString lineSource() const;
    ScriptValue attributes() const;
    void setAttributes(const ScriptValue &value);
    ScriptValue childList() const;
    void setChildList(const ScriptValue &value);

    // Appends a child to the token's own child list, making the list on first use.
    void addChild(std::shared_ptr<CXToken> child);

    // The stored form inside map files: string, line index, character index.
    static void writeFields(const CXToken &token, ValueRecordWriter &writer);
    static void readFields(CXToken &token, ValueRecordReader &reader);

private:
    template <typename T>
    T read(const T &field) const
    {
        std::lock_guard lock(m_mutex);
        return field;
    }
    template <typename T>
    void write(T &field, const T &value)
    {
        std::lock_guard lock(m_mutex);
        field = value;
    }

    mutable std::mutex m_mutex;
    QString m_lineSource;
    std::shared_ptr<CXList> m_children;
    ScriptValue m_attributes;
    ScriptValue m_childList;
    int m_lineIndex = 0;
    int m_charIndex = 0;
    QString m_string;
    QString m_tokenType;
};

} // namespace tovan
