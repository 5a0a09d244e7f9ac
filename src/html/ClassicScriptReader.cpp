/*
 * Turns classic page-script code into page-model nodes. Line ends are normalised first; the
 * lexer's tokens then pass through a statement filter that decides where statements end, and a
 * recursive-descent reader builds nodes in the page's arena, adding each top-level statement and
 * function to the page. The filter supplies the ENDOFSTATEMENT the reader expects before every
 * statement, so both must agree on where statements begin. The reader keeps one token of
 * lookahead. The first error is reported with its line's text and column, and a thrown Stop then
 * unwinds the descent back to run.
 */
#include "ClassicScriptReader.h"

#include "html/ClassicLexer.h"
#include "html/PageModel.h"
#include "html/ReportWriter.h"

#include <optional>

namespace tovan::html {

namespace {

// Tokens that form a whole operand by themselves. The filter ends a statement at a line break
// before one of them, and startsExpression accepts them after return.
bool isValueToken(int type)
{
    switch (type) {
    case tok::FALSE: case tok::IDENTIFIER: case tok::NUL: case tok::NUMBER: case tok::STRING: case tok::THIS:
    case tok::TRUE:
        return true;
    default:
        return false;
    }
}

// Keywords that open a statement. A line break before one, outside parentheses and brackets, ends
// the statement before it. One right after '{' or ')' gets an ENDOFSTATEMENT inserted before it.
bool isStatementKeyword(int type)
{
    switch (type) {
    case tok::BREAK: case tok::CONTINUE: case tok::FOR: case tok::IF: case tok::RETURN: case tok::WHILE:
    case tok::WITH: case tok::VAR:
        return true;
    default:
        return false;
    }
}

// Decides where statements end: drops some tokens, turns some ";" and line ends into ENDOFSTATEMENT and inserts
// it before others, so that every statement reaches the reader behind one.
class StatementFilter
{
public:
    explicit StatementFilter(ClassicLexer &lexer) : m_lexer(lexer) {}

    // Loops until it has a token to give, since dropped ';' and line-end tokens go round again.
    // For "x = 1\n y = 2" the line end becomes ENDOFSTATEMENT: y is a value, and 1 can close one.
    // For "x = a +\n b" it is dropped, because '+' closes no value, so b stays in the expression.
    Token next()
    {
        for (;;) {
            // A token held back by insertStatementEnd or by the else check comes before any new
            // token from the lexer.
            Token token = m_pushedBack ? *std::exchange(m_pushedBack, std::nullopt) : m_lexer.next();
            if (token.type == tok::End)
                return handOn(token);
            if (token.type == ';') {
                // Inside a for header the reader expects the plain ';' separators.
                if (m_lexer.inForHeader())
                    return handOn(token);
                const int next = m_lexer.peek().type;
                // A ';' before '}', a line end or the end of code is dropped. The brace ends the
                // sequence, and the line end or the end decides on its own.
                if (next == '}' || next == tok::EOL || next == tok::End)
                    continue;
                // A ';' before else is dropped and lets that else through even though no '}'
                // precedes it, as in "if (a) b; else c".
                if (next == tok::ELSE) {
                    m_elseAllowed = true;
                    continue;
                }
                token.type = tok::ENDOFSTATEMENT;
                return handOn(token);
            }
            if (token.type == tok::EOL) {
                // A line end right after a statement end, or inside open parentheses or brackets,
                // ends nothing, so arguments and indexes can span lines.
                if (m_previous == tok::ENDOFSTATEMENT || m_lexer.openParentheses() > 0 || m_lexer.openBrackets() > 0)
                    continue;
                const int next = m_lexer.peek().type;
                // Blank lines and trailing line ends are dropped; only the last line end before a
                // real token decides.
                if (next == tok::End || next == tok::EOL)
                    continue;
                // As with ';', a line end before else is dropped and marks that else as allowed.
                if (next == tok::ELSE) {
                    m_elseAllowed = true;
                    continue;
                }
                // Otherwise a line end ends a statement only before a keyword that opens one, or
                // before a value when the token before the line end can close a value; any other
                // line end is dropped.
                if (isStatementKeyword(next) || (isValueToken(next) && endsValue(m_previous))) {
                    token.type = tok::ENDOFSTATEMENT;
                    return handOn(token);
                }
                continue;
            }
            // The first token after a statement end passes as it is.
            if (m_previous == tok::ENDOFSTATEMENT)
                return handOn(token);
            // The code's first token gets a statement end inserted before it, so run sees
            // ENDOFSTATEMENT first. A leading function is left alone, because run reads
            // definitions without one.
            if (m_previous == noToken && token.type != tok::FUNCTION)
                return insertStatementEnd(token);
            // After '{' or ')', a keyword or value starts a new statement, as in the body of "if
            // (a) b" or in "{ x = 1". This gives body and statementSequence the ENDOFSTATEMENT
            // they expect.
            if ((m_previous == '{' || m_previous == ')')
                && (isStatementKeyword(token.type) || isValueToken(token.type)))
                return insertStatementEnd(token);
            if (token.type == tok::ELSE) {
                // else is accepted after '}' or after a dropped ';' or line end. Any accepted else
                // clears the flag.
                if (m_previous == '}' || m_elseAllowed) {
                    m_elseAllowed = false;
                } else {
                    // A misplaced else is handed on as an Error token so the reader reports the
                    // error there; the else itself is held for the next call.
                    m_pushedBack = token;
                    token.type = tok::Error;
                    return handOn(token);
                }
            }
            // An unbraced statement after else needs its own ENDOFSTATEMENT for body(), as in
            // "else x = 1" or "else if (...)".
            if (m_previous == tok::ELSE && token.type != '{')
                return insertStatementEnd(token);
            return handOn(token);
        }
    }

private:
    // The value of m_previous before any token has been handed on.
    static constexpr int noToken = -1;

