/*
 * Parses a pattern into a SyntaxTree by recursive descent: alternation over branches, branches
 * over pieces, pieces over atoms. Nodes refer to one another by index. Each parse function returns
 * a Parsed that says whether the part always consumes a byte and whether it is exactly one byte
 * wide; parsePiece uses these to refuse empty repeat operands and to price repeats. While parsing,
 * it adds up the size of the byte program, so parse() can refuse oversized patterns without
 * compiling them. The first error stops the descent.
 */
#include "search/RegexParser.h"

namespace tovan::regex {

namespace {

// Every node of the byte program takes three bytes (the operation and the link to the next node).
constexpr qsizetype NodeSize = 3;

bool isRepeatOperator(char c)
{
    return c == '*' || c == '+' || c == '?';
}

bool isMeta(char c)
{
    switch (c) {
    case '^': case '$': case '.': case '[': case '(': case ')': case '|': case '?': case '+': case '*': case '\\':
        return true;
    default:
        return false;
    }
}

} // namespace

RegexParser::RegexParser(QByteArray pattern)
    : m_pattern(std::move(pattern))
{
}

bool RegexParser::parse()
{
    m_programSize = 1; // the magic byte that opens a program
    const Parsed top = parseAlternation(false);
    if (!m_error.isEmpty())
        return false;
    // The size is checked only after a full parse. For example, "a" comes to 12 bytes: 1 to open,
    // 3 for the branch, 5 for the one-byte literal run and 3 to close the alternation.
    if (m_programSize >= MaxProgramSize) {
        fail("regexp too big");
        return false;
    }
    m_tree.root = top.node;
    return true;
}

int RegexParser::add(SyntaxNode node)
{
    m_tree.nodes.push_back(std::move(node));
    // A parent is added only after its children, so its children always have smaller indexes than
    // it does.
    return int(m_tree.nodes.size() - 1);
}

RegexParser::Parsed RegexParser::fail(const char *message)
{
    // Only the first failure sets the message, so it is the leftmost error; the returned Parsed
    // has node -1, and callers check m_error before using a result.
    if (m_error.isEmpty())
        m_error = QString::fromLatin1(message);
    return {};
}

RegexParser::Parsed RegexParser::parseAlternation(bool inGroup)
{
    // Group 0 stands for the whole pattern; groups are numbered from 1 in the order their "("
    // appear, so a tenth "(" fails.
    int group = 0;
    if (inGroup) {
        if (m_tree.groupCount >= MaxGroups)
            return fail("too many ()");
        group = ++m_tree.groupCount;
        m_programSize += NodeSize;
    }
    std::vector<int> branches;
    // An alternation has width only when every branch has width, so "a|b" has width and "a|" does
    // not.
    bool hasWidth = true;
    for (;;) {
        const Parsed branch = parseBranch();
        if (!m_error.isEmpty())
            return {};
        branches.push_back(branch.node);
        hasWidth = hasWidth && branch.hasWidth;
        if (atEnd() || peek() != '|')
            break;
        ++m_pos;
    }
    m_programSize += NodeSize;
    if (inGroup) {
        if (atEnd() || peek() != ')')
            return fail("unmatched ()");
        ++m_pos;
    } else if (!atEnd()) {
        // At the top level a branch can stop early only at ")", so "a)b" ends here.
        return fail("junk on end");
    }
    const int body = branches.size() == 1
        ? branches.front()
        : add({.kind = SyntaxNode::Kind::Alternation, .children = std::move(branches)});
    if (!inGroup)
        return {body, hasWidth, false};
    return {add({.kind = SyntaxNode::Kind::Group, .group = group, .children = {body}}), hasWidth, false};
}

RegexParser::Parsed RegexParser::parseBranch()
{
    m_programSize += NodeSize;
    std::vector<int> pieces;
    bool hasWidth = false;
    while (!atEnd() && peek() != '|' && peek() != ')') {
        const Parsed piece = parsePiece();
        if (!m_error.isEmpty())
            return {};
        pieces.push_back(piece.node);
        hasWidth = hasWidth || piece.hasWidth;
    }
    // An empty branch, as in "a|" or "()", costs one extra node.
    if (pieces.empty()) {
        m_programSize += NodeSize;
        return {add({.kind = SyntaxNode::Kind::Empty}), false, false};
    }
    if (pieces.size() == 1)
        return {pieces.front(), hasWidth, false};
    return {add({.kind = SyntaxNode::Kind::Sequence, .children = std::move(pieces)}), hasWidth, false};
}

RegexParser::Parsed RegexParser::parsePiece()
{
    const Parsed atom = parseAtom();
    if (!m_error.isEmpty())
        return {};
    if (atEnd() || !isRepeatOperator(peek()))
        return atom;
    const char op = peek();
    // A star or plus over something that can match nothing, such as "(a|)*" or "^+", is refused;
    // "?" is allowed.
    if (!atom.hasWidth && op != '?')
        return fail("*+ operand could be empty");
    SyntaxNode::Kind kind;
    switch (op) {
    case '*':
        kind = SyntaxNode::Kind::Star;
        // A one-byte atom repeats with a single node; anything wider needs a loop of four nodes.
        m_programSize += atom.simple ? NodeSize : 4 * NodeSize; // a loop of branch, back, branch, nothing
        break;
    case '+':
        kind = SyntaxNode::Kind::Plus;
        m_programSize += atom.simple ? NodeSize : 4 * NodeSize;
        break;
    default:
        kind = SyntaxNode::Kind::Optional;
        m_programSize += 3 * NodeSize; // branch, branch, nothing
        break;
    }
    ++m_pos;
    // A second operator, as in "a*+", is refused.
    if (!atEnd() && isRepeatOperator(peek()))
        return fail("nested *?+");
    // Only a plus keeps the operand's width, and no repeat counts as one byte wide, so "(a*)*"
    // fails.
    return {add({.kind = kind, .children = {atom.node}}), op == '+', false};
}

RegexParser::Parsed RegexParser::parseAtom()
{
    // Called only before the end of the pattern, at a byte that is not "|" or ")".
    const char c = peek();
    ++m_pos;
    switch (c) {
    case '^':
        m_programSize += NodeSize;
        return {add({.kind = SyntaxNode::Kind::LineStart}), false, false};
    case '$':
        m_programSize += NodeSize;
        return {add({.kind = SyntaxNode::Kind::LineEnd}), false, false};
    case '.':
        m_programSize += NodeSize;
        return {add({.kind = SyntaxNode::Kind::Any}), true, true};
    case '[':
        return parseSet();
    case '(':
        return parseAlternation(true);
    // An operator here has no atom before it, as at the start of "*a" or after the bar in "a|*".
    case '*':
    case '+':
    case '?':
        return fail("?+* follows nothing");
    case '\\': {
        if (atEnd())
            return fail("trailing \\");
        const char escaped = peek();
        ++m_pos;
        // Any byte after a backslash is literal and costs five bytes, the same as a one-byte
        // literal run.
        m_programSize += NodeSize + 2;
        return {add({.kind = SyntaxNode::Kind::Literal, .literal = QByteArray(1, escaped)}), true, true};
    }
    default:
        // Steps back so the run starts at this byte. Only bytes that are not meta get here, so the
        // run is at least one byte long.
        --m_pos;
        return parseLiteralRun();
    }
}

RegexParser::Parsed RegexParser::parseSet()
{
    ByteSet set;
    bool negated = false;
    m_programSize += NodeSize;
    if (!atEnd() && peek() == '^') {
        negated = true;
        ++m_pos;
    }
    // A "]" or "-" right after "[" or "[^" is a member, so "[]a]" holds "]" and "a".
    if (!atEnd() && (peek() == ']' || peek() == '-')) {
        set.insert(uint8_t(peek()));
        ++m_pos;
        ++m_programSize;
    }
    while (!atEnd() && peek() != ']') {
        if (peek() != '-') {
            set.insert(uint8_t(peek()));
            ++m_pos;
            ++m_programSize;
            continue;
        }
        ++m_pos;
        if (atEnd() || peek() == ']') { // a "-" last in the set is literal
            set.insert('-');
            ++m_programSize;
            continue;
        }
        // The byte before the "-" is in the set already; the range adds the ones after it.
        const int first = uint8_t(m_pattern[m_pos - 2]) + 1;
        const int last = uint8_t(peek());
        // m_pos is already past the "-", so first is one past the byte before it. For "[a-c]",
        // first is "b" and last is "c", adding two bytes. "[c-a]" fails, while "[a-a]" passes with
        // first one past last and costs nothing.
        if (first > last + 1)
            return fail("invalid [] range");
        set.insertRange(first, last);
        m_programSize += std::max(0, last - first + 1);
        ++m_pos;
    }
    ++m_programSize;
    if (atEnd())
        return fail("unmatched []");
    ++m_pos;
    // A negated set is stored as its complement, so a Set node needs no flag.
    m_tree.sets.push_back(negated ? set.complement() : set);
    return {add({.kind = SyntaxNode::Kind::Set, .set = int(m_tree.sets.size() - 1)}), true, true};
}

RegexParser::Parsed RegexParser::parseLiteralRun()
{
    qsizetype length = 0;
    // "]" is not meta here, so a stray one becomes part of the literal.
    while (m_pos + length < m_pattern.size() && !isMeta(m_pattern[m_pos + length]))
        ++length;
    // A repeat operator applies to the last byte only, so that byte becomes an atom of its own.
    if (length > 1 && m_pos + length < m_pattern.size() && isRepeatOperator(m_pattern[m_pos + length]))
        --length;
    // For "abc*" the run is "ab" at 3 + 2 + 1 = 6 bytes, and "c" is left to become its own
    // one-byte atom under the star.
    m_programSize += NodeSize + length + 1;
    const QByteArray literal = m_pattern.sliced(m_pos, length);
    m_pos += length;
    return {add({.kind = SyntaxNode::Kind::Literal, .literal = literal}), true, length == 1};
}

} // namespace tovan::regex
