#include "ParseScript.h"

#include "platform/OutputSink.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>
#include <optional>

namespace tovan {

namespace {

// One read takes at most this many characters, the line end included (a 4096-byte buffer with its terminator).
// A read that fills it means the line is too long.
constexpr qsizetype kMaxRead = 4095;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Content keeps CR LF line ends whatever the file used.
void appendLine(QString &text, const QString &line)
{
    text += line;
    text += QLatin1StringView("\r\n");
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// A line that is not valid UTF-8 is read as Latin-1, as the editor shows it.
QString decodeLine(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Reads a script file line by line. CR LF and LF both end a line and count as one character, so the length
// limit is the same whichever line ends the file uses.
class LineReader
{
public:
    explicit LineReader(QIODevice &device) : m_device(device)
    {
        static const QByteArray byteOrderMark("\xEF\xBB\xBF");
        if (peek() == 0xEF && m_buffer.startsWith(byteOrderMark))
            m_pos = byteOrderMark.size();
    }

    // The next line without its line end; false at the end of the file. `tooLong` is set when the read
    // stopped at the length limit, in which case `line` holds what was read.
    bool next(QByteArray &line, bool &tooLong)
    {
        line.clear();
        qsizetype count = 0;
        bool ended = false;
        while (count < kMaxRead && !ended) {
            const int c = take();
            if (c < 0)
                break;
            ++count;
            if (c == '\r' && peek() == '\n') {
                take();
                ended = true;
            } else if (c == '\n') {
                ended = true;
            } else {
                line.append(char(c));
            }
        }
        tooLong = count == kMaxRead;
        return count > 0;
    }

private:
    int peek()
    {
        if (m_pos == m_buffer.size()) {
            m_buffer = m_device.read(64 * 1024);
            m_pos = 0;
        }
        return m_pos < m_buffer.size() ? uchar(m_buffer[m_pos]) : -1;
    }

    int take()
    {
        const int c = peek();
        if (c >= 0)
            ++m_pos;
        return c;
    }

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

// A cursor over the arguments of a tag line; all arguments are separated by blanks.
class Arguments
{
public:
    explicit Arguments(QStringView text) : m_text(text) {}

    // The next run of non-blank characters, quotes and '=' included.
    QStringView word()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos]))
            ++m_pos;
        return m_text.sliced(start, m_pos - start);
    }

    // Consumes `name` when it comes next as a word of its own or joined to an '=' (any case).
    bool keyword(QStringView name)
    {
        skipBlanks();
        const QStringView rest = m_text.sliced(m_pos);
        if (!rest.startsWith(name, Qt::CaseInsensitive))
            return false;
        if (rest.size() > name.size() && !isBlank(rest[name.size()]) && rest[name.size()] != u'=')
            return false;
        m_pos += name.size();
        return true;
    }

    // True, without consuming anything, when an '=' follows after optional blanks.
    bool equalsFollows()
    {
        skipBlanks();
        return m_pos < m_text.size() && m_text[m_pos] == u'=';
    }

    // "= value": nothing when no '=' follows or the value is empty, which leaves the destination unchanged.
    std::optional<QString> assignedValue()
    {
        if (!equalsFollows())
            return std::nullopt;
        ++m_pos;
        return value();
    }

