/*
 * Compiles a typed pattern in three stages: prePass rewrites escapes and folds case, RegexParser
 * builds a syntax tree, and CodeGenerator emits the instruction program into a fresh RegexCode.
 * After emitting, the generator adds a hint to each Repeat that is directly followed by a literal.
 * It then works out the start filters: whether a match can be empty, the possible first bytes, a
 * line-start anchor, a literal prefix, a longer required literal, and a leading run that lets
 * failed start columns be skipped. The generator writes only into the RegexCode it was given,
 * which is returned as const.
 */
#include "search/RegexCompiler.h"

#include "search/RegexParser.h"

namespace tovan::regex {

namespace {

using Kind = SyntaxNode::Kind;

// Turns a syntax tree into the instruction program and works out the start-position filters.
class CodeGenerator
{
public:
    CodeGenerator(const SyntaxTree &tree, bool caseSensitive, RegexCode &code)
        : m_tree(tree), m_caseSensitive(caseSensitive), m_code(code)
    {
    }

    // The order matters. Match must be pushed before addRepeatHints, which reads each
    // instruction's successor, so a trailing Repeat still has one. analyseLeadingRun reads sets
    // that compileNode added.
    void generate()
    {
        m_code.caseSensitive = m_caseSensitive;
        m_code.groupCount = m_tree.groupCount;
        compileNode(m_tree.root);
        push({.op = Op::Match});
        addRepeatHints();
        analyseStart();
        analyseLeadingRun();
    }

private:
    // The bytes a match of a subtree can begin with. canBeEmpty is set when the subtree can match
    // without consuming anything, in which case the bytes of whatever follows may come first
    // instead.
    struct FirstBytes
    {
        ByteSet bytes;
        bool canBeEmpty = false;
    };

    int here() const { return int(m_code.program.size()); }
    // Returns the index of the instruction just added, so a Split or Jump can be patched once its
    // target is known.
    int push(Instruction instruction)
    {
        m_code.program.push_back(instruction);
        return here() - 1;
    }
    Instruction &at(int pc) { return m_code.program[size_t(pc)]; }

    // The bytes of the line that an atom of the pattern accepts, with case folding applied.
    ByteSet lineBytes(const ByteSet &patternBytes) const
    {
        // Without case sensitivity, prePass has already folded the pattern to lower case, so a
        // line byte is accepted when its fold is in the set. A set holding 'a' thus yields both
        // 'a' and 'A'.
        if (m_caseSensitive)
            return patternBytes;
        ByteSet bytes;
        for (int byte = 0; byte < 256; ++byte)
            if (patternBytes.contains(foldAscii(uint8_t(byte))))
                bytes.insert(uint8_t(byte));
        return bytes;
    }

    ByteSet atomBytes(const SyntaxNode &node) const
    {
        switch (node.kind) {
        case Kind::Any:
            return ByteSet::all();
        case Kind::Set:
            return lineBytes(m_tree.sets[size_t(node.set)]);
        // Any other node reaching here is a literal, and only its first byte counts; that is what
        // firstBytes and single-byte repeats need.
        default: {
            ByteSet first;
            first.insert(uint8_t(node.literal[0]));
            return lineBytes(first);
        }
        }
    }

    static bool isSingleByte(const SyntaxNode &node)
    {
        return node.kind == Kind::Any || node.kind == Kind::Set
            || (node.kind == Kind::Literal && node.literal.size() == 1);
    }

    int addSet(const ByteSet &set)
    {
        m_code.sets.push_back(set);
        return int(m_code.sets.size() - 1);
    }

