/*
 * Turns script text into a CodeUnit by recursive descent over the tokens from tokenize. AST nodes
 * carry their token's line and column. Each NameExpr is queued in m_names and bound by finishNames
 * once the enclosing procedure's declarations are all known; names inside a class wait in
 * m_classNames until the class ends. m_proc is the procedure being filled (the global
 * pseudo-procedure outside any), and it hands out slot numbers. A ParseScope lets text be parsed
 * inside an existing procedure or object, resolving names against its locals and members. Syntax
 * errors are thrown as VbError carrying the failing token's position.
 */
#include "vbscript/Parser.h"

#include "vbscript/Errors.h"
#include "vbscript/Lexer.h"
#include "vbscript/StackLimit.h"

#include <set>

namespace tovan::vbs {

namespace {

// Caps recursion together with the StackLimit check in Nesting, so deeply nested input ends in an
// error.
constexpr int maxNesting = 1000;

class Parser
{
public:
    // Tokenizing happens here, so lexer errors are thrown from the constructor. The global
    // pseudo-procedure numbers its slots after the outer procedure's, so slots created by this
    // text come after the outer locals it may still read.
    Parser(const QString &text, ParseScope outer) : m_tokens(tokenize(text)), m_outer(outer)
    {
        m_unit = std::make_unique<CodeUnit>();
        m_unit->global = std::make_unique<ProcedureDef>();
        m_unit->global->unit = m_unit.get();
        m_unit->global->slotCount = outer.procedure ? outer.procedure->slotCount : 0;
        m_proc = m_unit->global.get();
        m_unit->source = text;
    }

    // Global names are bound with realProcedure false, so an outer scope's locals and object
    // members are also candidates.
    std::unique_ptr<CodeUnit> program()
    {
        for (;;) {
            skipSeparators();
            if (tok().kind == Tok::End)
                break;
            topLevelItem();
        }
        finishNames(m_proc, false);
        return std::move(m_unit);
    }