    // Tokens after which a line end followed by a value means a new statement: a value, a postfix
    // ++ or --, a closing ']', ')' or '}', or else.
    static bool endsValue(int previous)
    {
        return isValueToken(previous) || previous == tok::OP_INC || previous == tok::OP_DEC || previous == ']'
               || previous == ')' || previous == tok::ELSE || previous == '}';
    }
    // Every return of next() passes through here, so m_previous holds the type of the last token
    // the reader got.
    Token handOn(const Token &token)
    {
        m_previous = token.type;
        return token;
    }
    // Returns a zero-length ENDOFSTATEMENT at the position of `before` and holds `before` for the
    // next call. A report made at the inserted token shows the line and column of the token after
    // it.
    Token insertStatementEnd(const Token &before)
    {
        m_pushedBack = before;
        Token end = before;
        end.type = tok::ENDOFSTATEMENT;
        end.length = 0;
        return handOn(end);
    }

    ClassicLexer &m_lexer;
    // At most one token is held back at a time.
    std::optional<Token> m_pushedBack;
    int m_previous = noToken;
    // Set when a ';' or line end before else was dropped.
    bool m_elseAllowed = false;
};

// Thrown to leave the descent at the first error, once it is reported.
struct Stop
{
};

// An operand as the grammar sees it: a reference may be assigned to and followed by "[", a call may be followed
// by "." only, anything else is a value.
struct Operand
{
    enum Form { Value, Reference, Call };
    PageNode *node;
    Form form;
};

// Recursive-descent reader over the filtered tokens. Each method starts at m_current and leaves
// m_current on the first token it did not use.
class Reader
{
public:
    // The lexer must be built before the filter that reads from it; the order of m_lexer and
    // m_filter among the fields ensures this. The first advance fills m_current.
    Reader(PageModel &page, const QByteArray &code, int firstLine, ReportWriter &report, const QString &reportPath)
        : m_page(page), m_arena(page.arena()), m_report(report), m_reportPath(reportPath),
          m_lexer(code, firstLine, report, reportPath), m_filter(m_lexer)
    {
        advance();
    }

