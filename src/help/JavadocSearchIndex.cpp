/*
 * Parses the search-index scripts written by the JDK's documentation tool without a general JSON
 * parser. readJavadocSearchIndex finds the first '[' and hands each '{' to an ObjectReader, which
 * reads one flat object of string keys and string values into a JavadocSearchEntry. The reader
 * holds only a view and a position, and after each attempt the outer loop resumes from that
 * position, whether the read succeeded or stopped at bad bytes. A failed object is dropped and the
 * index is marked damaged, so a truncated or corrupt script still yields every whole object before
 * and after the damage.
 */
#include "JavadocSearchIndex.h"

namespace tovan {

namespace {

// Reads one object starting at a given offset. position() tells the caller how far the read got,
// even after a failure.
class ObjectReader
{
public:
    ObjectReader(QByteArrayView text, qsizetype at) : m_text(text), m_at(at) {}

    qsizetype position() const { return m_at; }

    // Reads `{"k":"v",…}` from the opening brace; false at the first byte that does not fit.
    bool read(JavadocSearchEntry &entry)
    {
        if (!take('{'))
            return false;
        // An empty object gives an entry with every field empty.
        if (take('}'))
            return true;
        do {
            QString key;
            QString value;
            if (!readString(key) || !take(':') || !readString(value))
                return false;
            // Unknown keys are read and ignored, and a repeated key keeps its last value.
            assign(entry, key, std::move(value));
        } while (take(','));
        return take('}');
    }

private:
    static void assign(JavadocSearchEntry &entry, const QString &key, QString value)
    {
        if (key == u"m")
            entry.module = std::move(value);
        else if (key == u"p")
            entry.package = std::move(value);
        else if (key == u"c")
            entry.type = std::move(value);
        else if (key == u"l")
            entry.label = std::move(value);
        else if (key == u"u")
            entry.url = std::move(value);
    }

    bool take(char expected)
    {
        // Skips spaces and line ends, but not tabs, before each structural character. A failed
        // take leaves the position after the skipped blanks.
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == expected) {
            ++m_at;
            return true;
        }
        return false;
    }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool readString(QString &text)
    {
        if (!take('"'))
            return false;
        // Collects raw bytes and decodes them as UTF-8 once, at the closing quote, so multibyte
        // characters in the script pass through unchanged.
        QByteArray bytes;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') {
                text = QString::fromUtf8(bytes);
                return true;
            }
            if (c != '\\') {
                bytes += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char escaped = m_text[m_at++];
            switch (escaped) {
            case 'n': bytes += '\n'; break;
            case 't': bytes += '\t'; break;
            case 'u': {
                if (m_at + 4 > m_text.size())
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexValue(m_text[m_at++]);
                    if (digit < 0)
                        return false;
                    code = code * 16 + digit;
                }
                bytes += QString(QChar(char16_t(code))).toUtf8();
                break;
            }
            default: bytes += escaped;
            }
        }
        // Reaching the end of the text without a closing quote fails the string.
        return false;
    }

    QByteArrayView m_text;
    qsizetype m_at;
};

} // namespace

JavadocSearchIndex readJavadocSearchIndex(QByteArrayView script)
{
    JavadocSearchIndex index;
    // Anything before the first '[' is skipped. A script with no '[' but some non-blank text is
    // damaged, while a blank one is an empty, whole index.
    const qsizetype open = script.indexOf('[');
    if (open < 0) {
        index.damaged = !script.trimmed().isEmpty();
        return index;
    }
    qsizetype at = open + 1;
    while (at < script.size()) {
        const char c = script[at];
        if (c == ']')
            return index;
        // Commas and blanks between objects are skipped loosely, so extra or missing commas are
        // not counted as damage.
        if (c == ',' || c == ' ' || c == '\n' || c == '\r') {
            ++at;
            continue;
        }
        ObjectReader reader(script, at);
        JavadocSearchEntry entry;
        if (c == '{' && reader.read(entry)) {
            index.entries.push_back(std::move(entry));
            at = reader.position();
            continue;
        }
        // Damage: go on from the next object that begins after it.
        index.damaged = true;
        // Resumes at the next '{' at or after where the reader stopped, and always at least one
        // byte further on, so an object that failed without advancing cannot loop forever. With no
        // later '{', the whole entries found so far are returned.
        const qsizetype next = script.indexOf('{', std::max(reader.position(), at + 1));
        if (next < 0)
            return index;
        at = next;
    }
    index.damaged = true; // no closing bracket
    return index;
}

} // namespace tovan