    // Only separators may follow the expression; anything else is "expected end of statement".
    std::unique_ptr<CodeUnit> expression(ExprPtr &result)
    {
        skipSeparators();
        result = parseExpression();
        skipSeparators();
        if (tok().kind != Tok::End)
            fail(err::ExpectedEndOfStatement);
        finishNames(m_proc, false);
        return std::move(m_unit);
    }

private:
    // ---- tokens ----
    const Token &tok() const { return m_tokens[m_pos]; }
    // Lookahead is clamped to the last token, so it never reads past the vector.
    const Token &peek(std::size_t ahead = 1) const
    {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    // The position never moves beyond the last token, so tok() stays valid and keeps returning it
    // at the end.
    void advance()
    {
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }
    bool isKw(Kw keyword) const { return tok().kind == Tok::Identifier && tok().keyword == keyword; }
    bool isOp(QStringView op) const { return tok().kind == Tok::Operator && tok().text == op; }
    bool acceptKw(Kw keyword)
    {
        if (!isKw(keyword))
            return false;
        advance();
        return true;
    }
    bool acceptOp(QStringView op)
    {
        if (!isOp(op))
            return false;
        advance();
        return true;
    }
    void expectKw(Kw keyword, int number)
    {
        if (!acceptKw(keyword))
            fail(number);
    }
    void expectOp(QStringView op, int number)
    {
        if (!acceptOp(op))
            fail(number);
    }
    // failAt takes an explicit position, which is used when the current token is not the right
    // place to report, such as a procedure name checked after its body. The column is 0 when only
    // the line is known.
    [[noreturn]] void fail(int number) const { failAt(number, tok().line, tok().column); }
    [[noreturn]] static void failAt(int number, int line, int column = 0)
    {
        VbError error = VbError::of(number);
        error.line = line;
        error.column = column;
        throw error;
    }
    // Inside a single-line If, Else and ElseIf also end a statement, so `If a Then b = 1 Else b =
    // 2` stops the assignment at Else.
    bool atStatementEnd() const
    {
        const Tok kind = tok().kind;
        return kind == Tok::Newline || kind == Tok::Colon || kind == Tok::End ||
               (m_singleLineIf > 0 && (isKw(Kw::Else) || isKw(Kw::ElseIf)));
    }
    void endStatement()
    {
        if (!atStatementEnd())
            fail(err::ExpectedEndOfStatement);
    }
    void skipSeparators()
    {
        while (tok().kind == Tok::Newline || tok().kind == Tok::Colon)
            advance();
    }
    // Unlike endStatement, Else and ElseIf are not accepted here; this is used after headers that
    // must end their line.
    void expectLineEnd()
    {
        if (tok().kind != Tok::Newline && tok().kind != Tok::Colon && tok().kind != Tok::End)
            fail(err::ExpectedEndOfStatement);
    }
    QString identifier()
    {
        // Reserved keywords cannot be used as names here, though a member name after a dot may be
        // one.
        if (tok().kind != Tok::Identifier || isReserved(tok().keyword))
            fail(err::ExpectedIdentifier);
        QString name = tok().text;
        advance();
        return name;
    }
    // After a dot any word names a member, keywords included (`Err.Raise`, `list.end`).
    QString memberName()
    {
        if (tok().kind != Tok::Identifier)
            fail(err::ExpectedIdentifier);
        QString name = tok().text;
        advance();
        return name;
    }

    // One guard is held by each recursive entry point. It counts the nesting depth and fails with
    // OutOfStack when the count or the real stack runs out.
    struct Nesting {
        Nesting(Parser &parser) : m_parser(parser)
        {
            if (++parser.m_depth > maxNesting || parser.m_stack.exhausted())
                parser.fail(err::OutOfStack);
        }
        ~Nesting() { --m_parser.m_depth; }
        Parser &m_parser;
    };

    // Every node records the line and column of the token it started at.
    template <typename T>
    std::unique_ptr<T> node(const Token &at)
    {
        auto result = std::make_unique<T>();
        result->line = at.line;
        result->column = at.column;
        return result;
    }

    // Global code is parsed into the unit's global pseudo-procedure, so any other m_proc means we
    // are inside a Sub, Function or Property.
    bool inProcedure() const { return m_proc != m_unit->global.get(); }

    // ---- names ----
    std::unique_ptr<NameExpr> nameNode(const Token &at, const QString &name)
    {
        // Lower-case folding makes all lookups case-insensitive. The node is queued so finishNames
        // can bind it once declarations are complete.
        auto result = node<NameExpr>(at);
        result->name = name;
        result->folded = name.toLower();
        m_names.push_back(result.get());
        return result;
    }

    int newSlot() { return m_proc->slotCount++; }

    // Duplicates are detected case-insensitively: `Dim a, A` fails with NameRedefined.
    int declareLocal(const QString &name)
    {
        const QString folded = name.toLower();
        if (m_proc->locals.contains(folded))
            fail(err::NameRedefined);
        const int slot = newSlot();
        m_proc->locals.insert(folded, slot);
        return slot;
    }

    // Inside a procedure, each distinct undeclared name gets one implicit slot, shared by all its
    // uses in that procedure. Global code gives it no slot.
    void makeDynamic(NameExpr *name, ProcedureDef *procedure)
    {
        name->binding = NameExpr::Binding::Dynamic;
        if (!procedure) // global code: undeclared names become globals
            return;
        QHash<QString, int> &implicit = m_implicit[procedure];
        auto it = implicit.find(name->folded);
        if (it == implicit.end())
            it = implicit.insert(name->folded, procedure->slotCount++);
        name->slot = *it;
    }

    // Names of fields bind as Field, and names of procedures as Member.
    bool bindToClass(NameExpr *name, const ClassDef &owner)
    {
        const ClassMember *member = owner.byName.value(name->folded);
        if (!member)
            return false;
        name->member = member;
        name->binding = member->field >= 0 ? NameExpr::Binding::Field : NameExpr::Binding::Member;
        return true;
    }

    // Binds the names met in a procedure (or the global code) once all its declarations are known; names of a
    // class's procedures wait for the end of the class.
    void finishNames(ProcedureDef *procedure, bool realProcedure)
    {
        // The first match wins, in this order: the procedure's own locals, then the outer
        // procedure's locals (for global code only), then deferral while inside a class, then the
        // outer object's members, and otherwise a dynamic binding.
        for (NameExpr *name : m_names) {
            if (auto slot = procedure->locals.constFind(name->folded); slot != procedure->locals.cend()) {
                name->binding = NameExpr::Binding::Local;
                name->slot = *slot;
                name->constant = procedure->constantSlots.contains(*slot);
            } else if (!realProcedure && m_outer.procedure && m_outer.procedure->locals.contains(name->folded)) {
                name->binding = NameExpr::Binding::Local;
                name->slot = m_outer.procedure->locals.value(name->folded);
                name->constant = m_outer.procedure->constantSlots.contains(name->slot);
            } else if (m_class) {
                // Deferred because a class member declared further down the class may still be
                // what this name means.
                m_classNames.push_back({name, procedure});
            } else if (!realProcedure && m_outer.owner && bindToClass(name, *m_outer.owner)) {
            } else {
                makeDynamic(name, realProcedure ? procedure : nullptr);
            }
        }
        m_names.clear();
    }

    // ---- top level ----
    void topLevelItem()
    {
        // Option Explicit only sets a flag on the unit; name binding here does not depend on it.
        if (isKw(Kw::Option)) {
            advance();
            expectKw(Kw::Explicit, err::Syntax);
            m_unit->optionExplicit = true;
            endStatement();
            return;
        }
        if (isKw(Kw::Class)) {
            classDefinition();
            return;
        }
        if (isProcedureStart()) {
            procedure(nullptr);
            return;
        }
        // A Public or Private that does not start a procedure declares variables or constants.
        if (isKw(Kw::Public) || isKw(Kw::Private)) {
            advance();
            if (isKw(Kw::Const)) {
                appendTo(m_unit->global->body, constStatement());
                return;
            }
            variableDeclarations();
            appendTo(m_unit->global->body, takePending());
            return;
        }
        appendTo(m_unit->global->body, statement());
    }

    // Null statements, such as those from a Dim with no arrays, are skipped.
    static void appendTo(Block &block, StmtPtr statement)
    {
        if (statement)
            block.statements.push_back(std::move(statement));
    }

    // Looks ahead without consuming any token: an optional Public or Private, an optional Default,
    // then Sub, Function or Property. `Public Default Function` qualifies, but `Public x` does
    // not.
    bool isProcedureStart() const
    {
        std::size_t at = m_pos;
        auto kwAt = [&](std::size_t i) {
            const Token &t = m_tokens[std::min(i, m_tokens.size() - 1)];
            return t.kind == Tok::Identifier ? t.keyword : Kw::None;
        };
        if (kwAt(at) == Kw::Public || kwAt(at) == Kw::Private)
            ++at;
        if (kwAt(at) == Kw::Default)
            ++at;
        const Kw k = kwAt(at);
        return k == Kw::Sub || k == Kw::Function || k == Kw::Property;
    }

    // ---- declarations ----
    // Array declarations become statements, collected for takePending.
    void variableDeclarations()
    {
        // Scalars are only declared. Arrays also get a DimStmt so their bounds are set at run
        // time, and `Dim a()` gives one with no bounds.
        do {
            const Token &at = tok();
            const QString name = identifier();
            std::vector<ExprPtr> bounds;
            bool isArray = false;
            if (acceptOp(u"(")) {
                isArray = true;
                if (!isOp(u")")) {
                    do {
                        bounds.push_back(constantBound());
                    } while (acceptOp(u","));
                }
                expectOp(u")", err::ExpectedCloseParen);
            }
            // Inside a procedure the name gets a local slot; otherwise it is recorded as a global
            // name.
            if (inProcedure())
                declareLocal(name);
            else
                m_unit->globalNames.push_back(name);
            if (isArray) {
                auto dim = node<DimStmt>(at);
                dim->target = nameNode(at, name);
                dim->bounds = std::move(bounds);
                m_dimBlock.statements.push_back(std::move(dim));
            }
        } while (acceptOp(u","));
        endStatement();
    }

    // Only a numeric literal is accepted, with an optional leading minus: `Dim a(-1)` parses, but
    // `Dim a(n)` fails with ExpectedInteger.
    ExprPtr constantBound()
    {
        const Token &at = tok();
        bool negative = acceptOp(u"-");
        if (tok().kind != Tok::Literal || !tok().value.isNumeric())
            fail(err::ExpectedInteger);
        auto literal = node<LiteralExpr>(at);
        literal->value = negative ? Variant::number(-tok().value.toDouble()) : tok().value;
        advance();
        return literal;
    }

    StmtPtr constStatement()
    {
        expectKw(Kw::Const, err::Syntax);
        // The constant True condition makes the IfStmt run its body once in order, which lets
        // several constants travel as one statement.
        auto block = std::make_unique<IfStmt>(); // a carrier for several constants, run in order
        block->line = tok().line;
        IfStmt::Branch all;
        auto always = node<LiteralExpr>(tok());
        always->value = Variant::boolean(true);
        all.condition = std::move(always);
        do {
            const Token &at = tok();
            const QString name = identifier();
            expectOp(u"=", err::ExpectedEquals);
            auto constant = node<ConstStmt>(at);
            constant->value = parseExpression();
            if (inProcedure())
                m_proc->constantSlots.insert(declareLocal(name));
            else
                m_unit->globalNames.push_back(name);
            constant->target = nameNode(at, name);
            all.body.statements.push_back(std::move(constant));
        } while (acceptOp(u","));
        endStatement();
        // A single constant is returned on its own, without a carrier.
        if (all.body.statements.size() == 1)
            return std::move(all.body.statements.front());
        block->branches.push_back(std::move(all));
        return block;
    }

    // ---- classes and procedures ----
    void classDefinition()
    {
        // Classes may appear only at the top level, never inside a procedure or another class.
        if (inProcedure() || m_class)
            fail(err::Syntax);
        advance();
        auto owner = std::make_unique<ClassDef>();
        owner->name = identifier();
        expectLineEnd();
        m_class = owner.get();
        for (;;) {
            skipSeparators();
            if (isKw(Kw::End)) {
                advance();
                expectKw(Kw::Class, err::ExpectedClass);
                endStatement();
                break;
            }
            if (tok().kind == Tok::End)
                fail(err::ExpectedEnd);
            if (isProcedureStart()) {
                procedure(owner.get());
                continue;
            }
            // A non-procedure line in a class body must begin with Private, Public or Dim;
            // anything else fails with ExpectedStatement.
            bool isPublic = true;
            if (acceptKw(Kw::Private))
                isPublic = false;
            else if (!acceptKw(Kw::Public))
                expectKw(Kw::Dim, err::ExpectedStatement);
            fieldDeclarations(*owner, isPublic);
        }
        // Once the whole class is known, each deferred name binds to a class member or, failing
        // that, becomes dynamic within its procedure.
        for (auto &[name, procedure] : m_classNames) {
            if (!bindToClass(name, *owner))
                makeDynamic(name, procedure);
        }
        m_classNames.clear();
        m_class = nullptr;
        m_unit->classes.push_back(std::move(owner));
    }

    // Gets or creates the member by folded name, so a field, a method and Property Get, Let and
    // Set all meet in one entry.
    ClassMember &classMember(ClassDef &owner, const QString &name)
    {
        const QString folded = name.toLower();
        if (ClassMember *existing = owner.byName.value(folded))
            return *existing;
        auto member = std::make_unique<ClassMember>();
        member->name = name;
        ClassMember &result = *member;
        owner.byName.insert(folded, member.get());
        owner.members.push_back(std::move(member));
        return result;
    }

    void fieldDeclarations(ClassDef &owner, bool isPublic)
    {
        do {
            const QString name = identifier();
            ClassMember &member = classMember(owner, name);
            // A field may not share its name with anything already declared in the class.
            if (member.field >= 0 || member.method || member.get || member.let || member.set)
                fail(err::NameRedefined);
            member.isPublic = isPublic;
            member.field = owner.fieldCount++;
            if (acceptOp(u"(")) {
                // `Dim a()` records a single -1; `Dim a(3, 4)` replaces it with 3 and 4.
                member.bounds.push_back(-1); // a dynamic array until ReDim
                if (!isOp(u")")) {
                    member.bounds.clear();
                    do {
                        // constantBound always builds a LiteralExpr, so the cast reads its value.
                        member.bounds.push_back(qint32(static_cast<LiteralExpr &>(*constantBound()).value.toLong()));
                    } while (acceptOp(u","));
                }
                expectOp(u")", err::ExpectedCloseParen);
            }
        } while (acceptOp(u","));
        endStatement();
    }

    void procedure(ClassDef *owner)
    {
        // Procedures cannot nest.
        if (inProcedure())
            fail(err::Syntax);
        auto definition = std::make_unique<ProcedureDef>();
        definition->unit = m_unit.get();
        definition->owner = owner;
        definition->line = tok().line;
        if (acceptKw(Kw::Private))
            definition->isPublic = false;
        else
            acceptKw(Kw::Public);
        // Default is allowed only on a Public procedure, and only inside a class.
        if (acceptKw(Kw::Default)) {
            if (!definition->isPublic)
                fail(err::DefaultNotPublic);
            if (!owner)
                fail(err::Syntax);
            definition->isDefault = true;
        }
        Kw ending;
        int endingError;
        if (acceptKw(Kw::Sub)) {
            definition->kind = ProcedureDef::Kind::Sub;
            ending = Kw::Sub;
            endingError = err::ExpectedSub;
        } else if (acceptKw(Kw::Function)) {
            definition->kind = ProcedureDef::Kind::Function;
            ending = Kw::Function;
            endingError = err::ExpectedFunction;
        } else {
            expectKw(Kw::Property, err::Syntax);
            if (!owner)
                fail(err::Syntax);
            if (acceptKw(Kw::Get))
                definition->kind = ProcedureDef::Kind::PropertyGet;
            else if (acceptKw(Kw::Let))
                definition->kind = ProcedureDef::Kind::PropertyLet;
            else if (acceptKw(Kw::Set))
                definition->kind = ProcedureDef::Kind::PropertySet;
            else
                fail(err::ExpectedPropertyKind);
            ending = Kw::Property;
            endingError = err::ExpectedProperty;
        }
        // A default member must be a Property Get, a Function or a Sub; Default Property Let or
        // Set fails.
        if (definition->isDefault && definition->kind != ProcedureDef::Kind::PropertyGet &&
            definition->kind != ProcedureDef::Kind::Function && definition->kind != ProcedureDef::Kind::Sub)
            fail(err::DefaultNotGet);
        definition->name = identifier();
        m_proc = definition.get();
        // Names gathered so far belong to the enclosing code. They are set aside while this
        // procedure queues its own, and restored afterwards.
        std::vector<NameExpr *> outerNames;
        std::swap(outerNames, m_names);
        if (acceptOp(u"(")) {
            if (!isOp(u")")) {
                do {
                    Parameter parameter;
                    if (acceptKw(Kw::ByVal))
                        parameter.byVal = true;
                    else
                        acceptKw(Kw::ByRef);
                    parameter.name = identifier();
                    // A parameter written as `a()` is accepted, and its parentheses are dropped.
                    if (acceptOp(u"("))
                        expectOp(u")", err::ExpectedCloseParen);
                    declareLocal(parameter.name);
                    definition->params.push_back(std::move(parameter));
                } while (acceptOp(u","));
            }
            expectOp(u")", err::ExpectedCloseParen);
        }
        // The result slot is registered under the procedure's own name, so assigning to that name
        // sets the return value.
        const bool returnsValue = definition->kind == ProcedureDef::Kind::Function ||
                                  definition->kind == ProcedureDef::Kind::PropertyGet;
        if (returnsValue) {
            definition->resultSlot = newSlot();
            definition->locals.insert(definition->name.toLower(), definition->resultSlot);
        }
        // Property Let and Set need at least one parameter to receive the assigned value.
        if ((definition->kind == ProcedureDef::Kind::PropertyLet || definition->kind == ProcedureDef::Kind::PropertySet) &&
            definition->params.empty())
            fail(err::PropertyLetArguments);
        expectLineEnd();
        parseBlock(definition->body);
        expectKw(Kw::End, err::ExpectedEnd);
        expectKw(ending, endingError);
        endStatement();
        // Binding happens before m_names and m_proc are restored, so it uses this procedure's
        // locals.
        finishNames(definition.get(), true);
        m_names = std::move(outerNames);
        m_proc = m_unit->global.get();
        register_(std::move(definition), owner);
    }

    // Global procedure names must be unique, compared case-insensitively. In a class, one member
    // may hold Get, Let and Set together, but a Sub or Function cannot share its name with
    // property accessors, a field, or another procedure of the same kind.
    void register_(std::unique_ptr<ProcedureDef> definition, ClassDef *owner)
    {
        if (!owner) {
            if (!m_procedureNames.insert(definition->name.toLower()).second)
                failAt(err::NameRedefined, definition->line);
            m_unit->procedures.push_back(std::move(definition));
            return;
        }
        ClassMember &member = classMember(*owner, definition->name);
        member.isPublic = definition->isPublic;
        const ProcedureDef **slot = nullptr;
        switch (definition->kind) {
        case ProcedureDef::Kind::Sub:
        case ProcedureDef::Kind::Function: slot = &member.method; break;
        case ProcedureDef::Kind::PropertyGet: slot = &member.get; break;
        case ProcedureDef::Kind::PropertyLet: slot = &member.let; break;
        case ProcedureDef::Kind::PropertySet: slot = &member.set; break;
        }
        if (*slot || member.field >= 0 || (member.method && slot != &member.method) ||
            (slot == &member.method && (member.get || member.let || member.set)))
            failAt(err::NameRedefined, definition->line);
        *slot = definition.get();
        // A class may have only one default member.
        if (definition->isDefault) {
            if (owner->defaultMember)
                failAt(err::MultipleDefault, definition->line);
            owner->defaultMember = &member;
        }
        const QString folded = definition->name.toLower();
        // Class_Initialize and Class_Terminate are recorded on the class and must take no
        // parameters.
        if (folded == u"class_initialize" || folded == u"class_terminate") {
            if (!definition->params.empty())
                failAt(err::InitializeArguments, definition->line);
            (folded == u"class_initialize" ? owner->initialize : owner->terminate) = definition.get();
        }
        m_unit->procedures.push_back(std::move(definition));
    }

    // ---- statements ----
    // Parses statements up to a keyword that ends the block (End, Else, ElseIf, Case, Loop, Next, Wend).
    void parseBlock(Block &block)
    {
        // Stops before the keyword that closes the block and leaves it for the caller to check.
        // Stopping at the end of input lets the caller report the missing End.
        Nesting nesting(*this);
        for (;;) {
            skipSeparators();
            if (tok().kind == Tok::End)
                return;
            if (tok().kind == Tok::Identifier) {
                switch (tok().keyword) {
                case Kw::End:
                case Kw::Else:
                case Kw::ElseIf:
                case Kw::Case:
                case Kw::Loop:
                case Kw::Next:
                case Kw::Wend:
                    return;
                default:
                    break;
                }
            }
            appendTo(block, statement());
        }
    }

    StmtPtr statement()
    {
        const Token &at = tok();
        // A statement that starts with "." assigns to or calls a member of the enclosing With
        // object.
        if (tok().kind != Tok::Identifier) {
            if (isOp(u"."))
                return assignmentOrCall(false);
            fail(err::ExpectedStatement);
        }
        switch (tok().keyword) {
        case Kw::Dim:
            advance();
            variableDeclarations();
            return takePending();
        case Kw::ReDim: return reDimStatement();
        case Kw::Const: return constStatement();
        case Kw::If: return ifStatement();
        case Kw::Select: return selectStatement();
        case Kw::For: return forStatement();
        case Kw::Do: return doStatement();
        case Kw::While: return whileStatement();
        case Kw::With: return withStatement();
        case Kw::Exit: return exitStatement();
        case Kw::On: return onErrorStatement();
        case Kw::Erase: {
            advance();
            auto erase = node<EraseStmt>(at);
            erase->target = nameNode(at, identifier());
            endStatement();
            return erase;
        }
        case Kw::Set:
            advance();
            return assignmentOrCall(true);
        case Kw::Let:
            advance();
            return assignmentOrCall(false);
        case Kw::Call: {
            advance();
            auto call = node<CallStmt>(at);
            call->call = postfix();
            endStatement();
            return call;
        }
        // A Next reaching here has no matching For.
        case Kw::Next: fail(err::UnexpectedNext);
        // Declaration keywords cannot start a statement inside a block or procedure body;
        // topLevelItem handles them at the top level.
        case Kw::Public:
        case Kw::Private:
        case Kw::Sub:
        case Kw::Function:
        case Kw::Class:
        case Kw::Property:
        case Kw::Option:
            fail(err::Syntax);
        default:
            return assignmentOrCall(false);
        }
    }

    // The array declarations of the last Dim, as one statement.
    Block m_dimBlock;
    // Drains m_dimBlock. Several arrays are wrapped in an always-true IfStmt, and the block is
    // reset so the next Dim starts empty.
    StmtPtr takePending()
    {
        if (m_dimBlock.statements.empty())
            return nullptr;
        if (m_dimBlock.statements.size() == 1) {
            StmtPtr only = std::move(m_dimBlock.statements.front());
            m_dimBlock.statements.clear();
            return only;
        }
        auto carrier = std::make_unique<IfStmt>();
        IfStmt::Branch all;
        auto always = std::make_unique<LiteralExpr>();
        always->value = Variant::boolean(true);
        all.condition = std::move(always);
        all.body = std::move(m_dimBlock);
        m_dimBlock = Block();
        carrier->branches.push_back(std::move(all));
        return carrier;
    }

    // ReDim bounds may be any expression, unlike the constant bounds of Dim. Each target becomes a
    // DimStmt marked isReDim.
    StmtPtr reDimStatement()
    {
        const Token &first = tok();
        advance();
        const bool preserve = acceptKw(Kw::Preserve);
        auto carrier = std::make_unique<IfStmt>();
        carrier->line = first.line;
        IfStmt::Branch all;
        auto always = std::make_unique<LiteralExpr>();
        always->value = Variant::boolean(true);
        all.condition = std::move(always);
        do {
            const Token &at = tok();
            auto redim = node<DimStmt>(at);
            redim->isReDim = true;
            redim->preserve = preserve;
            const QString name = identifier();
            redim->target = nameNode(at, name);
            expectOp(u"(", err::ExpectedOpenParen);
            do {
                redim->bounds.push_back(parseExpression());
            } while (acceptOp(u","));
            expectOp(u")", err::ExpectedCloseParen);
            // In top-level code with no outer procedure, a ReDim also declares the name as a
            // global.
            if (!inProcedure() && !m_outer.procedure)
                m_unit->globalNames.push_back(name);
            all.body.statements.push_back(std::move(redim));
        } while (acceptOp(u","));
        endStatement();
        if (all.body.statements.size() == 1)
            return std::move(all.body.statements.front());
        carrier->branches.push_back(std::move(all));
        return carrier;
    }

    StmtPtr assignmentOrCall(bool isSet)
    {
        const Token &at = tok();
        std::size_t lastGroup = 0;
        // lastGroup ends up nonzero only when the target chain ends in an argument list.
        ExprPtr target = postfix(&lastGroup);
        if (acceptOp(u"=")) {
            auto assign = node<AssignStmt>(at);
            assign->target = std::move(target);
            assign->targetName = dynamic_cast<const NameExpr *>(assign->target.get());
            assign->isSet = isSet;
            assign->value = parseExpression();
            endStatement();
            return assign;
        }
        if (isSet)
            fail(err::ExpectedEquals);
        auto call = node<CallStmt>(at);
        // The statement ends right after the target, so the whole target is the call. `foo(a, b)`
        // used as a statement fails with ParenthesesOnSubCall.
        if (atStatementEnd()) {
            if (auto *asCall = dynamic_cast<CallExpr *>(target.get()); asCall && lastGroup) {
                if (asCall->args.size() > 1)
                    fail(err::ParenthesesOnSubCall);
                // `name (x)`: the parentheses belong to the argument, which is then passed by value.
                if (asCall->args.size() == 1 && asCall->args.front()) {
                    auto paren = node<ParenExpr>(at);
                    paren->inner = std::move(asCall->args.front());
                    asCall->args.front() = std::move(paren);
                }
            }
            call->call = std::move(target);
            return call;
        }
        // Arguments without parentheses; a parenthesised group last in the target starts the first argument.
        if (auto *asCall = dynamic_cast<CallExpr *>(target.get()); asCall && lastGroup) {
            m_pos = lastGroup;
            target = std::move(asCall->callee);
        }
        auto invocation = node<CallExpr>(at);
        invocation->callee = std::move(target);
        // Omitted arguments become null entries: `foo , 2` has a null first argument.
        do {
            if (isOp(u",") || atStatementEnd())
                invocation->args.push_back(nullptr);
            else
                invocation->args.push_back(parseExpression());
        } while (acceptOp(u","));
        endStatement();
        call->call = std::move(invocation);
        return call;
    }

    StmtPtr ifStatement()
    {
        const Token &at = tok();
        advance();
        auto result = node<IfStmt>(at);
        IfStmt::Branch first;
        first.condition = parseExpression();
        expectKw(Kw::Then, err::ExpectedThen);
        // Anything after Then other than a line end, including a colon, selects the single-line
        // form.
        if (tok().kind != Tok::Newline && tok().kind != Tok::End) {
            // The single-line form: statements separated by colons, then an optional Else part.
            ++m_singleLineIf;
            singleLineStatements(first.body);
            result->branches.push_back(std::move(first));
            if (acceptKw(Kw::Else))
                singleLineStatements(result->elseBody);
            --m_singleLineIf;
            // After the single-line form only a line end, a colon, or an Else belonging to an
            // enclosing single-line If may follow.
            if (tok().kind != Tok::Newline && tok().kind != Tok::End && tok().kind != Tok::Colon &&
                !(m_singleLineIf > 0 && isKw(Kw::Else)))
                fail(err::ExpectedEndOfStatement);
            return result;
        }
        parseBlock(first.body);
        result->branches.push_back(std::move(first));
        for (;;) {
            if (acceptKw(Kw::ElseIf)) {
                IfStmt::Branch branch;
                branch.condition = parseExpression();
                expectKw(Kw::Then, err::ExpectedThen);
                parseBlock(branch.body);
                result->branches.push_back(std::move(branch));
                continue;
            }
            if (acceptKw(Kw::Else)) {
                parseBlock(result->elseBody);
                continue;
            }
            break;
        }
        expectKw(Kw::End, err::ExpectedEnd);
        expectKw(Kw::If, err::ExpectedIf);
        endStatement();
        return result;
    }

    // Colons are skipped, and the loop stops at Else, leaving it for ifStatement.
    void singleLineStatements(Block &block)
    {
        Nesting nesting(*this);
        for (;;) {
            if (tok().kind == Tok::Newline || tok().kind == Tok::End || isKw(Kw::Else))
                return;
            if (tok().kind == Tok::Colon) {
                advance();
                continue;
            }
            appendTo(block, statement());
        }
    }

    StmtPtr selectStatement()
    {
        const Token &at = tok();
        advance();
        expectKw(Kw::Case, err::ExpectedCase);
        auto result = node<SelectStmt>(at);
        result->subject = parseExpression();
        expectLineEnd();
        skipSeparators();
        bool sawElse = false;
        // Case Else must be the last case; any Case after it fails with ExpectedEnd.
        while (acceptKw(Kw::Case)) {
            if (sawElse)
                fail(err::ExpectedEnd);
            SelectStmt::Case item;
            if (acceptKw(Kw::Else)) {
                sawElse = true;
            } else {
                do {
                    SelectStmt::Test test;
                    // `Case Is >= 5`: the operand is read at the concatenation level, so no
                    // further comparison is swallowed.
                    if (acceptKw(Kw::Is)) {
                        test.kind = SelectStmt::Test::Compare;
                        test.op = comparisonOperator();
                        if (test.op == Op::Is)
                            fail(err::Syntax);
                        test.low = concatenation();
                    } else {
                        test.low = parseExpression();
                        // `Case 1 To 5` makes a range test, and a plain value makes an equality
                        // test.
                        if (acceptKw(Kw::To)) {
                            test.kind = SelectStmt::Test::Range;
                            test.high = parseExpression();
                        }
                    }
                    item.tests.push_back(std::move(test));
                } while (acceptOp(u","));
            }
            parseBlock(item.body);
            result->cases.push_back(std::move(item));
        }
        expectKw(Kw::End, err::ExpectedEnd);
        expectKw(Kw::Select, err::ExpectedSelect);
        endStatement();
        return result;
    }

    // isOp compares the whole token text, so "<" never matches a "<=" token, whatever the order of
    // the table.
    Op comparisonOperator()
    {
        static const std::pair<const char16_t *, Op> operators[] = {
            {u"=", Op::Eq}, {u"<>", Op::Ne}, {u"<", Op::Lt}, {u">", Op::Gt}, {u"<=", Op::Le}, {u">=", Op::Ge},
        };
        for (const auto &[text, op] : operators) {
            if (acceptOp(QStringView(text)))
                return op;
        }
        fail(err::Syntax);
    }

    // The name after Next is skipped without checking that it matches the loop variable.
    void closeLoopName()
    {
        if (tok().kind == Tok::Identifier && !isReserved(tok().keyword))
            advance();
    }

    StmtPtr forStatement()
    {
        const Token &at = tok();
        advance();
        if (acceptKw(Kw::Each)) {
            auto result = node<ForEachStmt>(at);
            const Token &nameAt = tok();
            result->variable = nameNode(nameAt, identifier());
            expectKw(Kw::In, err::ExpectedIn);
            result->collection = parseExpression();
            expectLineEnd();
            // Loop kinds are 'f' for For and For Each, 'd' for Do and 'w' for While; exitStatement
            // checks them.
            loopBody(result->body, 'f');
            return result;
        }
        auto result = node<ForStmt>(at);
        const Token &nameAt = tok();
        // A reserved word cannot serve as the loop variable; InvalidForVariable reports it.
        if (tok().kind != Tok::Identifier || isReserved(tok().keyword))
            fail(err::InvalidForVariable);
        result->variable = nameNode(nameAt, identifier());
        expectOp(u"=", err::ExpectedEquals);
        result->from = parseExpression();
        expectKw(Kw::To, err::ExpectedTo);
        result->to = parseExpression();
        if (acceptKw(Kw::Step))
            result->step = parseExpression();
        expectLineEnd();
        loopBody(result->body, 'f');
        return result;
    }

    void loopBody(Block &body, char kind)
    {
        m_loops.push_back(kind);
        parseBlock(body);
        m_loops.pop_back();
        expectKw(Kw::Next, err::ExpectedNext);
        closeLoopName();
        endStatement();
    }

    StmtPtr doStatement()
    {
        const Token &at = tok();
        advance();
        auto result = node<DoStmt>(at);
        // A condition may come after Do or after Loop, but not both.
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            result->until = isKw(Kw::Until);
            advance();
            result->condition = parseExpression();
        }
        expectLineEnd();
        m_loops.push_back('d');
        parseBlock(result->body);
        m_loops.pop_back();
        expectKw(Kw::Loop, err::ExpectedLoop);
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            if (result->condition)
                fail(err::ExpectedEndOfStatement);
            result->until = isKw(Kw::Until);
            // A condition after Loop is tested after each pass, so the body runs at least once.
            result->testFirst = false;
            advance();
            result->condition = parseExpression();
        }
        endStatement();
        return result;
    }