    // At top level the code is a run of statements, each after an ENDOFSTATEMENT, mixed with
    // function definitions; anything else is a syntax error. A normal end returns an
    // empty-initialised ReaderStop. After an error it holds false with the offset and line of the
    // token the reader stopped at.
    ReaderStop run()
    {
        try {
            for (;;) {
                if (m_current.type == tok::End)
                    return {};
                if (m_current.type == tok::ENDOFSTATEMENT) {
                    advance();
                    m_page.addStatement(statement());
                } else if (m_current.type == tok::FUNCTION) {
                    m_page.addFunction(functionDefinition());
                } else {
                    fail(QStringLiteral("Syntax error"));
                }
            }
        } catch (const Stop &) {
            return {false, m_current.start, m_current.line};
        }
    }

private:
    // Counts nesting; past the limit the code is "too complex" rather than a risk to the stack.
    class Nesting
    {
    public:
        // Each call of statement, body, expressionOperand and prefixed, and each parenthesised
        // primary, takes one level, so past maxNesting the reader fails. The destructor gives the
        // level back when the method leaves.
        explicit Nesting(Reader &reader) : m_reader(reader)
        {
            if (++m_reader.m_depth > ClassicScriptReader::maxNesting)
                m_reader.fail(QStringLiteral("Expression too complex"));
        }
        ~Nesting() { --m_reader.m_depth; }

    private:
        Reader &m_reader;
    };

    // Reports "<what> at <token name>", e.g. "Syntax error at ';'", with the current token's line,
    // that line's text and the token's column, then throws Stop. For an inserted statement end,
    // the position shown is that of the following token.
    [[noreturn]] void fail(const QString &what)
    {
        const QByteArray &code = m_lexer.code();
        // Scans from the line's start to the first CR or LF, so the report quotes one line only.
        qsizetype lineEnd = m_current.lineStart;
        while (lineEnd < code.size() && code[lineEnd] != '\r' && code[lineEnd] != '\n')
            ++lineEnd;
        m_report.codeError(m_reportPath, m_current.line,
                           QStringLiteral("%1 at %2").arg(what, tokenReportName(m_current.type)),
                           code.mid(m_current.lineStart, lineEnd - m_current.lineStart), m_current.column());
        throw Stop{};
    }

    void advance() { m_current = m_filter.next(); }
    bool at(int type) const { return m_current.type == type; }
    // Consumes a token of the given type and returns it, or fails with a syntax error at the
    // current token.
    Token expect(int type)
    {
        if (!at(type))
            fail(QStringLiteral("Syntax error"));
        const Token token = m_current;
        advance();
        return token;
    }
    // The token's bytes exactly as they stand in the code.
    QByteArray textOf(const Token &token) const { return m_lexer.code().mid(token.start, token.length); }
    QString nameOf(const Token &token) const { return QString::fromUtf8(textOf(token)); }

    // Nodes made from a token take that token's line and column; callers fill in the name, text
    // and operands they need.
    PageNode *node(NodeKind kind, const Token &first, std::initializer_list<PageNode *> operands = {})
    {
        PageNode *made = m_arena.make(kind, {}, {}, first.line, first.column());
        made->operands.assign(operands.begin(), operands.end());
        return made;
    }
    // Nodes built around an earlier node take that node's position, so a + b is placed at a and
    // a.b() at a.
    PageNode *nodeAt(NodeKind kind, const PageNode &first, std::initializer_list<PageNode *> operands)
    {
        PageNode *made = m_arena.make(kind, {}, {}, first.line, first.column);
        made->operands.assign(operands.begin(), operands.end());
        return made;
    }
    // A reference used for its value is wrapped in a VariableRef node. Targets of assignments,
    // with and for-in keep the bare reference. Values and calls pass unchanged.
    PageNode *value(const Operand &operand)
    {
        return operand.form == Operand::Reference ? nodeAt(NodeKind::VariableRef, *operand.node, {operand.node})
                                                  : operand.node;
    }

    // Reads "function name(a, b) { ... }" into a ScriptFunction node. Its operands are the
    // FormalArgs node and, when the body is not empty, the statement list. Each function also gets
    // an arguments array, a caller property and a hidden functionResult property as members.
    PageNode *functionDefinition()
    {
        const Token keyword = expect(tok::FUNCTION);
        const Token name = expect(tok::IDENTIFIER);
        PageNode *function = node(NodeKind::ScriptFunction, keyword);
        function->name = nameOf(name);
        function->description = QStringLiteral("user defined function - NOT CALLED BY THIS PAGE");
        function->members.push_back(m_page.makeArray(QStringLiteral("arguments")));
        function->members.push_back(
            m_arena.make(NodeKind::Property, QStringLiteral("caller"), QStringLiteral("built-in property")));
        PageNode *result = m_arena.make(NodeKind::Property, QStringLiteral("functionResult"));
        result->hidden = true;
        function->members.push_back(result);
        const Token open = expect('(');
        PageNode *parameters = node(NodeKind::FormalArgs, open);
        if (at(tok::IDENTIFIER)) {
            // Parameter names are kept as one comma-joined text: "(a, b)" gives "a,b".
            parameters->text = textOf(expect(tok::IDENTIFIER));
            while (at(',')) {
                advance();
                parameters->text += ',' + textOf(expect(tok::IDENTIFIER));
            }
        }
        expect(')');
        function->operands.push_back(parameters);
        expect('{');
        // An empty body adds no operand, leaving the parameters as the only one.
        if (!at('}'))
            function->operands.push_back(statementSequence());
        expect('}');
        return function;
    }

