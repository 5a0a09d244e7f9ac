#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <vector>

namespace tovan::html {

// Every kind of node the page model holds: the page and the browser's objects, the page elements, and what the
// script readers build for statements and expressions.
enum class NodeKind {
    // page, browser objects, values of the built-in objects
    Page, Window, Document, History, Location, Navigator, Math, Date, Array, ArrayLength, Property,
    ConstantProperty, BuiltInFunction, StringProperty,
    // elements
    Element, Form, Anchor, Link, Checkbox, Hidden, Password, Radio, Select, Button, Text, TextArea, Option,
    EventHandler, This,
    // script functions and statements
    ScriptFunction, FormalArgs, Args, StatementList, While, With, If, IfElse, IterationBlock, For, ForVarIn, Return,
    Break, Continue, DefineVar, DefineVarAndAssign, Assign, AssignAdd, AssignSubtract, AssignMultiply, AssignDivide,
    AssignMod, AssignShl, AssignShr, AssignShrr, AssignAnd, AssignOr, AssignXOr, VariableRef,
    // expressions
    CallMethod, CallBuiltIn, Add, Subtract, Multiply, Divide, Mod, EQ, NE, LT, LE, GT, GE, LogicalAnd, LogicalOr,
    BitAnd, BitOr, BitXOr, ShiftLeft, ShiftRight, Negate, Not, Increment, Decrement, Condition, GetObjectRef,
    GetDotObjectRef, GetIndexedObject, GetThisRef, NewObject, String, Number, Boolean, Null, Empty, DateObject,
};

// The name a node dump gives the kind ("Add", "VariableRef").
const char *kindName(NodeKind kind);

// One node of the page model. `members`, `children` and `elements` (arrays only) are what the listing walks;
// `operands` hold the parts of a statement or expression, which the listing never shows.
struct PageNode
{
    NodeKind kind;
    QString name;
    QString description;
    int line = -1;
    int column = -1;
    std::vector<PageNode *> members;
    std::vector<PageNode *> children;
    std::vector<PageNode *> elements;
    std::vector<PageNode *> operands;
    QByteArray text; // a literal's text, an option's value, a built-in call's function
    int flag = 0;    // prefix increment, ">>>", a boolean's value, an option's selected state
    bool hidden = false;
    PageNode *owner = nullptr; // an event handler's element, a this-node's element

    PageNode *member(const QString &memberName) const;
    // An array's element by position; null outside 0..count-1.
    PageNode *elementAt(qsizetype index) const;
    PageNode *elementNamed(const QString &elementName) const;
};

// Owns every node of one check; they all go in one step with the arena.
class PageArena
{
public:
    PageNode *make(NodeKind kind, QString name = {}, QString description = {}, int line = -1, int column = -1);
    qsizetype size() const { return qsizetype(m_nodes.size()); }

private:
    std::deque<PageNode> m_nodes;
};

// A one-line bracketed dump of a statement or expression tree, for comparing what the readers built:
// "(Assign (GetObjectRef a) (Add (Number 1) (Number 2)))". Deep trees are written without recursion.
QString dumpTree(const PageNode &node);

} // namespace tovan::html