    StmtPtr whileStatement()
    {
        const Token &at = tok();
        advance();
        auto result = node<DoStmt>(at);
        result->condition = parseExpression();
        expectLineEnd();
        // While...Wend becomes a DoStmt with its condition at the top, flagged so it can be told
        // apart.
        result->isWhileWend = true;
        m_loops.push_back('w');
        parseBlock(result->body);
        m_loops.pop_back();
        expectKw(Kw::Wend, err::ExpectedWend);
        endStatement();
        return result;
    }

    StmtPtr withStatement()
    {
        const Token &at = tok();
        advance();
        auto result = node<WithStmt>(at);
        result->object = parseExpression();
        // The With object gets a slot of its own. Members written with a leading dot read the
        // innermost With slot on m_withSlots.
        result->slot = newSlot();
        expectLineEnd();
        m_withSlots.push_back(result->slot);
        parseBlock(result->body);
        m_withSlots.pop_back();
        expectKw(Kw::End, err::ExpectedEnd);
        expectKw(Kw::With, err::ExpectedWith);
        endStatement();
        return result;
    }

    StmtPtr exitStatement()
    {
        const Token &at = tok();
        advance();
        auto result = node<ExitStmt>(at);
        // The search covers the whole loop stack, so Exit Do inside a While that is itself inside
        // a Do is accepted.
        auto inLoop = [&](char kind) { return std::find(m_loops.begin(), m_loops.end(), kind) != m_loops.end(); };
        auto procedureIs = [&](std::initializer_list<ProcedureDef::Kind> kinds) {
            return inProcedure() && std::find(kinds.begin(), kinds.end(), m_proc->kind) != kinds.end();
        };
        if (acceptKw(Kw::Do)) {
            if (!inLoop('d'))
                fail(err::InvalidExit);
            result->flow = Flow::ExitDo;
        } else if (acceptKw(Kw::For)) {
            if (!inLoop('f'))
                fail(err::InvalidExit);
            result->flow = Flow::ExitFor;
        } else if (acceptKw(Kw::Sub)) {
            // Exit Sub, Function and Property only check the kind of the enclosing procedure, and
            // leave flow at the node's default.
            if (!procedureIs({ProcedureDef::Kind::Sub}))
                fail(err::InvalidExit);
        } else if (acceptKw(Kw::Function)) {
            if (!procedureIs({ProcedureDef::Kind::Function}))
                fail(err::InvalidExit);
        } else if (acceptKw(Kw::Property)) {
            if (!procedureIs({ProcedureDef::Kind::PropertyGet, ProcedureDef::Kind::PropertyLet,
                              ProcedureDef::Kind::PropertySet}))
                fail(err::InvalidExit);
        } else {
            fail(err::Syntax);
        }
        endStatement();
        return result;
    }