    // One or more statements, each after its ENDOFSTATEMENT; the list ends at the first token that
    // is not one, usually '}'. The list is placed at its first ENDOFSTATEMENT.
    PageNode *statementSequence()
    {
        PageNode *list = node(NodeKind::StatementList, m_current);
        do {
            expect(tok::ENDOFSTATEMENT);
            list->operands.push_back(statement());
        } while (at(tok::ENDOFSTATEMENT));
        return list;
    }

    // A braced block or a single statement. "{}" gives an Empty node at the brace. An unbraced
    // statement must follow the ENDOFSTATEMENT that the filter puts after ')' or else.
    PageNode *body()
    {
        Nesting nesting(*this);
        if (at('{')) {
            const Token open = m_current;
            advance();
            if (at('}')) {
                advance();
                return node(NodeKind::Empty, open);
            }
            PageNode *list = statementSequence();
            expect('}');
            return list;
        }
        expect(tok::ENDOFSTATEMENT);
        return statement();
    }

    // Loop bodies are wrapped in an IterationBlock placed at the body's first token.
    PageNode *loopBody()
    {
        const Token first = m_current;
        PageNode *inner = body();
        return node(NodeKind::IterationBlock, first, {inner});
    }

    // Keywords pick their statement. Any other start is read as an expression, which becomes an
    // assignment only when it is a reference followed by an assignment operator. expression()
    // never consumes '=', so "a = b = c" stops before the second '='.
    PageNode *statement()
    {
        Nesting nesting(*this);
        const Token first = m_current;
        switch (m_current.type) {
        case tok::IF: {
            advance();
            expect('(');
            PageNode *condition = expression();
            expect(')');
            PageNode *then = body();
            // An else right after the then-body makes an IfElse with three operands; If has two.
            if (!at(tok::ELSE))
                return node(NodeKind::If, first, {condition, then});
            advance();
            return node(NodeKind::IfElse, first, {condition, then, body()});
        }
        case tok::FOR:
            return forStatement();
        case tok::WHILE: {
            advance();
            expect('(');
            PageNode *condition = expression();
            expect(')');
            return node(NodeKind::While, first, {condition, loopBody()});
        }
        case tok::WITH: {
            advance();
            expect('(');
            // The with object must be a reference such as a or a.b; a call alone fails.
            PageNode *object = reference();
            expect(')');
            return node(NodeKind::With, first, {object, body()});
        }
        case tok::RETURN:
            advance();
            // return takes a value only when the next token can start one, so "return }" gives a
            // Return node with no operand.
            return startsExpression() ? node(NodeKind::Return, first, {expression()}) : node(NodeKind::Return, first);
        case tok::BREAK:
            advance();
            return node(NodeKind::Break, first);
        case tok::CONTINUE:
            advance();
            return node(NodeKind::Continue, first);
        case tok::VAR:
            return varStatement();
        default:
            break;
        }
        const Operand operand = expressionOperand();
        if (operand.form == Operand::Reference)
            if (const std::optional<NodeKind> kind = assignmentKind(m_current.type)) {
                advance();
                // The target stays a bare reference, and the assignment is placed at it.
                return nodeAt(*kind, *operand.node, {operand.node, expression()});
            }
        // A lone reference used as a statement is read for its value, so "a" becomes a
        // VariableRef.
        return value(operand);
    }

