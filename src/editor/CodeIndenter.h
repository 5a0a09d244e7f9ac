#pragma once

#include "editor/CodeLexer.h"

#include <QByteArrayView>
#include <vector>

namespace tovan {

class LineStore;

// The profile's TabInfo choices the brace indenters follow.
struct IndentOptions
{
    int tabWidth = 2;
    bool indentOpenBrace = false;    // a line starting with "{" one level deeper than the enclosing level
    bool indentCloseBrace = false;   // a line starting with "}" at the level of the block's contents
    bool indentComment = true;       // lines inside a block comment at the comment's level
};

// The construct stack of the Java and JavaScript indenters: fed one line after the other, it gives each line its
// level. Nothing inside comments, strings, character literals or text blocks counts; the base entry is never
// popped and no level is below 0.
class ConstructStack
{
public:
    enum Kind : int {
        Base = 1,
        Block = 4,
        If = 8,
        Else = 16,
        For = 32,
        While = 64,
        Do = 128,
        Switch = 256,
        Comment = 4096,
        Continuation = 8192,
        Try = 0x4000,
        Catch = 0x8000,
    };
    static constexpr int kSingleStatementKinds = 0xC1F8;

    ConstructStack(CodeLanguage language, const IndentOptions &options);

    void reset(int baseLevel, int line);
    // The line's level, or -1 when it is to be left as it is (inside a text block, or a comment line without
    // IndentComment). `mode` is where the line starts; returns through `endMode` where it ends.
    int classify(QByteArrayView text, int index, CodeMode mode, CodeMode &endMode);

private:
    struct Entry
    {
        int level;
        int line;
        int kind;
        int savedParens = 0;   // a block keeps the parentheses open around it (a lambda body in a call)
    };
    int topLevel() const { return m_stack.back().level; }
    int topKind() const { return m_stack.back().kind; }
    void push(int level, int line, int kind);
    void pop();
    void popIf(int kinds);
    int closeBlock();
    void openBlock(int line, bool onLabel);
    CodeMode scan(QByteArrayView text, qsizetype from, int index, CodeMode mode, bool labelLine);

    CodeLanguage m_language;
    IndentOptions m_options;
    std::vector<Entry> m_stack;
    size_t m_limit;
    int m_parens = 0;
    char m_lastCode = 0;       // the last code byte of the previous line
    bool m_lastAtTop = false;  // whether it stood outside parentheses
};

// Smart indentation of the brace languages: the level a line gets from the construct stack, started near the line
// (at the statement holding the brace it sits in, then at the last complete statement before it), so that it costs
// the same anywhere in a file and agrees with Reformat.
class CodeIndenter
{
public:
    CodeIndenter(CodeLanguage language, const IndentOptions &options) : m_language(language), m_options(options) {}

    // -1: leave the line as it is.
    int levelFor(const LineStore &lines, int line) const;
    // Every line's level from the first line on (-1: leave it).
    std::vector<int> allLevels(const LineStore &lines) const;

private:
    CodeLanguage m_language;
    IndentOptions m_options;
};

} // namespace tovan