    StmtPtr onErrorStatement()
    {
        const Token &at = tok();
        advance();
        expectKw(Kw::Error, err::Syntax);
        auto result = node<OnErrorStmt>(at);
        // Only `On Error Resume Next` and `On Error GoTo 0` are accepted; the literal must equal
        // 0.
        if (acceptKw(Kw::Resume)) {
            expectKw(Kw::Next, err::Syntax);
            result->resumeNext = true;
        } else {
            expectKw(Kw::GoTo, err::Syntax);
            if (tok().kind != Tok::Literal || tok().value.toDouble() != 0)
                fail(err::Syntax);
            advance();
        }
        endStatement();
        return result;
    }

    // ---- expressions ----
    static ExprPtr withoutParentheses(ExprPtr expression)
    {
        // Peels any number of nested parentheses: ((x)) becomes x.
        while (auto *paren = dynamic_cast<ParenExpr *>(expression.get()))
            expression = std::move(paren->inner);
        return expression;
    }

    ExprPtr binary(const Token &at, Op op, ExprPtr left, ExprPtr right)
    {
        auto result = node<BinaryExpr>(at);
        result->op = op;
        // The literal flags are taken from the operands as written, before their parentheses are
        // removed.
        result->leftLiteral = left->isLiteral();
        result->rightLiteral = right->isLiteral();
        // An operand's parentheses only group: the value is the same without the extra node.
        result->left = withoutParentheses(std::move(left));
        result->right = withoutParentheses(std::move(right));
        // These pointers point into child nodes owned by this node, so they stay valid as long as
        // it lives.
        if (const auto *literal = dynamic_cast<const LiteralExpr *>(result->left.get()))
            result->leftConstant = &literal->value;
        if (const auto *literal = dynamic_cast<const LiteralExpr *>(result->right.get()))
            result->rightConstant = &literal->value;
        return result;
    }