    // A quoted string or a bare word after optional blanks; nothing when that is empty. A backslash before the
    // quote character or before another backslash escapes it and stays in the value; an unterminated string runs
    // to the end of the line.
    std::optional<QString> value()
    {
        skipBlanks();
        if (m_pos == m_text.size())
            return std::nullopt;
        const QChar quote = m_text[m_pos];
        if (quote != u'"' && quote != u'\'')
            return word().toString();
        const qsizetype start = ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != quote) {
            if (m_text[m_pos] == u'\\' && m_pos + 1 < m_text.size()
                && (m_text[m_pos + 1] == quote || m_text[m_pos + 1] == u'\\'))
                ++m_pos;
            ++m_pos;
        }
        const QStringView inside = m_text.sliced(start, m_pos - start);
        if (m_pos < m_text.size())
            ++m_pos; // the closing quote
        if (inside.isEmpty())
            return std::nullopt;
        return inside.toString();
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && isBlank(m_text[m_pos]))
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

bool isKnownLanguage(const QString &language)
{
    static const std::array<QLatin1StringView, 5> known = {
        QLatin1StringView("javascript"), QLatin1StringView("jscript"), QLatin1StringView("vbscript"),
        QLatin1StringView("python"), QLatin1StringView("perl")};
    for (const QLatin1StringView name : known)
        if (language.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The extension is what follows the last '.' of the last path element.
bool hasScriptExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') && QStringView(path).sliced(dot).compare(u".script", Qt::CaseInsensitive) == 0;
}

void report(const ScriptParseContext &context, const QString &path, int lineNumber, const QString &message)
{
    context.output.output("File " + quoted(path) + " Line " + QString::number(lineNumber) + ": " + message,
                          OutputKind::ParserLine);
}

} // namespace

// Runs the tag state machine over the lines of one file.
class CXParseScript::FileParser
{
public:
    FileParser(CXParseScript &result, ScriptTables &target, const ScriptParseContext &context,
               QStringList &includeChain)
        : m_result(result), m_target(target), m_context(context), m_includeChain(includeChain)
    {
    }

    bool run(QFile &file)
    {
        LineReader reader(file);
        QByteArray bytes;
        bool tooLong = false;
        while (!m_failed && reader.next(bytes, tooLong)) {
            ++m_lineNumber;
            if (tooLong)
                fail("Line too long.  Maximum length is 4095 characters.");
            processLine(decodeLine(bytes));
        }
        if (file.error() != QFileDevice::NoError)
            fail("Unable to read script file (" + file.errorString() + ").");
        // An unclosed block is reported even after another error, at the last line read.
        if (m_state != State::Outside) {
            reportAtLine(m_state == State::InScript ? "Missing '/script' tag." : "Missing '/data' tag.");
            m_failed = true;
        }
        return !m_failed;
    }

private:
    enum class State { Outside, InScript, InData };
    using TagHandler = void (FileParser::*)(Arguments &);
    struct Tag {
        QLatin1StringView name;
        TagHandler handler;
    };

    void processLine(const QString &line)
    {
        qsizetype pos = 0;
        while (pos < line.size() && isBlank(line[pos]))
            ++pos;
        if (QStringView(line).sliced(pos).startsWith(u"!!")) {
            pos += 2;
            while (pos < line.size() && isBlank(line[pos]))
                ++pos;
            const qsizetype nameStart = pos;
            while (pos < line.size() && line[pos] != u'=' && !isBlank(line[pos]))
                ++pos;
            const QStringView name = QStringView(line).sliced(nameStart, pos - nameStart);
            if (!name.isEmpty()) {
                Arguments arguments(QStringView(line).sliced(pos));
                if (const TagHandler handler = handlerFor(name))
                    (this->*handler)(arguments);
                return; // tags of other names are dropped
            }
        }
        if (m_state == State::InScript)
            appendLine(m_result.m_scriptText, line);
        else if (m_state == State::InData)
            appendLine(m_dataText, line);
    }

    static TagHandler handlerFor(QStringView name)
    {
        static const std::array<Tag, 7> tags = {{
            {QLatin1StringView("language"), &FileParser::onLanguage},
            {QLatin1StringView("script"), &FileParser::onScript},
            {QLatin1StringView("/script"), &FileParser::onEndScript},
            {QLatin1StringView("data"), &FileParser::onData},
            {QLatin1StringView("/data"), &FileParser::onEndData},
            {QLatin1StringView("param"), &FileParser::onParam},
            {QLatin1StringView("include"), &FileParser::onInclude},
        }};
        for (const Tag &tag : tags)
            if (name.compare(tag.name, Qt::CaseInsensitive) == 0)
                return tag.handler;
        return nullptr;
    }

    void onLanguage(Arguments &arguments) { setLanguage(arguments.assignedValue()); }