    // Maps '=' and the compound assignment tokens to node kinds; any other token means this is not
    // an assignment.
    static std::optional<NodeKind> assignmentKind(int type)
    {
        switch (type) {
        case '=': return NodeKind::Assign;
        case tok::ASSIGN_ADD: return NodeKind::AssignAdd;
        case tok::ASSIGN_SUBTRACT: return NodeKind::AssignSubtract;
        case tok::ASSIGN_MULTIPLY: return NodeKind::AssignMultiply;
        case tok::ASSIGN_DIVIDE: return NodeKind::AssignDivide;
        case tok::ASSIGN_MOD: return NodeKind::AssignMod;
        case tok::ASSIGN_SHL: return NodeKind::AssignShl;
        case tok::ASSIGN_SHR: return NodeKind::AssignShr;
        case tok::ASSIGN_SHRR: return NodeKind::AssignShrr;
        case tok::ASSIGN_BITWISE_AND: return NodeKind::AssignAnd;
        case tok::ASSIGN_BITWISE_OR: return NodeKind::AssignOr;
        case tok::ASSIGN_BITWISE_XOR: return NodeKind::AssignXOr;
        default: return std::nullopt;
        }
    }

    // "var x = e" gives one DefineVarAndAssign named x. "var a, b" gives a StatementList of
    // DefineVar nodes, each placed at its name. An initialiser is taken only after the first name,
    // and the method returns right after it.
    PageNode *varStatement()
    {
        const Token keyword = expect(tok::VAR);
        const Token name = expect(tok::IDENTIFIER);
        if (at('=')) {
            advance();
            PageNode *assign = node(NodeKind::DefineVarAndAssign, keyword, {expression()});
            assign->name = nameOf(name);
            return assign;
        }
        PageNode *list = node(NodeKind::StatementList, keyword);
        Token each = name;
        for (;;) {
            PageNode *define = node(NodeKind::DefineVar, each);
            define->name = nameOf(each);
            list->operands.push_back(define);
            if (!at(','))
                return list;
            advance();
            each = expect(tok::IDENTIFIER);
        }
    }

    // The lexer is in for-header mode here, so ';' arrives as ';'. An empty part becomes an Empty
    // node at the token that closes it. The For node's operands are the initialiser, condition,
    // step and IterationBlock.
    PageNode *forStatement()
    {
        const Token keyword = expect(tok::FOR);
        expect('(');
        PageNode *initializer = nullptr;
        // "for (var k in o)" and "for (var i = 0; ...)" share the same opening; an IN after the
        // name picks the for-in form.
        if (at(tok::VAR)) {
            advance();
            const Token name = expect(tok::IDENTIFIER);
            if (at(tok::IN))
                return forIn(keyword, nameOf(name), true);
            expect('=');
            initializer = node(NodeKind::DefineVarAndAssign, name, {expression()});
            initializer->name = nameOf(name);
        } else if (at(';')) {
            initializer = node(NodeKind::Empty, m_current);
        } else {
            PageNode *target = reference();
            // Only a plain name can be a for-in variable, so "for (a.b in o)" falls through to
            // expect('=') and fails at in.
            if (target->kind == NodeKind::GetObjectRef && at(tok::IN))
                return forIn(keyword, target->name, false);
            expect('=');
            initializer = nodeAt(NodeKind::Assign, *target, {target, expression()});
        }
        expect(';');
        PageNode *condition = nullptr;
        if (at(';'))
            condition = node(NodeKind::Empty, m_current);
        else
            condition = expression();
        expect(';');
        PageNode *step = at(')') ? node(NodeKind::Empty, m_current) : expression();
        expect(')');
        return node(NodeKind::For, keyword, {initializer, condition, step, loopBody()});
    }

    // ForVarIn keeps the variable's name and sets flag to 1 when it was declared with var. The
    // object must be a reference.
    PageNode *forIn(const Token &keyword, const QString &variable, bool declared)
    {
        expect(tok::IN);
        PageNode *object = reference();
        expect(')');
        PageNode *loop = node(NodeKind::ForVarIn, keyword, {object, loopBody()});
        loop->name = variable;
        loop->flag = declared ? 1 : 0;
        return loop;
    }

    // Tokens that can open an expression: prefix operators, '(', new, the built-in calls and the
    // value tokens.
    bool startsExpression() const
    {
        switch (m_current.type) {
        case '(': case '-': case '+': case '!': case tok::OP_INC: case tok::OP_DEC: case tok::NEW:
        case tok::ESCAPE: case tok::EVAL: case tok::ISNAN: case tok::PARSEFLOAT: case tok::PARSEINT:
        case tok::UNESCAPE:
            return true;
        default:
            return isValueToken(m_current.type);
        }
    }