    // Precedence from lowest to highest: Imp, Eqv, Xor, Or, And, Not, comparisons, &, + and -,
    // Mod, \, * and /, unary sign, ^, and postfix.
    ExprPtr parseExpression()
    {
        Nesting nesting(*this);
        return imp();
    }

    template <typename Next>
    ExprPtr leftAssociative(Kw keyword, Op op, Next next)
    {
        // Each further operand folds into the left: `a Or b Or c` becomes (a Or b) Or c.
        ExprPtr left = (this->*next)();
        while (isKw(keyword)) {
            const Token &at = tok();
            advance();
            left = binary(at, op, std::move(left), (this->*next)());
        }
        return left;
    }

    ExprPtr imp() { return leftAssociative(Kw::Imp, Op::Imp, &Parser::eqv); }
    ExprPtr eqv() { return leftAssociative(Kw::Eqv, Op::Eqv, &Parser::xorLevel); }
    ExprPtr xorLevel() { return leftAssociative(Kw::Xor, Op::Xor, &Parser::orLevel); }
    ExprPtr orLevel() { return leftAssociative(Kw::Or, Op::Or, &Parser::andLevel); }
    ExprPtr andLevel() { return leftAssociative(Kw::And, Op::And, &Parser::notLevel); }

    ExprPtr notLevel()
    {
        // Not recurses for `Not Not x` and binds looser than comparisons, so `Not a = b` is Not (a
        // = b).
        if (isKw(Kw::Not)) {
            Nesting nesting(*this);
            auto result = node<UnaryExpr>(tok());
            advance();
            result->isNot = true;
            result->operand = notLevel();
            return result;
        }
        return comparison();
    }

