#pragma once

#include "vbscript/Variant.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace tovan::vbs {

struct Builtin;
struct ClassDef;
struct CodeUnit;
struct Frame;
struct ProcedureDef;

// How a statement left: normally, or by an Exit that an enclosing loop or the procedure takes.
enum class Flow : unsigned char { Normal, ExitDo, ExitFor, ExitProcedure };

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using ArgList = std::vector<ExprPtr>; // a null entry is an omitted argument

struct Expr
{
    int line = 0;
    int column = 0;
    virtual ~Expr() = default;

    virtual Variant eval(Frame &frame) const = 0;
    // The variable an argument passed ByRef stands for; null when the expression is not a plain variable.
    virtual Variant *reference(Frame &) const { return nullptr; }
    // `expr = value` and `Set expr = value`.
    virtual void assign(Frame &frame, Variant value, bool isSet) const;
    // `expr(args)`: indexing, a call, or the default member.
    virtual Variant call(Frame &frame, const ArgList &args) const;
    // `expr(args) = value`.
    virtual void assignCall(Frame &frame, const ArgList &args, Variant value, bool isSet) const;
    virtual bool isLiteral() const { return false; }
    // The value itself where the expression is a literal or a variable of the frame, to read without a copy.
    virtual const Variant *peek(Frame &) const { return nullptr; }
};

struct LiteralExpr final : Expr
{
    Variant value;
    Variant eval(Frame &) const override { return value; }
    bool isLiteral() const override { return true; }
    const Variant *peek(Frame &) const override { return &value; }
};

// A parenthesised expression: passed by value even to a ByRef parameter.
struct ParenExpr final : Expr
{
    ExprPtr inner;
    Variant eval(Frame &frame) const override { return inner->eval(frame); }
    bool isLiteral() const override { return inner->isLiteral(); }
};

struct ClassMember;

// A name: a local (or parameter) of the running procedure, a member of the running class, or a name looked up at
// run time among the globals, the built-in functions and the global members of named items.
struct NameExpr final : Expr
{
    enum class Binding : unsigned char { Unresolved, Local, Field, Member, Dynamic };
    QString name;
    QString folded;
    Binding binding = Binding::Unresolved;
    int slot = -1;                      // Local, and the implicit local of a Dynamic name inside a procedure
    bool constant = false;              // a Local declared by Const
    const ClassMember *member = nullptr; // Field and Member
    // Dynamic lookups, valid while the interpreter's generation is unchanged.
    mutable quint64 generation = ~quint64(0);
    mutable int kind = 0;
    mutable int index = -1;
    mutable const Builtin *builtin = nullptr;

    Variant eval(Frame &frame) const override;
    const Variant *peek(Frame &frame) const override;
    Variant *reference(Frame &frame) const override;
    void assign(Frame &frame, Variant value, bool isSet) const override;
    Variant call(Frame &frame, const ArgList &args) const override;
    void assignCall(Frame &frame, const ArgList &args, Variant value, bool isSet) const override;
};

// `object.name`; without an object, the object of the innermost With (kept in a hidden slot).
struct MemberExpr final : Expr
{
    ExprPtr object;
    int withSlot = -1;
    QString name;
    QString folded;

    Variant target(Frame &frame) const;
    Variant eval(Frame &frame) const override;
    void assign(Frame &frame, Variant value, bool isSet) const override;
    Variant call(Frame &frame, const ArgList &args) const override;
    void assignCall(Frame &frame, const ArgList &args, Variant value, bool isSet) const override;
};

struct CallExpr final : Expr
{
    ExprPtr callee;
    ArgList args;
    Variant eval(Frame &frame) const override { return callee->call(frame, args); }
    Variant *reference(Frame &frame) const override;
    void assign(Frame &frame, Variant value, bool isSet) const override
    {
        callee->assignCall(frame, args, std::move(value), isSet);
    }
};

enum class Op : unsigned char {
    Pow, Mul, Div, IntDiv, Mod, Add, Sub, Concat, Eq, Ne, Lt, Gt, Le, Ge, Is, And, Or, Xor, Eqv, Imp,
};

struct BinaryExpr final : Expr
{
    Op op;
    ExprPtr left, right;
    bool leftLiteral = false, rightLiteral = false; // how mixed string and number comparisons read
    // A side written as a plain literal, read without a call.
    const Variant *leftConstant = nullptr, *rightConstant = nullptr;
    Variant eval(Frame &frame) const override;

private:
    // The left side is not a literal or variable of the frame, or the right one may change it.
    Variant evalLeftFirst(Frame &frame, const Variant *right) const;
    Variant combine(Frame &frame, const Variant &a, const Variant &b) const;
    // Every operand kind: objects read through their default values.
    Variant applyAny(Frame &frame, const Variant &a, const Variant &b) const;
};

struct UnaryExpr final : Expr
{
    bool isNot = false; // Not; otherwise negation
    ExprPtr operand;
    Variant eval(Frame &frame) const override;
};

