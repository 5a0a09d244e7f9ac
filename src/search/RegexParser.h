#pragma once

#include "search/ByteSet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace tovan::regex {

// One node of a parsed pattern.
struct SyntaxNode
{
    enum class Kind : uint8_t {
        Empty,       // an empty alternative
        LineStart,   // ^
        LineEnd,     // $
        Any,         // .
        Set,         // [...]
        Literal,     // a run of ordinary or escaped bytes
        Group,       // (...), recorded in sub-match slot `group`
        Alternation, // a|b
        Sequence,
        Star,
        Plus,
        Optional,
    };

    Kind kind;
    int group = 0;
    int set = -1;
    QByteArray literal = {};
    std::vector<int> children = {};
};

struct SyntaxTree
{
    std::vector<SyntaxNode> nodes;
    std::vector<ByteSet> sets; // the bytes each class accepts, as written in the pattern
    int root = -1;
    int groupCount = 0;

    const SyntaxNode &node(int index) const { return nodes[size_t(index)]; }
};

// Parses the pattern syntax (after the pre-pass) into a tree. Errors carry the engine's fixed messages and are
// reported in the order a left-to-right reading meets them; the program size limit is checked last.
class RegexParser
{
public:
    explicit RegexParser(QByteArray pattern);

    // False on an error; error() then holds its message.
    bool parse();
    const QString &error() const { return m_error; }
    SyntaxTree takeTree() { return std::move(m_tree); }

    // Patterns whose compiled program would reach this many bytes are refused ("regexp too big").
    static constexpr qsizetype MaxProgramSize = 32767;
    static constexpr int MaxGroups = 9;

private:
    struct Parsed
    {
        int node = -1;
        bool hasWidth = false; // every way through it consumes at least one byte
        bool simple = false;   // it is exactly one byte wide
    };

    Parsed parseAlternation(bool inGroup);
    Parsed parseBranch();
    Parsed parsePiece();
    Parsed parseAtom();
    Parsed parseSet();
    Parsed parseLiteralRun();

    bool atEnd() const { return m_pos >= m_pattern.size(); }
    char peek() const { return m_pattern[m_pos]; }
    int add(SyntaxNode node);
    Parsed fail(const char *message);

    QByteArray m_pattern;
    qsizetype m_pos = 0;
    // The size of the byte program the pattern compiles to: nodes of three bytes plus their operands.
    qsizetype m_programSize = 0;
    SyntaxTree m_tree;
    QString m_error;
};

} // namespace tovan::regex