    void compileNode(int index)
    {
        const SyntaxNode &node = m_tree.node(index);
        switch (node.kind) {
        case Kind::Empty:
            break;
        case Kind::LineStart:
            push({.op = Op::LineStart});
            break;
        case Kind::LineEnd:
            push({.op = Op::LineEnd});
            break;
        case Kind::Any:
        case Kind::Set:
            // Any becomes a Set of all 256 bytes rather than an instruction of its own.
            push({.op = Op::Set, .a = addSet(atomBytes(node))});
            break;
        case Kind::Literal:
            compileLiteral(node.literal);
            break;
        case Kind::Group:
            // Group n saves its start in bound 2n and its end in 2n+1, the slot layout RegexMatch
            // reads. The matcher's Save frames let back-tracking undo these bounds.
            push({.op = Op::Save, .a = 2 * node.group});
            compileNode(node.children.front());
            push({.op = Op::Save, .a = 2 * node.group + 1});
            break;
        case Kind::Sequence:
            for (int child : node.children)
                compileNode(child);
            break;
        case Kind::Alternation: {
            std::vector<int> exits;
            // Every alternative but the last gets a Split whose first target is that alternative
            // and whose second target is the next Split; each ends with a Jump patched below to
            // the common exit. For example, a|b|c gives Split, a, Jump, Split, b, Jump, c, with
            // both Jumps pointing past c.
            for (size_t i = 0; i + 1 < node.children.size(); ++i) {
                const int split = push({.op = Op::Split});
                at(split).a = here();
                compileNode(node.children[i]);
                exits.push_back(push({.op = Op::Jump}));
                at(split).b = here();
            }
            compileNode(node.children.back());
            for (int exit : exits)
                at(exit).a = here();
            break;
        }
        case Kind::Star:
        case Kind::Plus:
            compileRepeat(node);
            break;
        case Kind::Optional: {
            // The Split tries the operand first, so x? takes x when it can and skips it only on
            // back-tracking.
            const int split = push({.op = Op::Split});
            at(split).a = here();
            compileNode(node.children.front());
            at(split).b = here();
            break;
        }
        }
    }

    void compileLiteral(const QByteArray &literal)
    {
        if (literal.size() == 1) {
            push({.op = m_caseSensitive ? Op::Byte : Op::ByteFold, .byte = uint8_t(literal[0])});
            return;
        }
        // Longer literals go to the shared pool, with a as the offset and b as the length. After
        // "ab" and then "cde", the second literal has a = 2 and b = 3.
        push({.op = m_caseSensitive ? Op::Bytes : Op::BytesFold,
              .a = int32_t(m_code.literals.size()),
              .b = int32_t(literal.size())});
        m_code.literals += literal;
    }

    void compileRepeat(const SyntaxNode &node)
    {
        const int minimum = node.kind == Kind::Plus ? 1 : 0;
        const SyntaxNode &operand = m_tree.node(node.children.front());
        // A one-byte operand becomes a single Repeat that scans its run directly, instead of a
        // Split loop run once per byte.
        if (isSingleByte(operand)) {
            push({.op = Op::Repeat, .a = addSet(atomBytes(operand)), .b = minimum});
            return;
        }
        if (minimum == 1) { // x+ is x followed by a loop back to it
            const int loop = here();
            compileNode(node.children.front());
            // here() is evaluated before the push, so it is the Split's own index and here() + 1
            // is the instruction after it.
            push({.op = Op::Split, .a = loop, .b = here() + 1});
            return;
        }
        // The Split is pushed first and patched: a enters the operand and b leaves past the
        // closing Jump.
        const int loop = push({.op = Op::Split});
        at(loop).a = here();
        compileNode(node.children.front());
        push({.op = Op::Jump, .a = loop});
        at(loop).b = here();
    }

    // A repeat followed by a literal gives bytes back only to columns where that literal can begin.
    void addRepeatHints()
    {
        for (size_t pc = 0; pc + 1 < m_code.program.size(); ++pc) {
            Instruction &repeat = m_code.program[pc];
            const Instruction &next = m_code.program[pc + 1];
            if (repeat.op != Op::Repeat)
                continue;
            // Only the instruction right after the Repeat counts; a Save or Split in between
            // leaves the Repeat without a hint.
            if (next.op == Op::Byte || next.op == Op::ByteFold) {
                repeat.byte = next.byte;
                repeat.hasHint = true;
            } else if (next.op == Op::Bytes || next.op == Op::BytesFold) {
                // For a pooled literal, the hint is its first byte, read at offset a.
                repeat.byte = uint8_t(m_code.literals[next.a]);
                repeat.hasHint = true;
            }
        }
    }

