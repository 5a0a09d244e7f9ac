#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tovan {

class KeywordTable;
class SyntaxKeywords;
class SyntaxStyleTable;
struct SyntaxStyle;

// What a line's scan carries into the next line: an open comment or string, the section (script language) the
// line ends in, and whatever else a language needs. Its bits are the scanner's own; 0 is the state a document
// starts in.
using ScanState = quint16;

// One stretch of a line drawn in one style. `kind` is the category of the rule that made it.
struct ColorRun
{
    enum Kind : quint32 {
        Plain = 0,
        Keyword = 1,
        String = 0x8000,
        Comment = 0x20000,
        LineComment = 0x400000,
    };
    int start = 0;
    int length = 0;
    quint32 kind = Plain;
    const SyntaxStyle *style = nullptr;
};

// The editor classes that colour differently.
enum class SyntaxLanguage { PlainText, Java, Script, JavaScript, Html, Vrml, Generic };

// The colouring of a language that a script defines through its document type; the defaults are those of an
// editor whose type set nothing.
struct GenericSyntax
{
    QByteArray blockCommentStart = "/*";
    QByteArray blockCommentEnd = "*/";
    QByteArray lineComment = "//";
    bool doubleQuotes = true;
    bool singleQuotes = true;
    bool multilineDoubleQuotes = false;
    QByteArray specialKeywordCharacters;
    // Length of the special keyword expression's match at a position of the line, 0 for none.
    std::function<int(QByteArrayView line, int at)> specialKeyword;
};

// Splits a line into coloured runs by the rules of one editor class. Scanning a line depends only on its text and
// the state the previous line ended in, so the state alone can be carried forward cheaply without making runs.
class SyntaxScanner
{
public:
    virtual ~SyntaxScanner() = default;

    // The state the line ends in when it starts in `start`.
    virtual ScanState endState(QByteArrayView line, ScanState start) const = 0;
    // Replaces `runs` by the line's runs, which cover it from its first byte to its last; returns the end state.
    virtual ScanState colour(QByteArrayView line, ScanState start, std::vector<ColorRun> &runs) const = 0;
    // The section a line ending in `state` belongs to: 1 JavaScript, 2 VBScript, 0 none.
    virtual int sectionKind(ScanState) const { return 0; }
    // Whether any line can end in a state other than 0.
    virtual bool carriesState() const { return true; }

    // The scanner of an editor class. `documentKeywords` is the document type's own table, looked up first;
    // `generic` gives the settings of a script-defined type.
    static std::unique_ptr<SyntaxScanner> create(SyntaxLanguage language, SyntaxKeywords &keywords,
                                                 const SyntaxStyleTable &styles,
                                                 const KeywordTable *documentKeywords = nullptr,
                                                 const GenericSyntax &generic = {});
};

// The editor class serving a document: its document type's editor class ("CJavaSourceEdit") when that colours,
// otherwise the one the path's extension names, so that a page opened through the text type is still coloured.
SyntaxLanguage syntaxLanguageFor(const QString &editorClass, const QString &path);

} // namespace tovan
