// Every script shipped in the installation tree calls only members that exist on the objects it calls them on. The
// check reads each script (with its includes) as text: it follows the objects that Host members and their results
// hand out (`var editor = getActiveEditor(); editor.save()`, `getOutput().writeLine()`), treats a bare call as a
// Host member unless the script defines the name, and leaves values it cannot type (strings, object literals)
// alone.
#include "objects/Application.h"
#include "objects/Editor.h"
#include "objects/File.h"
#include "objects/Host.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "objects/Output.h"
#include "objects/Process.h"
#include "objects/Tool.h"
#include "scripting/MapFileClass.h"
#include "scripting/ParseScript.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEngine.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace tovan;
using namespace tovan::test;

namespace {

// The classes a script reaches by type name.
const ScriptClass *classNamed(const QString &type)
{
    // Maps the type names that namedItems and the results table hand out to the member tables that
    // faultsIn looks members up in.
    static const QHash<QString, const ScriptClass *> classes = {
        {QStringLiteral("Host"), &CXHost::scriptClass()},
        {QStringLiteral("Application"), &CXApplication::scriptClass()},
        {QStringLiteral("Editor"), &CXEditor::scriptClass()},
        {QStringLiteral("File"), &CXFile::scriptClass()},
        {QStringLiteral("IndexFile"), &CXIndexFile::scriptClass()},
        {QStringLiteral("List"), &CXList::scriptClass()},
        {QStringLiteral("MapFile"), &mapFileScriptClass()},
        {QStringLiteral("Output"), &CXOutput::scriptClass()},
        {QStringLiteral("Process"), &CXProcess::scriptClass()},
        {QStringLiteral("Tool"), &CXTool::scriptClass()},
    };
    // A name missing from the table yields nullptr, which check in faultsIn takes as a type it
    // cannot judge.
    return classes.value(type);
}

// What a member hands out, by the type of the object it is called on.
QString resultType(const QString &type, const QString &member)
{
    // Keyed "Type.member"; only members listed here give their result a type, so anything chained
    // after an unlisted member goes unchecked.
    static const QHash<QString, QString> results = {
        {QStringLiteral("Host.getActiveEditor"), QStringLiteral("Editor")},
        {QStringLiteral("Host.getEditor"), QStringLiteral("Editor")},
        {QStringLiteral("Host.openEditor"), QStringLiteral("Editor")},
        {QStringLiteral("Host.newEditor"), QStringLiteral("Editor")},
        {QStringLiteral("Host.getData"), QStringLiteral("Editor")},
        {QStringLiteral("Host.newFile"), QStringLiteral("File")},
        {QStringLiteral("Host.getIndexFile"), QStringLiteral("IndexFile")},
        {QStringLiteral("Host.newList"), QStringLiteral("List")},
        {QStringLiteral("Host.getMapFile"), QStringLiteral("MapFile")},
        {QStringLiteral("Host.getOutput"), QStringLiteral("Output")},
        {QStringLiteral("Host.newProcess"), QStringLiteral("Process")},
        {QStringLiteral("Host.newTool"), QStringLiteral("Tool")},
        {QStringLiteral("Output.getEditor"), QStringLiteral("Editor")},
    };
    // For example type Output and member getEditor build the key "Output.getEditor" and give
    // Editor; an unknown key gives an empty string, which callers take as untyped.
    return results.value(type + u'.' + member);
}

// Words that can stand before "(" without being a call, so isHostCall never takes `if (` or `while
// (` for a Host member.
const QSet<QString> keywords = {"if", "for", "while", "switch", "catch", "function", "return", "typeof", "new",
                                "delete", "in", "instanceof", "do", "else", "var", "let", "const", "throw", "void"};
// Standard JavaScript globals: a bare call of one of these is never checked against the Host.
const QSet<QString> builtIns = {"String", "Number", "Boolean", "Array", "Object", "RegExp", "Date", "Math", "JSON",
                                "Error", "parseInt", "parseFloat", "isNaN", "isFinite", "encodeURIComponent",
                                "decodeURIComponent"};
// Named items every engine has besides the Host's members.
const QHash<QString, QString> namedItems = {{"Host", "Host"}, {"Application", "Application"}};

struct Token
{
    QString text; // a string literal is "''", a regular expression "//"
    // The line the token starts on; a string or comment spanning lines advances the count only for
    // later tokens.
    int line = 0;
};

bool isIdentifier(const QString &text)
{
    // Numbers start with a digit and the literal markers with a quote or slash, so neither counts
    // as a name.
    return !text.isEmpty() && (text[0].isLetter() || text[0] == u'_' || text[0] == u'$');
}

// A '/' starts a regular expression where a value is expected: after an operator, an opening bracket, or nothing.
bool valueExpected(const std::vector<Token> &tokens)
{
    // At the very start of a script a '/' can only open a regular expression.
    if (tokens.empty())
        return true;
    const QString &last = tokens.back().text;
    // These two are words, yet a value follows them, as in `return /x/.test(s)`.
    if (last == QLatin1String("return") || last == QLatin1String("typeof"))
        return true;
    // After a name, a literal, a closing bracket or a number the '/' divides: in `a / b` the last
    // token is "a", while in `x = /ab/` it is "=".
    return !isIdentifier(last) && last != QLatin1String("''") && last != QLatin1String("//") && last != QLatin1String(")")
        && last != QLatin1String("]") && !last[0].isDigit();
}

// Splits source into names, numbers, the two literal markers and single-character punctuation, so
// `==` arrives as two "=" tokens; comments produce nothing, and counting starts at firstLine so
// tokens carry the file's own line numbers.
std::vector<Token> tokenize(const QString &source, int firstLine)
{
    std::vector<Token> tokens;
    int line = firstLine;
    const qsizetype size = source.size();
    // Takes the index of an opening quote or slash and returns the index just past its closing
    // partner, skipping the character after each backslash.
    const auto skipQuoted = [&](qsizetype i, QChar close) {
        bool inClass = false; // a regular expression's [...] may hold the closing character
        for (++i; i < size; ++i) {
            const QChar c = source[i];
            if (c == u'\\')
                ++i;
            else if (c == u'\n')
                ++line;
            else if (close == u'/' && c == u'[')
                inClass = true;
            else if (close == u'/' && c == u']')
                inClass = false;
            else if (c == close && !inClass)
                return i + 1;
        }
        // An unclosed literal swallows the rest of the source.
        return size;
    };
    for (qsizetype i = 0; i < size;) {
        const QChar c = source[i];
        const QStringView rest = QStringView(source).mid(i);
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (rest.startsWith(u"//")) {
            // The newline itself is left for the branch above so it is still counted.
            i = source.indexOf(u'\n', i);
            if (i < 0)
                i = size;
        } else if (rest.startsWith(u"/*")) {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            // Newlines inside the comment are counted here because the comment is skipped in one
            // step; an unclosed comment runs to the end.
            line += int(QStringView(source).mid(i, (end < 0 ? size : end) - i).count(u'\n'));
            i = end < 0 ? size : end + 2;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            // A whole string becomes one marker token, so text such as "getNothing()" inside it is
            // never read as a call.
            tokens.push_back({QStringLiteral("''"), line});
            i = skipQuoted(i, c);
        } else if (c == u'/' && valueExpected(tokens)) {
            // A regular expression likewise becomes one marker, and the flags after it, such as g,
            // are skipped.
            tokens.push_back({QStringLiteral("//"), line});
            i = skipQuoted(i, u'/');
            while (i < size && source[i].isLetter())
                ++i;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            qsizetype end = i;
            while (end < size && (source[end].isLetterOrNumber() || source[end] == u'_' || source[end] == u'$'))
                ++end;
            tokens.push_back({source.mid(i, end - i), line});
            i = end;
        } else {
            // Any other character stands alone, which is why operators like `==` and `!=` are
            // matched as two tokens later.
            tokens.push_back({QString(c), line});
            ++i;
        }
    }
    return tokens;
}

// The members one script (its includes first) uses that its objects do not have, as "file:line: Type.member".
class MemberCheck
{
public:
    // Recurses into includes before adding this file, so m_files holds each include ahead of the
    // script that includes it.
    void add(const CXParseScript &parsed)
    {
        for (const auto &include : parsed.includedFiles())
            add(*include);
        m_files.push_back({parsed.fileName(), tokenize(parsed.scriptText(), parsed.scriptStartLineNumber())});
    }