    // The pieces every match runs through in order, when the pattern has a single top-level alternative;
    // groups with one alternative are opened, since their content is part of that order too.
    void flatten(int index, std::vector<int> &pieces) const
    {
        const SyntaxNode &node = m_tree.node(index);
        if (node.kind == Kind::Sequence) {
            for (int child : node.children)
                flatten(child, pieces);
        } else if (node.kind == Kind::Group && m_tree.node(node.children.front()).kind != Kind::Alternation) {
            flatten(node.children.front(), pieces);
        } else {
            pieces.push_back(index);
        }
    }

    FirstBytes firstBytes(int index) const
    {
        const SyntaxNode &node = m_tree.node(index);
        switch (node.kind) {
        case Kind::Empty:
        case Kind::LineStart:
        case Kind::LineEnd:
            // Anchors and Empty consume nothing, so they add no bytes and let the next piece's
            // bytes count.
            return {ByteSet(), true};
        case Kind::Any:
        case Kind::Set:
        case Kind::Literal:
            return {atomBytes(node), false};
        case Kind::Group:
        case Kind::Plus:
            // A group and x+ must pass through their operand at least once, so they begin like it.
            return firstBytes(node.children.front());
        case Kind::Star:
        case Kind::Optional:
            return {firstBytes(node.children.front()).bytes, true};
        case Kind::Sequence: {
            // Children's bytes are added until a child cannot be empty. For example, a?b gives {a,
            // b} and cannot be empty, while a?b? gives {a, b} and can.
            FirstBytes result{ByteSet(), true};
            for (int child : node.children) {
                const FirstBytes first = firstBytes(child);
                result.bytes |= first.bytes;
                if (!first.canBeEmpty) {
                    result.canBeEmpty = false;
                    break;
                }
            }
            return result;
        }
        case Kind::Alternation: {
            FirstBytes result{ByteSet(), false};
            for (int child : node.children) {
                const FirstBytes first = firstBytes(child);
                result.bytes |= first.bytes;
                result.canBeEmpty = result.canBeEmpty || first.canBeEmpty;
            }
            return result;
        }
        }
        // For a kind not handled above, the result is every byte with a possible empty match,
        // which turns the filter off.
        return {ByteSet::all(), true};
    }

    void analyseStart()
    {
        const FirstBytes first = firstBytes(m_tree.root);
        m_code.canMatchEmpty = first.canBeEmpty;
        // A pattern that can match empty may start at any column, so the filter accepts every
        // byte.
        m_code.firstBytes = first.canBeEmpty ? ByteSet::all() : first.bytes;
        // A top-level alternation has no single order of pieces, so the anchor, prefix and
        // required literal stay unset.
        if (m_tree.node(m_tree.root).kind == Kind::Alternation)
            return;

        std::vector<int> pieces;
        flatten(m_tree.root, pieces);
        const SyntaxNode &lead = m_tree.node(pieces.front());
        m_code.anchored = lead.kind == Kind::LineStart;

        // Adjacent literal pieces form one string that every match holds. A leading one fixes where matches can
        // start; a longer one elsewhere rules out, in one scan, the lines that lack it.
        QByteArray prefix;
        // The prefix is the literal pieces before the first other piece. For example, the pieces
        // "ab", "c", [0-9], "defg" give the prefix "abc".
        for (size_t i = 0; i < pieces.size() && isLiteral(pieces[i]); ++i)
            prefix += m_tree.node(pieces[i]).literal;
        // Under case folding the literals are already lower case from prePass, as LiteralFinder
        // expects of a caseless needle.
        if (!prefix.isEmpty())
            m_code.prefix = LiteralFinder(prefix, !m_caseSensitive);
        QByteArray run;
        QByteArray longest;
        // Finds the longest run of adjacent literal pieces. In the example above, "defg" (4 bytes)
        // beats "abc" (3 bytes) and becomes the required literal.
        for (int piece : pieces) {
            if (isLiteral(piece)) {
                run += m_tree.node(piece).literal;
                continue;
            }
            if (run.size() > longest.size())
                longest = run;
            run.clear();
        }
        if (run.size() > longest.size())
            longest = run;
        // A run no longer than the prefix adds nothing, since the prefix already has to be found.
        if (longest.size() > prefix.size())
            m_code.required = LiteralFinder(longest, !m_caseSensitive);
    }