    ExprPtr comparison()
    {
        // Comparisons chain from the left: `a = b = c` is (a = b) = c.
        ExprPtr left = concatenation();
        for (;;) {
            const Token &at = tok();
            Op op;
            if (isKw(Kw::Is)) {
                op = Op::Is;
                advance();
            } else if (tok().kind == Tok::Operator && (isOp(u"=") || isOp(u"<>") || isOp(u"<") || isOp(u">") ||
                                                       isOp(u"<=") || isOp(u">="))) {
                op = comparisonOperator();
            } else {
                return left;
            }
            left = binary(at, op, std::move(left), concatenation());
        }
    }

    ExprPtr concatenation()
    {
        ExprPtr left = additive();
        while (isOp(u"&")) {
            const Token &at = tok();
            advance();
            left = binary(at, Op::Concat, std::move(left), additive());
        }
        return left;
    }

    ExprPtr additive()
    {
        ExprPtr left = modulo();
        while (isOp(u"+") || isOp(u"-")) {
            const Token &at = tok();
            const Op op = isOp(u"+") ? Op::Add : Op::Sub;
            advance();
            left = binary(at, op, std::move(left), modulo());
        }
        return left;
    }

    ExprPtr modulo()
    {
        ExprPtr left = integerDivision();
        while (isKw(Kw::Mod)) {
            const Token &at = tok();
            advance();
            left = binary(at, Op::Mod, std::move(left), integerDivision());
        }
        return left;
    }