    // Three passes over all files: definitions first, because typing a variable asks isHostCall,
    // which reads m_defined; then variables; then the faults, which need both tables complete.
    QStringList faults()
    {
        for (const auto &[file, tokens] : m_files)
            collectDefinitions(tokens);
        for (const auto &[file, tokens] : m_files)
            collectTypedVariables(tokens);
        QStringList found;
        for (const auto &[file, tokens] : m_files)
            found << faultsIn(file, tokens);
        return found;
    }

private:
    using Tokens = std::vector<Token>;

    // An index outside the stream gives a shared empty string, so lookahead and lookbehind at
    // either end need no bounds checks and match nothing.
    static const QString &at(const Tokens &tokens, qsizetype i)
    {
        static const QString none;
        return i >= 0 && i < qsizetype(tokens.size()) ? tokens[std::size_t(i)].text : none;
    }

    // Functions, their parameters and variables: a bare call of such a name is the script's own.
    void collectDefinitions(const Tokens &tokens)
    {
        // Stops one short of the end because a definition needs a name after its keyword.
        for (qsizetype i = 0; i + 1 < qsizetype(tokens.size()); ++i) {
            const QString &word = at(tokens, i);
            // Only the first name after var, let or const is taken.
            if (word == QLatin1String("var") || word == QLatin1String("let") || word == QLatin1String("const"))
                m_defined << at(tokens, i + 1);
            if (word != QLatin1String("function"))
                continue;
            // For `function f(a, b)` this takes f, then every name up to the first ")": a and b;
            // for an anonymous function j stays on "(", which the loop below steps past.
            qsizetype j = i + 1;
            if (isIdentifier(at(tokens, j)))
                m_defined << at(tokens, j++);
            for (++j; j < qsizetype(tokens.size()) && at(tokens, j) != QLatin1String(")"); ++j)
                if (isIdentifier(at(tokens, j)))
                    m_defined << at(tokens, j);
        }
    }