    PageNode *expression() { return value(expressionOperand()); }

    // binary(1) reads the whole operator chain, and a '?' after it makes a Condition node at the
    // condition's position. The false branch is read by expression() again, so in "a ? b : c ? d :
    // e" the second conditional becomes the false branch.
    Operand expressionOperand()
    {
        Nesting nesting(*this);
        Operand condition = binary(1);
        if (!at('?'))
            return condition;
        advance();
        PageNode *whenTrue = expression();
        expect(':');
        PageNode *whenFalse = expression();
        PageNode *first = value(condition);
        return {nodeAt(NodeKind::Condition, *first, {first, whenTrue, whenFalse}), Operand::Value};
    }

    // Precedence runs from 10, binding tightest, down to 1. flag separates variants of one kind.
    struct BinaryOperator
    {
        int precedence;
        NodeKind kind;
        int flag = 0;
    };
    static std::optional<BinaryOperator> binaryOperator(int type)
    {
        switch (type) {
        case '*': return BinaryOperator{10, NodeKind::Multiply};
        case '/': return BinaryOperator{10, NodeKind::Divide};
        case '%': return BinaryOperator{10, NodeKind::Mod};
        case '+': return BinaryOperator{9, NodeKind::Add};
        case '-': return BinaryOperator{9, NodeKind::Subtract};
        case tok::OP_SHL: return BinaryOperator{8, NodeKind::ShiftLeft};
        case tok::OP_SHR: return BinaryOperator{8, NodeKind::ShiftRight};
        // >>> shares ShiftRight with >> and is told apart by flag 1.
        case tok::OP_SHRR: return BinaryOperator{8, NodeKind::ShiftRight, 1};
        case tok::OP_LT: return BinaryOperator{7, NodeKind::LT};
        case tok::OP_LE: return BinaryOperator{7, NodeKind::LE};
        case tok::OP_GT: return BinaryOperator{7, NodeKind::GT};
        case tok::OP_GE: return BinaryOperator{7, NodeKind::GE};
        case tok::OP_EQ: return BinaryOperator{6, NodeKind::EQ};
        case tok::OP_NE: return BinaryOperator{6, NodeKind::NE};
        case '&': return BinaryOperator{5, NodeKind::BitAnd};
        case '^': return BinaryOperator{4, NodeKind::BitXOr};
        case '|': return BinaryOperator{3, NodeKind::BitOr};
        case tok::OP_LAND: return BinaryOperator{2, NodeKind::LogicalAnd};
        case tok::OP_LOR: return BinaryOperator{1, NodeKind::LogicalOr};
        default: return std::nullopt;
        }
    }

    // Operators group from the left: an operator of at least `minPrecedence` joins the operands seen so far.
    Operand binary(int minPrecedence)
    {
        // For "a - b - c", the first '-' (9) reads b through binary(10), which stops at the second
        // '-' because 9 < 10; this gives (a - b), and the loop then joins c to make ((a - b) - c).
        // For "a + b * c", binary(10) takes '*' (10), giving a + (b * c). Each call raises the
        // minimum, so this recursion is at most eleven calls deep.
        Operand left = unary();
        for (;;) {
            const std::optional<BinaryOperator> op = binaryOperator(m_current.type);
            if (!op || op->precedence < minPrecedence)
                return left;
            advance();
            // The right operand is read before the left one is wrapped, and the joined node is
            // placed at the left operand.
            PageNode *right = value(binary(op->precedence + 1));
            PageNode *first = value(left);
            PageNode *joined = nodeAt(op->kind, *first, {first, right});
            joined->flag = op->flag;
            left = {joined, Operand::Value};
        }
    }

    Operand unary()
    {
        const Token first = m_current;
        if (first.type == '-' || first.type == '!' || first.type == '+' || first.type == tok::OP_INC
            || first.type == tok::OP_DEC)
            return prefixed(first);
        Operand operand = primary(false);
        // Postfix ++ and -- may repeat, each wrapping the value read so far. The kind is chosen
        // before the operator token is consumed.
        while (at(tok::OP_INC) || at(tok::OP_DEC)) {
            PageNode *target = value(operand);
            operand = {nodeAt(at(tok::OP_INC) ? NodeKind::Increment : NodeKind::Decrement, *target, {target}),
                       Operand::Value};
            advance();
        }
        return operand;
    }

