#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace tovan {

// Where a line of code starts: in plain code, inside a block comment, or inside a text block (Java) or template
// literal (JavaScript), which may span lines.
enum class CodeMode : quint8 { Code, BlockComment, TextBlock };

// The brace languages the indenters know.
enum class CodeLanguage : quint8 { Java, JavaScript };

// Lexes one line forward from the mode it starts in and reports every byte of code outside comments, strings,
// character literals and text blocks to `onCode(position, byte)`; `onComment(position)` is told where a block
// comment opens. Returns the mode the line ends in. Lexing forward from a known mode is what makes `} // don't`
// read right: nothing after `//` or inside quotes counts.
template <typename OnCode, typename OnComment>
CodeMode lexCodeLine(QByteArrayView line, CodeMode mode, CodeLanguage language, OnCode &&onCode,
                     OnComment &&onComment)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    const bool java = language == CodeLanguage::Java;
    auto at = [&](qsizetype k) { return k < n ? line[k] : '\0'; };
    while (i < n) {
        if (mode == CodeMode::BlockComment) {
            while (i < n && !(line[i] == '*' && at(i + 1) == '/'))
                ++i;
            if (i >= n)
                return mode;
            i += 2;
            mode = CodeMode::Code;
            continue;
        }
        if (mode == CodeMode::TextBlock) {
            for (; i < n; ++i) {
                if (line[i] == '\\') {
                    ++i;
                } else if (java && line[i] == '"' && at(i + 1) == '"' && at(i + 2) == '"') {
                    i += 3;
                    mode = CodeMode::Code;
                    break;
                } else if (!java && line[i] == '`') {
                    ++i;
                    mode = CodeMode::Code;
                    break;
                }
            }
            if (mode == CodeMode::Code)
                onCode(i - 1, '"');
            continue;
        }
        const char c = line[i];
        if (c == '/' && at(i + 1) == '/')
            return mode;
        if (c == '/' && at(i + 1) == '*') {
            onComment(i);
            mode = CodeMode::BlockComment;
            i += 2;
            continue;
        }
        if (java && c == '"' && at(i + 1) == '"' && at(i + 2) == '"') {
            onCode(i, '"');
            mode = CodeMode::TextBlock;
            i += 3;
            continue;
        }
        if (!java && c == '`') {
            onCode(i, '"');
            mode = CodeMode::TextBlock;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            onCode(i, '"');   // a literal is one token of code
            for (++i; i < n && line[i] != c; ++i)
                if (line[i] == '\\')
                    ++i;
            ++i;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r')
            onCode(i, c);
        ++i;
    }
    return mode;
}

template <typename OnCode>
CodeMode lexCodeLine(QByteArrayView line, CodeMode mode, CodeLanguage language, OnCode &&onCode)
{
    return lexCodeLine(line, mode, language, onCode, [](qsizetype) {});
}

} // namespace tovan