    void onScript(Arguments &arguments)
    {
        if (arguments.keyword(u"language") && arguments.equalsFollows())
            setLanguage(arguments.assignedValue());
        if (m_state != State::Outside)
            fail("Illegal 'script' tag.");
        else if (!m_result.m_scriptText.isEmpty())
            fail("Only one 'script' tag per script file is allowed.");
        else {
            m_state = State::InScript;
            m_result.m_scriptStartLineNumber = m_lineNumber + 1;
        }
    }

    void onEndScript(Arguments &)
    {
        if (m_state != State::InScript)
            fail("Missing 'script' tag.");
        else
            m_state = State::Outside;
    }

    void onData(Arguments &arguments)
    {
        if (m_state != State::Outside) {
            fail("Illegal 'data' tag.");
            return;
        }
        m_dataName = arguments.word().toString();
        m_dataText.clear();
        m_state = State::InData;
        if (m_dataName.isEmpty())
            fail("Data tag requires a name.");
    }

    void onEndData(Arguments &)
    {
        if (m_state != State::InData) {
            fail("Missing 'data' tag.");
            return;
        }
        m_target.data.insert(m_dataName, m_dataText);
        m_state = State::Outside;
    }

    void onParam(Arguments &arguments)
    {
        const QString name = arguments.word().toString();
        m_target.parameters.insert(name, arguments.assignedValue().value_or(QString()));
    }

    void onInclude(Arguments &arguments)
    {
        const QString name = arguments.value().value_or(QString());
        const QString relative = QString(name).replace(u'\\', u'/');
        if (!hasScriptExtension(relative)) {
            fail(quoted(name) + " is not a valid script file");
            return;
        }
        // Always below the Tools folder, whatever the name looks like.
        const QString fullPath = m_context.tools.locate(relative);
        const QFileInfo info(fullPath);
        if (!info.isFile()) {
            fail(quoted(fullPath) + " is not a valid script file");
            return;
        }
        if (m_includeChain.contains(info.canonicalFilePath())) {
            fail("Recursive include of " + quoted(fullPath) + '.');
            return;
        }
        auto included = std::make_unique<CXParseScript>();
        const bool parsed = included->parse(fullPath, m_target, m_context, m_includeChain);
        m_result.m_includedFiles.push_back(std::move(included));
        if (!parsed)
            m_failed = true; // the included file has reported its own error
    }

    // The value is kept as written before it is checked.
    void setLanguage(std::optional<QString> value)
    {
        if (value)
            m_result.m_language = std::move(*value);
        if (!isKnownLanguage(m_result.m_language))
            fail("Language " + quoted(m_result.m_language) + " not recognized");
    }

    // Only the first error of a file is reported; reading stops at the end of its line.
    void fail(const QString &message)
    {
        if (!m_failed)
            reportAtLine(message);
        m_failed = true;
    }

    void reportAtLine(const QString &message) { report(m_context, m_result.m_fileName, m_lineNumber, message); }

    CXParseScript &m_result;
    ScriptTables &m_target;
    const ScriptParseContext &m_context;
    QStringList &m_includeChain;
    State m_state = State::Outside;
    int m_lineNumber = 0;
    bool m_failed = false;
    QString m_dataName;
    QString m_dataText;
};

bool CXParseScript::parse(const QString &path, ScriptTables &target, const ScriptParseContext &context)
{
    QStringList includeChain;
    return parse(path, target, context, includeChain);
}

bool CXParseScript::parse(const QString &path, ScriptTables &target, const ScriptParseContext &context,
                          QStringList &includeChain)
{
    m_fileName = path;
    m_language.clear();
    m_scriptText.clear();
    m_scriptStartLineNumber = 0;
    m_includedFiles.clear();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(context, path, 0, "Unable to read script file (" + file.errorString() + ").");
        return false;
    }
    includeChain.append(QFileInfo(file).canonicalFilePath());
    const bool parsed = FileParser(*this, target, context, includeChain).run(file);
    includeChain.removeLast();
    return parsed;
}

} // namespace tovan