    ExprPtr integerDivision()
    {
        ExprPtr left = multiplicative();
        while (isOp(u"\\")) {
            const Token &at = tok();
            advance();
            left = binary(at, Op::IntDiv, std::move(left), multiplicative());
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = negation();
        while (isOp(u"*") || isOp(u"/")) {
            const Token &at = tok();
            const Op op = isOp(u"*") ? Op::Mul : Op::Div;
            advance();
            left = binary(at, op, std::move(left), negation());
        }
        return left;
    }

    ExprPtr negation()
    {
        // A sign binds looser than ^, so -2 ^ 2 is -(2 ^ 2). A plus sign adds no node.
        if (isOp(u"-") || isOp(u"+")) {
            Nesting nesting(*this);
            const Token &at = tok();
            const bool negate = isOp(u"-");
            advance();
            ExprPtr operand = negation();
            if (!negate)
                return operand;
            auto result = node<UnaryExpr>(at);
            result->operand = std::move(operand);
            return result;
        }
        return power();
    }

    ExprPtr power()
    {
        ExprPtr left = postfix();
        while (isOp(u"^")) {
            const Token &at = tok();
            advance();
            ExprPtr right;
            // A sign right after ^ applies to the next operand only: `2 ^ -3` is 2 ^ (-3).
            if (isOp(u"-") || isOp(u"+")) {
                const Token &signAt = tok();
                const bool negate = isOp(u"-");
                advance();
                right = postfix();
                if (negate) {
                    auto negated = node<UnaryExpr>(signAt);
                    negated->operand = std::move(right);
                    right = std::move(negated);
                }
            } else {
                right = postfix();
            }
            left = binary(at, Op::Pow, std::move(left), std::move(right));
        }
        return left;
    }

    // Called after "(" has been consumed. `f()` gives no arguments, while `f(, 2)` and `f(1, )`
    // hold null entries for the omitted ones.
    ArgList argumentList()
    {
        ArgList args;
        if (acceptOp(u")"))
            return args;
        do {
            if (isOp(u",") || isOp(u")"))
                args.push_back(nullptr);
            else
                args.push_back(parseExpression());
        } while (acceptOp(u","));
        expectOp(u")", err::ExpectedCloseParen);
        return args;
    }

    // A primary followed by member accesses and argument lists. `lastGroup` receives the token index of the
    // last argument list's "(" when the chain ends with one.
    ExprPtr postfix(std::size_t *lastGroup = nullptr)
    {
        Nesting nesting(*this);
        ExprPtr result = primary();
        const bool callable = dynamic_cast<NameExpr *>(result.get()) || dynamic_cast<MemberExpr *>(result.get()) ||
                              dynamic_cast<MeExpr *>(result.get());
        // Literals and parenthesised expressions cannot be followed by a member access or an
        // argument list.
        if (!callable)
            return result;
        for (;;) {
            // A dot preceded by a space is not a member access, so in `foo .x` the `.x` is a With
            // member passed as an argument.
            if (isOp(u".") && !tok().spaceBefore) {
                const Token &at = tok();
                advance();
                auto member = node<MemberExpr>(at);
                member->object = std::move(result);
                member->name = memberName();
                member->folded = member->name.toLower();
                result = std::move(member);
                // A member access after an argument list means the chain no longer ends in one:
                // `a(1).b`.
                if (lastGroup)
                    *lastGroup = 0;
            } else if (isOp(u"(")) {
                const Token &at = tok();
                const std::size_t start = m_pos;
                advance();
                auto call = node<CallExpr>(at);
                call->callee = std::move(result);
                call->args = argumentList();
                result = std::move(call);
                if (lastGroup)
                    *lastGroup = start;
            } else {
                return result;
            }
        }
    }

    ExprPtr primary()
    {
        const Token &at = tok();
        switch (tok().kind) {
        case Tok::Literal: {
            auto literal = node<LiteralExpr>(at);
            literal->value = tok().value;
            advance();
            return literal;
        }
        case Tok::Operator:
            if (acceptOp(u"(")) {
                auto paren = node<ParenExpr>(at);
                paren->inner = parseExpression();
                expectOp(u")", err::ExpectedCloseParen);
                return paren;
            }
            // A leading dot is allowed only inside a With.
            if (isOp(u".")) {
                if (m_withSlots.empty())
                    fail(err::Syntax);
                advance();
                auto member = node<MemberExpr>(at);
                member->withSlot = m_withSlots.back();
                member->name = memberName();
                member->folded = member->name.toLower();
                return member;
            }
            fail(err::ExpectedExpression);
        case Tok::Identifier:
            break;
        default:
            fail(err::ExpectedExpression);
        }
        auto literal = [&](Variant value) {
            auto result = node<LiteralExpr>(at);
            result->value = std::move(value);
            advance();
            return result;
        };
        switch (tok().keyword) {
        case Kw::True: return literal(Variant::boolean(true));
        case Kw::False: return literal(Variant::boolean(false));
        case Kw::Empty: return literal(Variant());
        case Kw::Null: return literal(Variant::null());
        case Kw::Nothing: return literal(Variant::nothing());
        case Kw::Me: {
            // Me is valid only inside a class, or when the outer scope supplies an object.
            if (!m_class && !m_outer.owner)
                fail(err::InvalidMe);
            advance();
            return node<MeExpr>(at);
        }
        case Kw::New: {
            advance();
            auto result = node<NewExpr>(at);
            result->className = identifier();
            return result;
        }
        default:
            break;
        }
        // Any remaining reserved keyword cannot start an expression.
        if (isReserved(tok().keyword))
            fail(err::ExpectedExpression);
        return nameNode(at, identifier());
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    ParseScope m_outer;
    std::unique_ptr<CodeUnit> m_unit;
    ProcedureDef *m_proc = nullptr;
    ClassDef *m_class = nullptr;
    std::vector<NameExpr *> m_names;
    std::vector<std::pair<NameExpr *, ProcedureDef *>> m_classNames;
    QHash<const ProcedureDef *, QHash<QString, int>> m_implicit; // undeclared names used in a procedure
    std::set<QString> m_procedureNames; // the global procedures so far, folded
    std::vector<int> m_withSlots;
    std::vector<char> m_loops;
    int m_depth = 0;
    int m_singleLineIf = 0;
    StackLimit m_stack;
};

} // namespace

// Each entry point builds a fresh Parser, so no state carries over between calls.
std::unique_ptr<CodeUnit> parseProgram(const QString &text, ParseScope scope)
{
    return Parser(text, scope).program();
}

// The expression is returned through the out parameter, while the unit owns the names and the
// global pseudo-procedure it was bound against.
std::unique_ptr<CodeUnit> parseExpression(const QString &text, ParseScope scope, ExprPtr &expression)
{
    return Parser(text, scope).expression(expression);
}

} // namespace tovan::vbs