    // Prefix operators recurse through unary without limit ("- - - x"), so each counts one nesting
    // level. Unary '+' builds no node and only yields its operand's value.
    Operand prefixed(const Token &first)
    {
        Nesting nesting(*this);
        switch (first.type) {
        case '-':
            advance();
            return {node(NodeKind::Negate, first, {value(unary())}), Operand::Value};
        case '!':
            advance();
            return {node(NodeKind::Not, first, {value(unary())}), Operand::Value};
        case '+':
            advance();
            return {value(unary()), Operand::Value};
        default: {
            advance();
            PageNode *step = node(first.type == tok::OP_INC ? NodeKind::Increment : NodeKind::Decrement, first,
                                  {value(unary())});
            // flag 1 marks the prefix form of ++ and --; the postfix nodes made in unary do not
            // set it.
            step->flag = 1;
            return {step, Operand::Value};
        }
        }
    }

    // Reads a primary in reference context and fails unless it ends as a reference: "f().x"
    // passes, "f()" does not.
    PageNode *reference()
    {
        const Operand operand = primary(true);
        if (operand.form != Operand::Reference)
            fail(QStringLiteral("Syntax error"));
        return operand.node;
    }

    // A parenthesised, comma-separated list of zero or more expressions, kept in an Args node
    // placed at '('.
    PageNode *arguments()
    {
        PageNode *args = node(NodeKind::Args, expect('('));
        if (!at(')')) {
            args->operands.push_back(expression());
            while (at(',')) {
                advance();
                args->operands.push_back(expression());
            }
        }
        expect(')');
        return args;
    }

    // Keeps the built-in's own text. Each built-in takes one argument, and parseInt may take a
    // second after a comma. The result is a Call, so only '.' may follow it.
    Operand builtInCall(const Token &first)
    {
        PageNode *call = node(NodeKind::CallBuiltIn, first);
        call->text = textOf(first);
        advance();
        expect('(');
        call->operands.push_back(expression());
        if (first.type == tok::PARSEINT && at(',')) {
            advance();
            call->operands.push_back(expression());
        }
        expect(')');
        return {call, Operand::Call};
    }

    // A literal, a reference, a call or a parenthesised expression, with the member accesses and calls after it.
    // In a reference context only references start it.
    Operand primary(bool referenceOnly)
    {
        const Token first = m_current;
        Operand operand{nullptr, Operand::Value};
        switch (first.type) {
        // A name followed by '(' is a call whose only operand is the Args node; otherwise it is a
        // GetObjectRef reference.
        case tok::IDENTIFIER:
            advance();
            if (at('(')) {
                PageNode *call = node(NodeKind::CallMethod, first, {arguments()});
                call->name = nameOf(first);
                operand = {call, Operand::Call};
            } else {
                PageNode *ref = node(NodeKind::GetObjectRef, first);
                ref->name = nameOf(first);
                operand = {ref, Operand::Reference};
            }
            break;
        case tok::THIS:
            advance();
            operand = {node(NodeKind::GetThisRef, first), Operand::Reference};
            break;
        case '(': {
            advance();
            Nesting nesting(*this);
            if (referenceOnly) {
                operand = {reference(), Operand::Reference};
            } else {
                operand = expressionOperand();
                // Parentheses keep a reference a reference, so "(a).b" and "(a) = 1" work. A call
                // inside them becomes a plain value, after which no '.' is taken.
                if (operand.form == Operand::Call)
                    operand.form = Operand::Value;
            }
            expect(')');
            break;
        }
        case tok::ESCAPE: case tok::EVAL: case tok::ISNAN: case tok::PARSEFLOAT: case tok::PARSEINT:
        case tok::UNESCAPE:
            // Built-in calls and literals are never references, so in reference context they fail
            // at once.
            if (referenceOnly)
                fail(QStringLiteral("Syntax error"));
            operand = builtInCall(first);
            break;
        default:
            if (referenceOnly)
                fail(QStringLiteral("Syntax error"));
            // Literals come back as values, with no member access after them.
            return literal();
        }
        return memberAccesses(operand);
    }