    // `name = <typed expression>`: the variable holds that type from then on.
    void collectTypedVariables(const Tokens &tokens)
    {
        for (qsizetype i = 1; i + 2 < qsizetype(tokens.size()); ++i) {
            // Wants a single "=" after a plain name: `==` is ruled out by the next token, `!=` and
            // `+=` by a non-name before, and `obj.x =` by the dot two back.
            if (at(tokens, i) != QLatin1String("=") || at(tokens, i + 1) == QLatin1String("=") || !isIdentifier(at(tokens, i - 1))
                || at(tokens, i - 2) == QLatin1String("."))
                continue;
            // The expression's end: the call (chain) that starts it.
            qsizetype end = i + 1;
            // Follows a chain of calls: for `e = getOutput().getEditor();` end jumps to
            // getOutput's ")", steps over the dot to getEditor, then stops at its ")".
            while (isIdentifier(at(tokens, end)) && at(tokens, end + 1) == QLatin1String("(")) {
                end = matchingClose(tokens, end + 1);
                if (at(tokens, end + 1) != QLatin1String(".") )
                    break;
                end += 2;
            }
            // Types what ends at end; for the example above Output.getEditor gives Editor, while
            // an object literal types as empty and is not stored.
            const QString type = typeBefore(tokens, end + 1);
            // insert replaces an earlier entry, so the last typed assignment to a name, in any
            // file, is the type used for every use of it; an assignment that cannot be typed
            // leaves the entry as it was.
            if (!type.isEmpty())
                m_variables.insert(at(tokens, i - 1), type);
        }
    }

    // Starts on the "(" itself so depth is one after it; unbalanced input returns the stream size,
    // which at() reads as empty.
    static qsizetype matchingClose(const Tokens &tokens, qsizetype open)
    {
        int depth = 0;
        for (qsizetype i = open; i < qsizetype(tokens.size()); ++i) {
            if (at(tokens, i) == QLatin1String("("))
                ++depth;
            else if (at(tokens, i) == QLatin1String(")") && --depth == 0)
                return i;
        }
        return qsizetype(tokens.size());
    }

    // The mirror of matchingClose, returning -1 when no opening bracket matches, which makes the
    // callee index negative and so its text empty.
    static qsizetype matchingOpen(const Tokens &tokens, qsizetype close)
    {
        int depth = 0;
        for (qsizetype i = close; i >= 0; --i) {
            if (at(tokens, i) == QLatin1String(")"))
                ++depth;
            else if (at(tokens, i) == QLatin1String("(") && --depth == 0)
                return i;
        }
        return -1;
    }

    // True for `name(` that is not a member call, a declaration, a constructor, a keyword, a
    // standard global or one of the script's own names; `getActivEditor();` qualifies, `helper();`
    // does not once helper is defined.
    bool isHostCall(const Tokens &tokens, qsizetype name) const
    {
        const QString &word = at(tokens, name);
        return isIdentifier(word) && at(tokens, name + 1) == QLatin1String("(") && at(tokens, name - 1) != QLatin1String(".")
            && at(tokens, name - 1) != QLatin1String("function") && at(tokens, name - 1) != QLatin1String("new")
            && !keywords.contains(word) && !builtIns.contains(word) && !m_defined.contains(word);
    }