    void analyseLeadingRun()
    {
        const std::vector<Instruction> &program = m_code.program;
        size_t pc = 0;
        auto skipSaves = [&] {
            // This loop stops at the final Match at the latest, since Match is never a Save.
            while (program[pc].op == Op::Save)
                ++pc;
        };
        skipSaves();
        const Op lead = program[pc].op;
        // At most one Byte, ByteFold or Set step may come before the Repeat. A program opening
        // with a Split, a multi-byte literal or an anchor gets no run skipping.
        const bool afterFirstByte = lead == Op::Byte || lead == Op::ByteFold || lead == Op::Set;
        if (afterFirstByte) {
            ++pc;
            skipSaves();
        }
        if (program[pc].op != Op::Repeat)
            return;
        m_code.skipsRuns = true;
        m_code.runAfterFirstByte = afterFirstByte;
        m_code.runBytes = m_code.sets[size_t(program[pc].a)];
    }

    bool isLiteral(int index) const { return m_tree.node(index).kind == Kind::Literal; }

    const SyntaxTree &m_tree;
    const bool m_caseSensitive;
    RegexCode &m_code;
};

} // namespace

QByteArray prePass(QByteArrayView pattern, bool caseSensitive, const RegexMacros &macros)
{
    QByteArray result;
    result.reserve(pattern.size());
    const qsizetype length = pattern.size();
    for (qsizetype i = 0; i < length;) {
        const char c = pattern[i];
        // The third byte must exist for `\:c`; otherwise the backslash falls through to the
        // branches below.
        if (c == '\\' && i + 2 < length && pattern[i + 1] == ':') {
            result += macros.value(pattern[i + 2]);
            i += 3;
        } else if (c == '\\' && i + 1 < length && pattern[i + 1] == 't') {
            result += '\t';
            i += 2;
        } else if (c == '\\') {
            // Only the backslash is taken: the next byte goes through these rules on its own. A `\:` at the very
            // end therefore stays an escaped colon instead of reading past the pattern.
            result += c;
            ++i;
        } else {
            // Folding here means the parser, the sets and the literal pool all see lower case,
            // which lineBytes and the fold instructions rely on.
            result += caseSensitive ? c : char(foldAscii(uint8_t(c)));
            ++i;
        }
    }
    return result;
}

std::shared_ptr<const RegexCode> compileRegex(QByteArrayView pattern, bool caseSensitive, const RegexMacros &macros,
                                              QString &error)
{
    // Only a null view is refused here; an empty pattern goes on to the parser.
    if (pattern.isNull()) {
        error = QStringLiteral("NULL argument");
        return nullptr;
    }
    RegexParser parser(prePass(pattern, caseSensitive, macros));
    if (!parser.parse()) {
        error = parser.error();
        return nullptr;
    }
    const SyntaxTree tree = parser.takeTree();
    auto code = std::make_shared<RegexCode>();
    // The generator copies sets and literals into code, so the tree is not needed once this
    // returns.
    CodeGenerator(tree, caseSensitive, *code).generate();
    return code;
}

} // namespace tovan::regex