    // Applies ".name", ".'name'", ".name(args)" and "[index]" from left to right. '.' is taken
    // after a reference or a call; '[' and a quoted member only after a reference. For
    // "a.b(1).c[2]" this gives GetObjectRef a, CallMethod b on it, GetDotObjectRef c, then
    // GetIndexedObject with 2.
    Operand memberAccesses(Operand operand)
    {
        for (;;) {
            if (at('.') && operand.form != Operand::Value) {
                advance();
                if (at(tok::STRING) && operand.form == Operand::Reference) {
                    QByteArray text = textOf(m_current);
                    PageNode *ref = nodeAt(NodeKind::GetDotObjectRef, *operand.node, {operand.node});
                    // Drops the token's first and last byte, the quote characters around the name,
                    // so a.'x' names member x.
                    ref->name = QString::fromUtf8(text.mid(1, text.size() - 2));
                    advance();
                    operand = {ref, Operand::Reference};
                    continue;
                }
                const Token member = expect(tok::IDENTIFIER);
                if (at('(')) {
                    // A method call on an object has two operands, the object and the Args node; a
                    // call on a plain name has only the Args node.
                    PageNode *call = nodeAt(NodeKind::CallMethod, *operand.node, {operand.node, arguments()});
                    call->name = nameOf(member);
                    operand = {call, Operand::Call};
                } else {
                    PageNode *ref = nodeAt(NodeKind::GetDotObjectRef, *operand.node, {operand.node});
                    ref->name = nameOf(member);
                    operand = {ref, Operand::Reference};
                }
            } else if (at('[') && operand.form == Operand::Reference) {
                advance();
                PageNode *index = expression();
                expect(']');
                operand = {nodeAt(NodeKind::GetIndexedObject, *operand.node, {operand.node, index}),
                           Operand::Reference};
            } else {
                return operand;
            }
        }
    }

    // Builds literal nodes; any other token here is a syntax error.
    Operand literal()
    {
        const Token first = m_current;
        switch (first.type) {
        case tok::TRUE:
        case tok::FALSE: {
            advance();
            PageNode *boolean = node(NodeKind::Boolean, first);
            boolean->flag = first.type == tok::TRUE ? 1 : 0;
            return {boolean, Operand::Value};
        }
        case tok::NUL:
            advance();
            return {node(NodeKind::Null, first), Operand::Value};
        case tok::STRING:
        case tok::NUMBER: {
            advance();
            PageNode *literalNode = node(first.type == tok::STRING ? NodeKind::String : NodeKind::Number, first);
            // Numbers and strings keep the token's text as written.
            literalNode->text = textOf(first);
            return {literalNode, Operand::Value};
        }
        case tok::NEW: {
            advance();
            const Token className = expect(tok::IDENTIFIER);
            PageNode *args = at('(') ? arguments() : nullptr;
            const QString name = nameOf(className);
            // new Date and new String give DateObject and String nodes with no operands; their
            // arguments are read but not kept. Any other class gives a NewObject, which holds the
            // Args node when parentheses followed.
            if (name == QLatin1StringView("Date"))
                return {node(NodeKind::DateObject, first), Operand::Value};
            if (name == QLatin1StringView("String"))
                return {node(NodeKind::String, first), Operand::Value};
            PageNode *made = node(NodeKind::NewObject, first);
            made->name = name;
            if (args)
                made->operands.push_back(args);
            return {made, Operand::Value};
        }
        default:
            fail(QStringLiteral("Syntax error"));
        }
    }

    PageModel &m_page;
    PageArena &m_arena;
    ReportWriter &m_report;
    const QString &m_reportPath;
    // Must be declared before m_filter, which is built from it.
    ClassicLexer m_lexer;
    StatementFilter m_filter;
    // The one token of lookahead; every method reads it and moves on with advance or expect.
    Token m_current;
    // Current nesting level, raised and lowered only by Nesting.
    int m_depth = 0;
};

} // namespace

ReaderStop ClassicScriptReader::read(PageModel &page, const QByteArray &code, int firstLine, ReportWriter &report,
                                     const QString &reportPath)
{
    // Line ends are normalised first, so the lexer counts lines by CR and fail's line scan stops
    // at the CR. The normalised copy outlives the reader, whose lexer keeps a reference to it.
    const QByteArray normalised = normaliseLineEnds(code);
    Reader reader(page, normalised, firstLine, report, reportPath);
    return reader.run();
}

} // namespace tovan::html
