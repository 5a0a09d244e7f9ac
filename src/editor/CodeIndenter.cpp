/*
 * Computes indentation levels for the brace languages. ConstructStack receives lines in order:
 * classify decides each line's level from its first word and leading brace, and scan walks the
 * code bytes that lexCodeLine reports to open and close blocks, count parentheses and end pending
 * statements. allLevels feeds every line from the top. levelFor instead builds a stack near the
 * requested line: from the line's opener it backs up to that statement's start, seeds the base
 * with the measured indentation there, then feeds lines up to the target, jumping ahead when the
 * gap is long.
 */
#include "CodeIndenter.h"

#include "editor/IndentCheckpoints.h"
#include "editor/IndentLevel.h"
#include "editor/LineStore.h"

#include <algorithm>

namespace tovan {

namespace {

bool isWordByte(char c)
{
    // '$' counts as a word character, as it does in Java and JavaScript identifiers.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

QByteArrayView firstWord(QByteArrayView text)
{
    qsizetype end = 0;
    while (end < text.size() && isWordByte(text[end]))
        ++end;
    return text.first(end);
}

char nextNonBlank(QByteArrayView text, qsizetype from)
{
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    // '\0' stands for "nothing but blanks follow".
    return from < text.size() ? text[from] : '\0';
}

// A line of annotations only ("@Override", "@SuppressWarnings(...)"), which starts nothing that continues.
bool isAnnotationOnly(QByteArrayView rest)
{
    // "@SuppressWarnings(\"x\") // why" is annotations only. "@Override void f()" is not, because
    // the scan stops at 'v' with text left. An unbalanced '(' also gives false.
    qsizetype i = 0;
    while (i < rest.size() && rest[i] == '@') {
        ++i;
        while (i < rest.size() && (isWordByte(rest[i]) || rest[i] == '.'))
            ++i;
        if (nextNonBlank(rest, i) == '(') {
            int depth = 0;
            for (; i < rest.size(); ++i) {
                depth += rest[i] == '(' ? 1 : rest[i] == ')' ? -1 : 0;
                if (rest[i] == ')' && depth == 0) {
                    ++i;
                    break;
                }
            }
            if (depth != 0)
                return false;
        }
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
            ++i;
    }
    return i > 0 && (i == rest.size() || rest.sliced(i).startsWith("//"));
}

int statementKind(QByteArrayView word)
{
    // "finally" maps to Try, so it indents a following unbraced statement the same way.
    static const struct { const char *word; int kind; } kinds[] = {
        {"if", ConstructStack::If},         {"else", ConstructStack::Else},   {"for", ConstructStack::For},
        {"while", ConstructStack::While},   {"do", ConstructStack::Do},       {"switch", ConstructStack::Switch},
        {"try", ConstructStack::Try},       {"catch", ConstructStack::Catch}, {"finally", ConstructStack::Try},
    };
    for (const auto &entry : kinds)
        if (word == entry.word)
            return entry.kind;
    // 0 means no statement keyword, which classify's else-if treats as false.
    return 0;
}

} // namespace

ConstructStack::ConstructStack(CodeLanguage language, const IndentOptions &options)
    : m_language(language), m_options(options), m_limit(language == CodeLanguage::Java ? 250 : 100)
{
    // Keeps the tab width positive for leadingSpace.
    m_options.tabWidth = std::max(m_options.tabWidth, 1);
    reset(0, 0);
}

void ConstructStack::reset(int baseLevel, int line)
{
    m_stack.clear();
    m_stack.push_back({std::max(baseLevel, 0), line, Base});
    m_parens = 0;
    m_lastCode = 0;
    m_lastAtTop = false;
}

void ConstructStack::push(int level, int line, int kind)
{
    // A push beyond the limit is dropped without notice.
    if (m_stack.size() < m_limit)
        m_stack.push_back({std::max(level, 0), line, kind, 0});
}

void ConstructStack::pop()
{
    // The base entry always stays, so topLevel and topKind always have an entry to read.
    if (m_stack.size() > 1)
        m_stack.pop_back();
}

void ConstructStack::popIf(int kinds)
{
    if (m_stack.size() > 1 && (topKind() & kinds))
        pop();
}

void ConstructStack::openBlock(int line, bool onLabel)
{
    // An opening brace takes over a pending construct. After "if (a)" at level 1, If sits at 2.
    // The '{' pops it and pushes Block at 1 + 1 = 2, so the braced body indents like the unbraced
    // one. Only one single-statement entry is popped here.
    popIf(Continuation);
    popIf(kSingleStatementKinds);
    // A block opened on a case line belongs to the case: its contents one deeper than the case.
    push(onLabel ? topLevel() : topLevel() + 1, line, Block);
    // Parentheses restart at zero inside the block, so in f(() -> { x(); }) the ';' counts as
    // outside parentheses. closeBlock restores the outer count.
    if (topKind() == Block) {
        m_stack.back().savedParens = m_parens;
        m_parens = 0;
    }
}

int ConstructStack::closeBlock()
{
    // With no Block on the stack, a stray '}' returns -1 and leaves pending constructs untouched.
    const bool anyBlock = std::any_of(m_stack.begin() + 1, m_stack.end(), [](const Entry &e) { return e.kind == Block; });
    if (!anyBlock)
        return -1;
    // Everything above the nearest Block is popped with it. The returned level is that of the
    // block's contents.
    while (m_stack.size() > 1) {
        const Entry entry = m_stack.back();
        m_stack.pop_back();
        if (entry.kind == Block) {
            m_parens = entry.savedParens;
            return entry.level;
        }
    }
    return -1;
}

CodeMode ConstructStack::scan(QByteArrayView text, qsizetype from, int index, CodeMode mode, bool labelLine)
{
    bool onLabel = labelLine;
    const CodeMode end = lexCodeLine(text.sliced(from), mode, m_language, [&](qsizetype, char c) {
        if (topKind() == Comment)
            pop();   // the comment ended before this code
        switch (c) {
        case '{':
            openBlock(index, onLabel);
            onLabel = false;
            break;
        case '}':
            closeBlock();
            break;
        case ';':
            // A ';' inside parentheses, as in a for header, ends nothing. Otherwise it ends the
            // continuation and every pending single statement: "if (a) if (b) x();" pops both If
            // entries.
            if (m_parens == 0) {
                popIf(Continuation);
                while (m_stack.size() > 1 && (topKind() & kSingleStatementKinds))
                    pop();
            }
            break;
        case '(':
            ++m_parens;
            break;
        case ')':
            m_parens = std::max(m_parens - 1, 0);
            break;
        default:
            break;
        }
        m_lastCode = c;
        // Recorded for the next line's list-element test.
        m_lastAtTop = m_parens == 0;
    });
    // A line that ends inside a block comment leaves a Comment entry at the current level for the
    // lines within. That entry is popped when a line ends outside the comment.
    if (end == CodeMode::BlockComment && topKind() != Comment)
        push(topLevel(), index, Comment);
    else if (end != CodeMode::BlockComment && topKind() == Comment)
        pop();
    return end;
}

int ConstructStack::classify(QByteArrayView text, int index, CodeMode mode, CodeMode &endMode)
{
    const LeadingSpace space = leadingSpace(text, m_options.tabWidth);
    QByteArrayView rest = text.sliced(space.bytes);
    // Trailing CR and blanks are trimmed so the checks for an empty line and a leading brace
    // ignore them.
    while (!rest.isEmpty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
        rest.chop(1);
    if (mode == CodeMode::TextBlock) {
        // A text block's lines are its value: never moved, and only the code after its end counts.
        endMode = scan(text, 0, index, mode, false);
        return -1;
    }
    if (mode == CodeMode::BlockComment) {
        // The level is read before scan, which may pop the Comment entry when the comment closes
        // on this line.
        const int level = topLevel();
        endMode = scan(text, 0, index, mode, false);
        return m_options.indentComment ? level : -1;
    }
    // A list element: the line after one ending in "," directly inside braces (enum constants, array values).
    const bool element = m_lastCode == ',' && m_lastAtTop && topKind() == Continuation && m_stack.size() > 1
        && m_stack[m_stack.size() - 2].kind == Block;
    if (rest.isEmpty()) {
        endMode = mode;
        // A blank line gets the level a code line would get here, but changes no state.
        return element ? m_stack[m_stack.size() - 2].level : topLevel();
    }
    // openBlock runs first, so level is the contents' level. Without indentOpenBrace, the brace
    // stands one to the left. scan starts after the '{' so the brace is not opened twice.
    if (rest.front() == '{') {
        openBlock(index, false);
        const int level = topLevel();
        endMode = scan(text, space.bytes + 1, index, mode, false);
        return m_options.indentOpenBrace ? level : std::max(level - 1, 0);
    }
    if (rest.front() == '}') {
        const int level = closeBlock();
        // With no open block, the line stays at the current level. Otherwise, with contents at 2,
        // the brace gets 1 unless indentCloseBrace asks for 2.
        const int result = level < 0 ? topLevel() : m_options.indentCloseBrace ? level : std::max(level - 1, 0);
        endMode = scan(text, space.bytes + 1, index, mode, false);
        return result;
    }
    int result = topLevel();
    bool label = false;
    const QByteArrayView word = firstWord(rest);
    const char afterWord = nextNonBlank(rest, word.size());
    if (rest.startsWith("//") || rest.startsWith("/*") || isAnnotationOnly(rest)) {
        // Comments and annotations start nothing that continues.
    } else if (const int kind = statementKind(word)) {
        // The keyword's entry is one deeper, so an unbraced body on the next line indents: "if
        // (a)" at 1 puts the next line at 2.
        push(topLevel() + 1, index, kind);
    } else if (word == "case" || (word == "default" && (afterWord == ':' || afterWord == '-'))) {
        // A case label stands one left of its statements. label is passed to scan so that a '{' on
        // this line gives the block the case's statement level.
        result = std::max(topLevel() - 1, 0);
        label = true;
    } else if (!word.isEmpty() && afterWord == ':' && rest.indexOf("::") < 0 && !(word.front() >= '0' && word.front() <= '9')) {
        // A statement label.
    } else if (topKind() == Continuation) {
        // A continued statement stays at its level; only a list element returns to the enclosing
        // block's level.
        if (element)
            result = m_stack[m_stack.size() - 2].level;
    } else if (topKind() != Comment) {
        // Starts a continuation, so wrapped lines go one deeper until a ';' or '{' at the top ends
        // it.
        push(topLevel() + 1, index, Continuation);
    }
    endMode = scan(text, space.bytes, index, mode, label);
    return result;
}

int CodeIndenter::levelFor(const LineStore &lines, int line) const
{
    const LineRecord *target = lines.lineAt(line);
    // No such line: nothing to indent.
    if (!target)
        return -1;
    IndentCheckpoints &checkpoints = lines.indentCheckpoints();
    const IndentCheckpoints::LineStart start = checkpoints.startOf(lines, m_language, line);
    const int opener = checkpoints.openerLine(lines, m_language, line);
    const int tabWidth = std::max(m_options.tabWidth, 1);
    if (opener < 0) {
        // At the top only braces are placed, by a stack of their own.
        const QByteArrayView text = target->text().sliced(leadingSpace(target->text(), tabWidth).bytes);
        // Outside any block, only lines starting with a brace get a level, each from a fresh
        // stack; the rest are left alone.
        if (start.mode != CodeMode::Code || !(text.startsWith('{') || text.startsWith('}')))
            return -1;
        ConstructStack stack(m_language, m_options);
        CodeMode end;
        return stack.classify(target->text(), line, start.mode, end);
    }

    // The lines before the opener, lexed once: where each starts and its last byte of code.
    const int windowStart = std::max(opener - IndentCheckpoints::kSpan, 0);
    struct Facts
    {
        CodeMode mode;
        int depth;
        char lastCode;
    };
    // Records each line's starting mode and brace depth and its last code byte, or 0 when the line
    // holds no code.
    auto lex = [&](int first, int end) {
        std::vector<Facts> facts;
        IndentCheckpoints::LineStart at = checkpoints.startOf(lines, m_language, first);
        auto cursor = lines.cursorAt(first);
        for (int index = first; index < end; ++index, cursor.next()) {
            Facts line{at.mode, at.depth, 0};
            at.mode = lexCodeLine(cursor.line()->text(), at.mode, m_language, [&](qsizetype, char c) {
                line.lastCode = c;
                at.depth = c == '{' ? at.depth + 1 : c == '}' ? std::max(at.depth - 1, 0) : at.depth;
            });
            facts.push_back(line);
        }
        return facts;
    };
    const std::vector<Facts> before = lex(windowStart, opener + 1);
    auto factsOf = [&](int index) { return before[size_t(index - windowStart)]; };

    // The statement the opener's line belongs to starts after the last line ending a statement or a block.
    int statementStart = opener;
    // Walks back until a line ending in ';', '{' or '}'. Lines without code are passed over
    // without moving the start: "foo(a," followed by "    b) {" starts the statement at the foo
    // line.
    for (int j = opener - 1; j >= windowStart; --j) {
        const char last = factsOf(j).lastCode;
        if (last == ';' || last == '{' || last == '}')
            break;
        if (last != 0)
            statementStart = j;
    }
    const QByteArrayView first = lines.lineAt(statementStart)->text();
    const LeadingSpace space = leadingSpace(first, tabWidth);
    const QByteArrayView firstCode = first.sliced(space.bytes);
    // The seed level is the statement's real indentation, so the result agrees with what is
    // already on screen.
    int base = space.level(tabWidth);
    // With indentOpenBrace, a statement that is only "{" sits one deeper than its enclosing level,
    // so one is taken off.
    if (m_options.indentOpenBrace && statementStart == opener && firstCode.startsWith('{'))
        base = std::max(base - 1, 0);
    // A case label stands one level left of the statements around it.
    const QByteArrayView label = firstWord(firstCode);
    // classify puts a case label one left of the stack's level, so the base is raised to match.
    // The offset is the length of "default".
    if (label == "case" || (label == "default" && (nextNonBlank(firstCode, 7) == ':' || nextNonBlank(firstCode, 7) == '-')))
        ++base;

    ConstructStack stack(m_language, m_options);
    stack.reset(base, statementStart);
    auto feed = [&](int from, int end, CodeMode mode) {
        auto cursor = lines.cursorAt(from);
        for (int index = from; index < end; ++index, cursor.next())
            stack.classify(cursor.line()->text(), index, mode, mode);
        return mode;
    };
    // The statement's lines through the opener rebuild the entries that the opener pushes.
    CodeMode mode = feed(statementStart, opener + 1, factsOf(statementStart).mode);

    // Complete statements between the opener and the line change nothing on the stack: start at the last one that
    // begins at the line's own depth.
    int resume = opener + 1;
    // The shortcut applies only when the target lies more than 2 * kSpan lines past the opener. It
    // looks at the last kSpan lines for a line in code mode, at the target's depth, that follows
    // one ending a statement or block. Such complete statements leave the stack as it was, so
    // feeding resumes there.
    if (line - opener > 2 * IndentCheckpoints::kSpan) {
        const int from = line - IndentCheckpoints::kSpan;
        const std::vector<Facts> near = lex(from, line + 1);
        char previousCode = 0;
        for (int j = from; j <= line; ++j) {
            const Facts &facts = near[size_t(j - from)];
            if (j > from && facts.mode == CodeMode::Code && facts.depth == start.depth
                && (previousCode == ';' || previousCode == '{' || previousCode == '}'))
                resume = j;
            if (facts.lastCode != 0)
                previousCode = facts.lastCode;
        }
        if (resume > opener + 1)
            mode = near[size_t(resume - from)].mode;
    }
    if (resume == opener + 1)
        mode = feed(opener + 1, line, mode);
    else
        mode = feed(resume, line, mode);
    CodeMode end;
    // The target line is classified on the rebuilt stack; its end mode is not needed.
    return stack.classify(target->text(), line, mode, end);
}

std::vector<int> CodeIndenter::allLevels(const LineStore &lines) const
{
    std::vector<int> levels;
    levels.reserve(size_t(lines.lineCount()));
    ConstructStack stack(m_language, m_options);
    CodeMode mode = CodeMode::Code;
    int index = 0;
    // One pass from the top: classify's end mode becomes the next line's start mode.
    for (auto cursor = lines.cursorAt(0); !cursor.atEnd(); cursor.next(), ++index)
        levels.push_back(stack.classify(cursor.line()->text(), index, mode, mode));
    return levels;
}

} // namespace tovan