struct NewExpr final : Expr
{
    QString className;
    Variant eval(Frame &frame) const override;
};

struct MeExpr final : Expr
{
    Variant eval(Frame &frame) const override;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct Block
{
    std::vector<StmtPtr> statements;
    Flow exec(Frame &frame) const;
};

struct Stmt
{
    int line = 0;
    int column = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Frame &frame) const = 0;
};

struct AssignStmt final : Stmt
{
    ExprPtr target, value;
    bool isSet = false;
    const NameExpr *targetName = nullptr; // the target when it is a plain name: a local one is stored directly
    Flow exec(Frame &frame) const override;
};

struct CallStmt final : Stmt
{
    ExprPtr call;
    Flow exec(Frame &frame) const override;
};

// Dim, Public, Private and ReDim of arrays (plain variables need no statement at run time).
struct DimStmt final : Stmt
{
    ExprPtr target; // a NameExpr, or a MemberExpr-free field name inside a class
    std::vector<ExprPtr> bounds;
    bool isReDim = false;
    bool preserve = false;
    Flow exec(Frame &frame) const override;
};

struct ConstStmt final : Stmt
{
    ExprPtr target;
    ExprPtr value;
    Flow exec(Frame &frame) const override;
};

struct IfStmt final : Stmt
{
    struct Branch {
        ExprPtr condition;
        Block body;
    };
    std::vector<Branch> branches;
    Block elseBody;
    Flow exec(Frame &frame) const override;
};

struct SelectStmt final : Stmt
{
    struct Test {
        enum Kind : unsigned char { Value, Range, Compare } kind = Value;
        Op op = Op::Eq;
        ExprPtr low, high;
    };
    struct Case {
        std::vector<Test> tests; // empty for Case Else
        Block body;
    };
    ExprPtr subject;
    std::vector<Case> cases;
    Flow exec(Frame &frame) const override;
};

struct ForStmt final : Stmt
{
    ExprPtr variable, from, to, step;
    Block body;
    Flow exec(Frame &frame) const override;
};

struct ForEachStmt final : Stmt
{
    ExprPtr variable, collection;
    Block body;
    Flow exec(Frame &frame) const override;
};

struct DoStmt final : Stmt
{
    ExprPtr condition; // none for an endless loop
    bool until = false;
    bool testFirst = true;
    bool isWhileWend = false; // Exit Do passes through to the enclosing Do
    Block body;
    Flow exec(Frame &frame) const override;
};

struct WithStmt final : Stmt
{
    ExprPtr object;
    int slot = -1;
    Block body;
    Flow exec(Frame &frame) const override;
};

struct ExitStmt final : Stmt
{
    Flow flow = Flow::ExitProcedure;
    Flow exec(Frame &) const override { return flow; }
};

struct OnErrorStmt final : Stmt
{
    bool resumeNext = false;
    Flow exec(Frame &frame) const override;
};

struct EraseStmt final : Stmt
{
    ExprPtr target;
    Flow exec(Frame &frame) const override;
};

struct Parameter
{
    QString name;
    bool byVal = false;
};

struct ProcedureDef
{
    enum class Kind : unsigned char { Sub, Function, PropertyGet, PropertyLet, PropertySet };
    QString name;
    Kind kind = Kind::Sub;
    bool isPublic = true;
    bool isDefault = false;
    std::vector<Parameter> params; // slots 0..n-1
    int resultSlot = -1;           // Function and Property Get
    int slotCount = 0;
    QHash<QString, int> locals;    // folded name to slot, for Eval and Execute in the procedure's scope
    QSet<int> constantSlots;        // the locals declared by Const: read-only
    Block body;
    const ClassDef *owner = nullptr;
    const CodeUnit *unit = nullptr;
    int line = 0;
};

struct ClassMember
{
    QString name;
    bool isPublic = true;
    int field = -1; // index into the instance's fields
    std::vector<qint32> bounds; // an array field's bounds, when declared with them
    const ProcedureDef *method = nullptr; // Sub or Function
    const ProcedureDef *get = nullptr;
    const ProcedureDef *let = nullptr;
    const ProcedureDef *set = nullptr;
};

struct ClassDef
{
    QString name;
    std::vector<std::unique_ptr<ClassMember>> members;
    QHash<QString, ClassMember *> byName; // folded
    int fieldCount = 0;
    const ClassMember *defaultMember = nullptr;
    const ProcedureDef *initialize = nullptr;
    const ProcedureDef *terminate = nullptr;
};

// One parsed script text: its procedures and classes (defined when the text is added) and its global code.
struct CodeUnit
{
    QString fileName;
    QString source;
    int firstLine = 1;
    bool optionExplicit = false;
    std::vector<std::unique_ptr<ProcedureDef>> procedures;
    std::vector<std::unique_ptr<ClassDef>> classes;
    std::vector<QString> globalNames; // Dim, Public and Private at the top level, folded as written
    std::unique_ptr<ProcedureDef> global; // the global code as a procedure without parameters; its slots are hidden ones
};

} // namespace tovan::vbs
