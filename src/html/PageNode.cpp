/*
 * Names each node kind for dumps, finds a node's members and array elements by name or position,
 * allocates nodes in the arena, and writes a statement or expression tree as one bracketed line.
 * The arena's deque keeps every node at a fixed address, so the raw pointers that nodes hold stay
 * valid until the arena goes. dumpTree walks only the operands, using an explicit stack in which a
 * null entry stands for a closing bracket.
 */
#include "PageNode.h"

#include <array>
#include <utility>

namespace tovan::html {

namespace {

// Kept in the order of NodeKind, since kindName indexes it by the enum's value; the check below
// compares counts only, so a name out of place would not be caught.
constexpr std::array kindNames = {
    "Page", "Window", "Document", "History", "Location", "Navigator", "Math", "Date", "Array", "ArrayLength",
    "Property", "ConstantProperty", "BuiltInFunction", "StringProperty",
    "Element", "Form", "Anchor", "Link", "Checkbox", "Hidden", "Password", "Radio", "Select", "Button", "Text",
    "TextArea", "Option", "EventHandler", "This",
    "ScriptFunction", "FormalArgs", "Args", "StatementList", "While", "With", "If", "IfElse", "IterationBlock", "For",
    "ForVarIn", "Return", "Break", "Continue", "DefineVar", "DefineVarAndAssign", "Assign", "AssignAdd",
    "AssignSubtract", "AssignMultiply", "AssignDivide", "AssignMod", "AssignShl", "AssignShr", "AssignShrr",
    "AssignAnd", "AssignOr", "AssignXOr", "VariableRef",
    "CallMethod", "CallBuiltIn", "Add", "Subtract", "Multiply", "Divide", "Mod", "EQ", "NE", "LT", "LE", "GT", "GE",
    "LogicalAnd", "LogicalOr", "BitAnd", "BitOr", "BitXOr", "ShiftLeft", "ShiftRight", "Negate", "Not", "Increment",
    "Decrement", "Condition", "GetObjectRef", "GetDotObjectRef", "GetIndexedObject", "GetThisRef", "NewObject",
    "String", "Number", "Boolean", "Null", "Empty", "DateObject",
};
static_assert(kindNames.size() == std::size_t(NodeKind::DateObject) + 1, "one name per node kind");

} // namespace

const char *kindName(NodeKind kind)
{
    return kindNames[std::size_t(kind)];
}

PageNode *PageNode::member(const QString &memberName) const
{
    // Linear search; with two members of one name, the first one added wins.
    for (PageNode *node : members)
        if (node->name == memberName)
            return node;
    return nullptr;
}

PageNode *PageNode::elementAt(qsizetype index) const
{
    // With three elements, index 3 or -1 gives null.
    return index >= 0 && index < qsizetype(elements.size()) ? elements[std::size_t(index)] : nullptr;
}

PageNode *PageNode::elementNamed(const QString &elementName) const
{
    for (PageNode *node : elements)
        if (node->name == elementName)
            return node;
    return nullptr;
}

PageNode *PageArena::make(NodeKind kind, QString name, QString description, int line, int column)
{
    // Growing a deque at its end never moves earlier elements, so the returned address stays good
    // as more nodes are made.
    PageNode &node = m_nodes.emplace_back(PageNode{kind, std::move(name), std::move(description), line, column});
    return &node;
}

QString dumpTree(const PageNode &root)
{
    // Each entry is a node still to open, or (node null) a closing bracket.
    std::vector<const PageNode *> pending{&root};
    QString out;
    while (!pending.empty()) {
        const PageNode *node = pending.back();
        pending.pop_back();
        if (!node) {
            out += u')';
            continue;
        }
        if (!out.isEmpty() && !out.endsWith(u'('))
            out += u' ';
        out += u'(' + QLatin1StringView(kindName(node->kind));
        if (!node->name.isEmpty())
            out += u' ' + node->name;
        if (!node->text.isEmpty())
            out += u' ' + QString::fromUtf8(node->text);
        if (node->flag)
            out += QStringLiteral(" #%1").arg(node->flag);
        // The closing marker goes in before the operands so it pops after all of them. Operands go
        // in reversed so the first one pops first, and null ones are skipped. For Add with Number
        // 1 and Number 2, the pops give "(Add (Number 1) (Number 2))".
        pending.push_back(nullptr);
        for (auto it = node->operands.rbegin(); it != node->operands.rend(); ++it)
            if (*it)
                pending.push_back(*it);
    }
    return out;
}

} // namespace tovan::html