    // The type of the expression that ends just before token `end` (a name, or a call of a typed member).
    QString typeBefore(const Tokens &tokens, qsizetype end) const
    {
        const qsizetype last = end - 1;
        const QString &word = at(tokens, last);
        // A bare name: Host or Application by itself, otherwise the type recorded for that
        // variable, or empty.
        if (isIdentifier(word) && at(tokens, last - 1) != QLatin1String("."))
            return namedItems.contains(word) ? namedItems.value(word) : m_variables.value(word);
        // Literals, "]" and other endings have no type.
        if (word != QLatin1String(")"))
            return {};
        // The token before the matching "(" is the called name.
        const qsizetype callee = matchingOpen(tokens, last) - 1;
        if (isHostCall(tokens, callee))
            return resultType(QStringLiteral("Host"), at(tokens, callee));
        // A member call: type the receiver recursively and look up what that member returns; in
        // `"text".replace(...)` the receiver ends in a string marker, so the result is empty and
        // nothing after it is checked.
        if (at(tokens, callee - 1) == QLatin1String(".")) {
            const QString receiver = typeBefore(tokens, callee - 1);
            return receiver.isEmpty() ? QString() : resultType(receiver, at(tokens, callee));
        }
        return {};
    }

    QStringList faultsIn(const QString &file, const Tokens &tokens) const
    {
        QStringList found;
        // Reports only when the type has a member table and that table lacks the name, as
        // "file:line: Type.member" with the member token's line.
        const auto check = [&](const QString &type, qsizetype member) {
            const ScriptClass *scriptClass = classNamed(type);
            if (scriptClass && !scriptClass->find(at(tokens, member)))
                found << QStringLiteral("%1:%2: %3.%4").arg(file).arg(tokens[std::size_t(member)].line).arg(type,
                                                                                                       at(tokens, member));
        };
        // Each bare Host call and each `.name` whose left side can be typed is checked;
        // `Host.getOutput().writeLine` gives Host.getOutput and Output.writeLine.
        for (qsizetype i = 0; i < qsizetype(tokens.size()); ++i) {
            if (isHostCall(tokens, i))
                check(QStringLiteral("Host"), i);
            else if (at(tokens, i) == QLatin1String(".") && isIdentifier(at(tokens, i + 1)))
                if (const QString type = typeBefore(tokens, i); !type.isEmpty())
                    check(type, i + 1);
        }
        return found;
    }

    // File name and tokens in the order add received them.
    std::vector<std::pair<QString, Tokens>> m_files;
    // One set for every file and function, so a name defined anywhere counts as the script's own
    // everywhere.
    QSet<QString> m_defined;
    // Variable name to type name, shared across files like m_defined.
    QHash<QString, QString> m_variables;
};

QStringList memberFaults(const QString &path, const QString &toolsPath)
{
    RecordingOutput output;
    ScriptTables tables;
    CXParseScript parsed;
    // A parse failure fails the test with what the parser wrote, and the check still goes on with
    // whatever was parsed.
    EXPECT_TRUE(parsed.parse(path, tables, ScriptParseContext{toolsPath, output})) << output.joined().toStdString();
    // The check reads JavaScript; scripts in the other languages reach the same members through their own syntax.
    if (scriptLanguageOf(parsed.language()) != ScriptLanguage::JavaScript)
        return {};
    // A fresh check per script, so names and types never carry from one script to the next.
    MemberCheck check;
    check.add(parsed);
    return check.faults();
}

// The check itself: it finds what is wrong and leaves alone what it cannot type.
TEST(ShippedScripts, TheCheckFindsMembersThatDoNotExist)
{
    ScratchDir tools;
    const QString path = tools.write("Sample.script", R"(!!script
// getNothing() in a comment is no call
function DoCommand(command) {
    var editor = getActiveEditor();
    if (editor.isModified())
        editor.sav();
    var tool = newTool();
    tool.runn("x");
    getOutput().getEditor().frobnicate(1);
    getActivEditor();
    var plain = { path: "a/b" };
    plain.whatever();
    "text".replace(/\//g, "-").foo();
    command.anything();
    helper();
    return Host.getOutput().writeLine("ok");
}
function helper() {}
!!/script
)");
    // Left alone: the comment's call, plain.whatever on an object literal, foo after a string,
    // command.anything on an untyped parameter and helper, defined after its call.
    EXPECT_EQ(memberFaults(path, tools.path()),
              QStringList({path + ":6: Editor.sav", path + ":8: Tool.runn", path + ":9: Editor.frobnicate",
                           path + ":10: Host.getActivEditor"}));
}

TEST(ShippedScripts, EveryMemberAShippedScriptCallsExists)
{
    // The installation tree is found below the source folder named by the environment.
    const QString toolsPath = qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist/Tools");
    QDirIterator scripts(toolsPath, {QStringLiteral("*.script")}, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    QStringList faults;
    while (scripts.hasNext()) {
        faults << memberFaults(scripts.next(), toolsPath);
        ++checked;
    }
    // Guards against a wrong path, where finding no scripts would otherwise pass.
    EXPECT_GT(checked, 0) << "no scripts below " << toolsPath.toStdString();
    // Comparing with an empty list prints every fault found at once.
    EXPECT_EQ(faults, QStringList());
}

} // namespace
