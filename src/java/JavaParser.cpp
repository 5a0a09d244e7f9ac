/*
 * Reads Java text in one pass and reports its types, fields, methods, constructors, anonymous
 * classes and their ends to a JavaStructureBuilder. It parses statements and expressions only as
 * far as they can hold declarations. The lexer feeds a TokenStream whose buffer allows look-ahead.
 * The recursive-descent Parser speculates and rewinds with Speculation, keeps type texts and
 * labels in an arena that ArenaMark cuts back, and recovers from errors at members and statements.
 * Nesting plus open expression brackets is capped; passing the cap, ending inside a type body or
 * the lexer stopping fails the parse, while a builder returning false only halts it.
 */
#include "java/JavaParser.h"

#include "java/JavaLexer.h"
#include "java/JavaLineSource.h"
#include "java/JavaStructureBuilder.h"

#include <string>
#include <vector>

namespace tovan {

namespace {

// Tokens with as much look-ahead as a speculative scan needs. Consumed tokens are dropped unless a speculation
// may come back to them, so the buffer stays as small as the longest look-ahead.
class TokenStream
{
public:
    // The stream keeps a reference to the lexer, so the lexer must be built first and outlive it.
    explicit TokenStream(JavaLexer &lexer) : m_lexer(lexer) {}

    // Once halted, the lexer is no longer asked: every peek returns the one stored halt token,
    // placed at the last taken token's position, whatever `ahead` is.
    const JavaToken &peek(size_t ahead = 0)
    {
        if (m_halted) {
            m_haltToken.position = m_last;
            return m_haltToken;
        }
        // Lexes lazily: only as many tokens are read as the deepest look-ahead so far has asked
        // for.
        while (m_position + ahead >= m_buffer.size())
            m_buffer.push_back(m_lexer.next());
        return m_buffer[m_position + ahead];
    }
    JavaToken take()
    {
        const JavaToken token = peek();
        // The end token is never consumed, so loops that take until atEnd() stop there and every
        // later peek sees it again.
        if (m_halted || token.kind == JavaTokenKind::End)
            return token;
        ++m_position;
        m_last = token.position;
        m_lastEnd = {token.position.line, token.position.column + token.length};
        // Outside speculation, consumed tokens are dropped in batches once 64 have piled up.
        // During a speculation they must stay, because reset() moves back to an index inside the
        // buffer.
        if (m_speculations == 0 && m_position >= 64) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + qsizetype(m_position));
            m_position = 0;
        }
        return token;
    }
    // Marks nest: each mark() raises the count that blocks trimming and each reset() lowers it, so
    // an inner speculation cannot free tokens an outer one still needs.
    size_t mark()
    {
        ++m_speculations;
        return m_position;
    }
    void reset(size_t mark)
    {
        m_position = mark;
        --m_speculations;
    }
    void halt() { m_halted = true; }
    bool halted() const { return m_halted; }
    JavaPosition lastPosition() const { return m_last; }

private:
    JavaLexer &m_lexer;
    std::vector<JavaToken> m_buffer;
    size_t m_position = 0;
    int m_speculations = 0;
    bool m_halted = false;
    JavaToken m_haltToken;
    JavaPosition m_last;
    JavaPosition m_lastEnd;
};

// Restores the stream on leaving a speculative look-ahead.
class Speculation
{
public:
    // Scope-bound: whatever a look-ahead consumed is given back when this object dies, so a
    // speculative check never moves the real parse position, even on an early return.
    explicit Speculation(TokenStream &tokens) : m_tokens(tokens), m_mark(tokens.mark()) {}
    ~Speculation() { m_tokens.reset(m_mark); }

private:
    TokenStream &m_tokens;
    size_t m_mark;
};

enum class BodyKind { Class, Interface, Enum, Record, Annotation };

struct TypeBody
{
    BodyKind kind;
    QByteArrayView name;
    int headerIndent;
    size_t componentsBegin = 0; // record components among the parameter slots
    size_t componentsEnd = 0;
};

// Stops of an expression scan at its own nesting level, besides ";" and closing brackets.
enum ExpressionStop : unsigned {
    StopNone = 0,
    StopComma = 1,
    StopColon = 2,
    StopArrow = 4,
};

// Open brackets of an expression scan; a creation's argument list and a switch head say what their "{" opens.
struct Bracket
{
    // Only CreationArguments uses the type and label fields; the other kinds carry the kind alone.
    enum Kind : quint8 { Paren, Square, Brace, CreationArguments, SwitchHead } kind;
    size_t typeOffset = 0; // CreationArguments: the created type's text in the arena
    size_t typeLength = 0;
    JavaPosition typePosition;
    // For a creation, the anonymous class's label: the declarator name, a space and the type in
    // square brackets, kept in the arena.
    size_t labelOffset = 0;
    size_t labelLength = 0;
};

// A parameter or record component waiting to be reported. Its type text is kept as an arena offset
// and length, not a view, because the arena's buffer may move as it grows.
struct ParameterSlot
{
    size_t typeOffset;
    size_t typeLength;
    JavaName name;
};

bool isPrimitive(JavaKeyword word)
{
    switch (word) {
    case JavaKeyword::Boolean:
    case JavaKeyword::Byte:
    case JavaKeyword::Char:
    case JavaKeyword::Short:
    case JavaKeyword::Int:
    case JavaKeyword::Long:
    case JavaKeyword::Float:
    case JavaKeyword::Double:
        return true;
    default:
        return false;
    }
}

// Maps a keyword to its JavaModifier bit. Any keyword that is not a modifier gives 0, which
// parseModifiers takes as its cue to look for other modifiers or stop.
quint32 modifierBit(JavaKeyword word)
{
    switch (word) {
    case JavaKeyword::Abstract: return JavaModifier::Abstract;
    case JavaKeyword::Final: return JavaModifier::Final;
    case JavaKeyword::Public: return JavaModifier::Public;
    case JavaKeyword::Protected: return JavaModifier::Protected;
    case JavaKeyword::Private: return JavaModifier::Private;
    case JavaKeyword::Static: return JavaModifier::Static;
    case JavaKeyword::Transient: return JavaModifier::Transient;
    case JavaKeyword::Volatile: return JavaModifier::Volatile;
    case JavaKeyword::Native: return JavaModifier::Native;
    case JavaKeyword::Synchronized: return JavaModifier::Synchronized;
    case JavaKeyword::Strictfp: return JavaModifier::Strictfp;
    case JavaKeyword::Default: return JavaModifier::Default;
    default: return 0;
    }
}

// A look-ahead gives up after this many tokens, so damaged text costs no more than linear time.
constexpr int kLookAheadLimit = 2000;

// Recursive-descent reader over the token stream. Lexer, stream, arena and error state are all
// members, so one Parser serves one run().
class Parser
{
public:
    Parser(JavaLineSource &source, JavaStructureBuilder &builder)
        : m_lexer(source), m_tokens(m_lexer), m_builder(builder)
    {
        // The lexer asks the builder before each token. A builder that wants to stop thus ends
        // lexing, and run() reports that as a failure through m_lexer.stopped().
        m_lexer.setKeepGoing([this] { return m_builder.keepGoing(); });
    }

    JavaParseResult run()
    {
        parseCompilationUnit();
        JavaParseResult result;
        // A failed parse always carries a first error: when none was counted, the end of the last
        // line read is used as its position.
        result.failed = m_gaveUp || m_lexer.stopped();
        if (result.failed && m_errors == 0)
            error(m_lexer.endPosition());
        result.errors = m_errors;
        result.firstError = m_firstError;
        // The builder hears of the failure only once, after the whole parse has unwound.
        if (result.failed)
            m_builder.parseFailed(m_firstError);
        return result;
    }

private:
    // Token helpers.
    const JavaToken &peek(size_t ahead = 0) { return m_tokens.peek(ahead); }
    JavaToken take() { return m_tokens.take(); }
    bool atEnd() { return peek().kind == JavaTokenKind::End; }
    bool atOp(quint16 op, size_t ahead = 0) { return peek(ahead).isOp(op); }
    bool at(JavaKeyword word, size_t ahead = 0) { return peek(ahead).is(word); }
    bool takeOp(quint16 op)
    {
        if (!atOp(op))
            return false;
        take();
        return true;
    }
    // stopping() is true while the stream is halted, or while a statement list that found a member
    // head at a line start is unwinding. The unwinding lasts until a member loop clears
    // m_unwinding.
    bool stopping() { return m_unwinding || m_tokens.halted(); }

    // Every error is counted, but only the first one records its position.
    void error(JavaPosition where)
    {
        if (m_errors++ == 0)
            m_firstError = where;
    }
    void errorHere() { error(peek().position); }
    // Giving up is final: the failure flag is set and the stream halted, so parse loops that test
    // stopping() or halted() wind down.
    void giveUp()
    {
        m_gaveUp = true;
        m_tokens.halt();
    }
    // A declaration call returned false: the parse ends at once, unfailed.
    void accept(bool goOn)
    {
        if (!goOn)
            m_tokens.halt();
    }

    // Nesting guard for recursive constructs.
    class Nesting
    {
    public:
        // Each recursive construct adds its cost: 4 for class bodies, blocks and switch bodies, 2
        // for statements, 1 for type arguments. When the sum plus the open expression brackets
        // passes kJavaMaxNesting, one error is recorded and the parse gives up, which bounds
        // recursion on deep or damaged text.
        Nesting(Parser &parser, int cost) : m_parser(parser), m_cost(cost)
        {
            m_parser.m_nesting += cost;
            // The m_gaveUp test keeps the guards entered after giving up from counting further
            // errors.
            if (m_parser.m_nesting + int(m_parser.m_brackets.size()) > kJavaMaxNesting && !m_parser.m_gaveUp) {
                m_parser.errorHere();
                m_parser.giveUp();
            }
        }
        ~Nesting() { m_parser.m_nesting -= m_cost; }

    private:
        Parser &m_parser;
        int m_cost;
    };

    // The arena keeps type texts and labels while a declaration is read; it is cut back when the
    // declaration has been reported, so it only grows with nesting.
    class ArenaMark
    {
    public:
        // Restores the arena and the slot list to their sizes at construction. Speculative checks
        // and finished declarations thus leave none of their type texts or parameter slots behind.
        explicit ArenaMark(Parser &parser)
            : m_parser(parser), m_arena(parser.m_arena.size()), m_slots(parser.m_slots.size())
        {
        }
        ~ArenaMark()
        {
            m_parser.m_arena.resize(m_arena);
            m_parser.m_slots.resize(m_slots);
        }

    private:
        Parser &m_parser;
        size_t m_arena;
        size_t m_slots;
    };

    // The view points into the arena's buffer and is good only until the arena next grows, so
    // callers build it just before passing it to the builder.
    QByteArrayView arenaText(size_t offset, size_t length) const
    {
        return QByteArrayView(m_arena.data() + offset, qsizetype(length));
    }
    // One vector is reused on each call, so the returned span is good only until the next
    // parameterViews call.
    std::span<const JavaParameter> parameterViews(size_t begin, size_t end)
    {
        m_parameterViews.clear();
        for (size_t i = begin; i < end; ++i)
            m_parameterViews.push_back({arenaText(m_slots[i].typeOffset, m_slots[i].typeLength), m_slots[i].name});
        return m_parameterViews;
    }
    static JavaName nameOf(const JavaToken &token) { return {token.view(), token.position}; }

    // Compilation unit.
    void parseCompilationUnit()
    {
        // Top level: a stray ';' or '}' is passed over, imports are skipped to their ';', and
        // anything else must be a package, module or type declaration, or it is recovered as a
        // member.
        while (!atEnd()) {
            if (takeOp(';'))
                continue;
            if (atOp('}')) { // a stray brace between types
                errorHere();
                take();
                continue;
            }
            if (at(JavaKeyword::Import)) {
                skipPast(';');
                continue;
            }
            // The first token, taken before the modifiers, gives the indent of the header line,
            // which parseClassBody compares with stray closing braces.
            const JavaToken first = peek();
            const quint32 modifiers = parseModifiers();
            // Annotations may stand before a package clause or module, so modifiers are read first
            // and then dropped for these.
            if (at(JavaKeyword::Package)) {
                skipPast(';');
                continue;
            }
            if (peek().isWord("module") || (peek().isWord("open") && peek(1).isWord("module"))) {
                skipModule();
                continue;
            }
            if (!parseTypeDeclaration(modifiers, first.lineIndent)) {
                errorHere();
                recoverMember();
            }
            // A member head found inside an unclosed body unwinds up to here. At top level the
            // flag is cleared so the next declaration is read normally.
            m_unwinding = false;
        }
    }

    // Skips up to and past the next `op`, or to the end of the text when there is none.
    void skipPast(quint16 op)
    {
        while (!atEnd() && !atOp(op))
            take();
        takeOp(op);
    }

    // A module declaration holds no types; it is skipped to its '{' and then past its matching
    // '}'.
    void skipModule()
    {
        while (!atEnd() && !atOp('{'))
            take();
        skipBalanced('{', '}');
    }

    // Skips from an opening bracket to its match (or the end of the text).
    void skipBalanced(quint16 open, quint16 close)
    {
        if (!atOp(open))
            return;
        // Depth starts at 0 and the first token taken is `open`, so it reaches 1 at once and the
        // matching close returns it to 0. "{ a { b } }" returns just after the last '}'.
        int depth = 0;
        while (!atEnd()) {
            const JavaToken token = take();
            if (token.isOp(open))
                ++depth;
            else if (token.isOp(close) && --depth == 0)
                return;
        }
    }

    // Like skipBalanced, for a look-ahead: false when the match is not within `limit` tokens.
    bool skipBalancedWithin(quint16 open, quint16 close, int limit)
    {
        // Starts at depth 0 like skipBalanced, so the caller must stand on `open`. The limit keeps
        // the look-ahead of atMemberDeclaration bounded.
        int depth = 0;
        for (int i = 0; i < limit && !atEnd(); ++i) {
            const JavaToken token = take();
            if (token.isOp(open))
                ++depth;
            else if (token.isOp(close) && --depth == 0)
                return true;
        }
        return false;
    }

    // Annotations: "@" name, optionally with arguments in parentheses.
    bool atAnnotation() { return atOp('@') && !at(JavaKeyword::Interface, 1); }
    void skipAnnotation()
    {
        take();
        if (peek().isIdentifier())
            take();
        // A qualified annotation name such as "@a.b.C" is taken one dot and name at a time.
        while (atOp('.') && peek(1).isIdentifier()) {
            take();
            take();
        }
        if (atOp('('))
            skipBalanced('(', ')');
    }
    void skipAnnotations()
    {
        while (atAnnotation())
            skipAnnotation();
    }

    bool atContextualModifier()
    {
        // "sealed" is an ordinary identifier unless a keyword, an '@' or "non" follows it, as in
        // "sealed class" or "sealed interface".
        if (peek().isWord("sealed"))
            return peek(1).kind == JavaTokenKind::Keyword || peek(1).isOp('@') || peek(1).isWord("non");
        return atNonSealed();
    }
    bool atNonSealed()
    {
        const JavaToken &non = peek();
        if (!non.isWord("non") || !peek(1).isOp('-') || !peek(2).isWord("sealed"))
            return false;
        // The lexer gives "non-sealed" as three tokens, and they count as the modifier only when
        // written together. The '-' must sit on the same line right after the three letters of
        // "non", and "sealed" in the next column. "non - sealed" stays a subtraction.
        return peek(1).position.line == non.position.line && peek(1).position.column == non.position.column + 3
            && peek(2).position.column == non.position.column + 4;
    }

    // Collects modifier bits and skips annotations, in any order, until a token that is neither.
    // The result is 0 when there are none.
    quint32 parseModifiers()
    {
        quint32 modifiers = 0;
        for (;;) {
            if (atAnnotation()) {
                skipAnnotation();
            } else if (const quint32 bit = modifierBit(peek().keyword)) {
                // "synchronized (" is a statement, "default:" a label: neither is a modifier.
                if ((bit == JavaModifier::Synchronized && atOp('(', 1))
                    || (bit == JavaModifier::Default && (atOp(':', 1) || atOp(OpArrow, 1))))
                    return modifiers;
                modifiers |= bit;
                take();
            } else if (atNonSealed()) {
                modifiers |= JavaModifier::NonSealed;
                take();
                take();
                take();
            } else if (atContextualModifier()) {
                modifiers |= JavaModifier::Sealed;
                take();
            } else {
                return modifiers;
            }
        }
    }

    // "record" is a contextual word: it starts a record only as "record Name(" or "record Name<".
    bool atRecordDeclaration() { return peek().isWord("record") && peek(1).isIdentifier() && (atOp('(', 2) || atOp('<', 2)); }

    bool atTypeDeclaration()
    {
        return at(JavaKeyword::Class) || at(JavaKeyword::Interface) || at(JavaKeyword::Enum)
            || (atOp('@') && at(JavaKeyword::Interface, 1)) || atRecordDeclaration();
    }

    // A class, interface, enum, annotation type or record after its modifiers; false when none starts here.
    bool parseTypeDeclaration(quint32 modifiers, int headerIndent)
    {
        // Annotation types, enums and records add a modifier bit so the builder can tell them from
        // plain interfaces and classes.
        BodyKind kind;
        if (at(JavaKeyword::Class)) {
            kind = BodyKind::Class;
        } else if (at(JavaKeyword::Interface)) {
            kind = BodyKind::Interface;
        } else if (at(JavaKeyword::Enum)) {
            kind = BodyKind::Enum;
            modifiers |= JavaModifier::EnumType;
        } else if (atOp('@') && at(JavaKeyword::Interface, 1)) {
            // Here the '@' is taken; the "interface" keyword is taken below with the others.
            take();
            kind = BodyKind::Annotation;
            modifiers |= JavaModifier::AnnotationType;
        } else if (atRecordDeclaration()) {
            kind = BodyKind::Record;
            modifiers |= JavaModifier::RecordType;
        } else {
            return false;
        }
        take();
        // A keyword with no name after it: the rest is skipped as a member, yet true is returned
        // because a declaration did start.
        if (!peek().isIdentifier()) {
            errorHere();
            recoverMember();
            return true;
        }
        const JavaToken name = take();
        // Record components and their type texts stay in the slots and the arena for the whole
        // body, because a compact constructor reports them again.
        ArenaMark arenaMark(*this);
        TypeBody body{kind, name.view(), headerIndent};
        if (atOp('<'))
            skipTypeParameters();
        if (kind == BodyKind::Record) {
            body.componentsBegin = m_slots.size();
            if (!parseParameters()) {
                recoverMember();
                return true;
            }
            body.componentsEnd = m_slots.size();
        }
        // The rest of the header (extends, implements, permits) names types only.
        while (!atOp('{')) {
            // The header ends in ';', '}' or the end instead of a body. This is an error, and only
            // a ';' is taken, so a '}' is left for the enclosing body.
            if (atEnd() || atOp(';') || atOp('}')) {
                errorHere();
                takeOp(';');
                return true;
            }
            // Parenthesized parts of the header, such as annotation arguments, are skipped whole.
            if (atOp('('))
                skipBalanced('(', ')');
            else
                take();
        }
        // Annotation types are reported as interfaces, and enums and records as classes; the
        // modifier bits added above tell them apart.
        const bool isInterface = kind == BodyKind::Interface || kind == BodyKind::Annotation;
        accept(isInterface ? m_builder.interfaceDeclared(nameOf(name), modifiers)
                           : m_builder.classDeclared(nameOf(name), modifiers));
        // Each record component is reported as a private final field right after its record and
        // before any member. The loop stops early if a report halts the parse.
        for (size_t i = body.componentsBegin; i < body.componentsEnd && !m_tokens.halted(); ++i)
            accept(m_builder.fieldDeclared(m_slots[i].name, JavaModifier::Private | JavaModifier::Final));
        parseClassBody(body);
        return true;
    }

    // Works like skipBalanced for '<' and '>'. A '{' or ';' inside means the list was never
    // closed: an error at that token, which is consumed.
    void skipTypeParameters()
    {
        int depth = 0;
        while (!atEnd()) {
            const JavaToken token = take();
            if (token.isOp('<'))
                ++depth;
            else if (token.isOp('>') && --depth == 0)
                return;
            else if (token.isOp('{') || token.isOp(';')) {
                error(token.position);
                return;
            }
        }
    }

    void parseClassBody(const TypeBody &body)
    {
        // A halted stream leaves the body unread, so the builder gets no endOfClass for it.
        if (m_tokens.halted())
            return;
        Nesting nesting(*this, 4);
        // Anonymous class labels use the name of the declarator being initialized. A class body
        // starts without one and restores the outer name on leaving, so a field's name does not
        // leak into nested members.
        const QByteArrayView outerDeclarator = m_declaratorName;
        m_declaratorName = {};
        // Errors counted before the body lets the stray-brace rule below react only to errors
        // within this body.
        const int errorsBefore = m_errors;
        take(); // "{"
        if (body.kind == BodyKind::Enum)
            parseEnumConstants(body);
        for (;;) {
            m_unwinding = false;
            // The text ends inside a body: one error, unless already halted, and the parse gives
            // up, which marks it failed.
            if (atEnd()) {
                if (!m_tokens.halted()) {
                    errorHere();
                    giveUp();
                }
                break;
            }
            if (atOp('}')) {
                // After an error in this body, a "}" indented deeper than the type's header belongs to a member
                // the error broke up, not to the type: the members after it stay in the type.
                if (m_errors > errorsBefore && peek().lineIndent > body.headerIndent) {
                    errorHere();
                    take();
                    continue;
                }
                const JavaToken close = take();
                m_builder.endOfClass(close.position);
                break;
            }
            parseMember(body);
        }
        m_declaratorName = outerDeclarator;
    }

    // Reads the constants after an enum's '{', reporting each as a public static final field. It
    // stops after ';', before '}', or at the first token that is not a constant, from which the
    // members are then read.
    void parseEnumConstants(const TypeBody &body)
    {
        while (!m_tokens.halted()) {
            skipAnnotations();
            if (takeOp(';') || atOp('}'))
                return;
            if (!peek().isIdentifier()) {
                // No constants, or a damaged list: the members follow.
                errorHere();
                return;
            }
            const JavaToken constant = take();
            accept(m_builder.fieldDeclared(nameOf(constant),
                                           JavaModifier::Public | JavaModifier::Static | JavaModifier::Final));
            if (atOp('('))
                parseParenthesized();
            // A constant with a body is an anonymous class labelled by the constant and the enum,
            // "RED [Color]". Its type is the enum's name placed at the constant's position.
            if (atOp('{') && !m_tokens.halted()) {
                ArenaMark arenaMark(*this);
                const size_t labelOffset = m_arena.size();
                m_arena.append(constant.text, size_t(constant.length)).append(" [");
                m_arena.append(body.name.data(), size_t(body.name.size())).append("]");
                accept(m_builder.anonymousClass(arenaText(labelOffset, m_arena.size() - labelOffset),
                                                {body.name, constant.position}));
                // The body's header indent is that of the line holding its '{', so stray braces
                // deeper than that line are treated as broken members.
                parseClassBody({BodyKind::Class, {}, peek().lineIndent});
            }
            if (takeOp(','))
                continue;
            if (takeOp(';') || atOp('}'))
                return;
            errorHere();
            return;
        }
    }

    void parseMember(const TypeBody &body)
    {
        // Taken before anything is consumed, for the indent of the member's header line.
        const JavaToken first = peek();
        if (takeOp(';'))
            return;
        // An initializer block, static or not, is parsed only for the declarations nested in it;
        // the block itself is reported to nobody.
        if (atOp('{') || (at(JavaKeyword::Static) && atOp('{', 1))) {
            if (at(JavaKeyword::Static))
                take();
            parseBlock();
            return;
        }
        // Frees this member's type and parameter texts once it has been reported.
        ArenaMark arenaMark(*this);
        quint32 modifiers = parseModifiers();
        if (parseTypeDeclaration(modifiers, first.lineIndent))
            return;
        // Type parameters of a generic method or constructor stand before the return type or name
        // and are skipped.
        if (atOp('<'))
            skipTypeParameters();
        if (peek().isIdentifier() && atOp('(', 1)) {
            // Only the type's own name makes a constructor; any other is a statement out of place.
            if (peek().view() != body.name) {
                errorHere();
                recoverMember();
                return;
            }
            const JavaToken name = take();
            parseConstructor(modifiers, name, 0, 0, false);
            return;
        }
        // A compact record constructor, "Name {", takes the record's components as its parameters.
        if (body.kind == BodyKind::Record && peek().isIdentifier() && peek().view() == body.name && atOp('{', 1)) {
            const JavaToken name = take();
            parseConstructor(modifiers, name, body.componentsBegin, body.componentsEnd, true);
            return;
        }
        // The return type text starts here in the arena; parseMethod measures it from this offset.
        const size_t typeOffset = m_arena.size();
        if (at(JavaKeyword::Void)) {
            take();
            m_arena.append("void");
        } else if (!parseType(false)) {
            errorHere();
            recoverMember();
            return;
        }
        if (!peek().isIdentifier()) {
            errorHere();
            recoverMember();
            return;
        }
        // A type and name followed by '(' make a method; anything else is read as field
        // declarators.
        if (atOp('(', 1)) {
            const JavaToken name = take();
            parseMethod(modifiers, typeOffset, name);
            return;
        }
        // Fields: several declarators share one type, and commas at an initializer's top level
        // separate them.
        parseDeclarators(modifiers, StopComma);
        // While stopping, a missing ';' is not reported again, because the unwinding or halt
        // already accounts for it.
        if (!takeOp(';') && !stopping()) {
            errorHere();
            recoverMember();
        }
    }

    // Reports a constructor and parses its body. A compact constructor uses the given component
    // slots and has no parameter list or throws clause.
    void parseConstructor(quint32 modifiers, const JavaToken &name, size_t componentsBegin, size_t componentsEnd,
                          bool compact)
    {
        size_t begin = componentsBegin;
        size_t end = componentsEnd;
        if (!compact) {
            begin = m_slots.size();
            if (!parseParameters()) {
                recoverMember();
                return;
            }
            end = m_slots.size();
            skipThrows();
        }
        accept(m_builder.constructorDeclared(modifiers, nameOf(name), parameterViews(begin, end)));
        if (atOp('{')) {
            parseBlock();
        } else {
            errorHere();
            recoverMember();
        }
        // The end is reported unless the builder's own answer halted the parse. After giving up it
        // is still reported, at the last token taken.
        if (!m_tokens.halted() || m_gaveUp)
            m_builder.endOfConstructor(m_tokens.lastPosition());
    }

    // The return type's text runs from typeOffset to the arena's end, since it was the last thing
    // appended before the name.
    void parseMethod(quint32 modifiers, size_t typeOffset, const JavaToken &name)
    {
        size_t typeLength = m_arena.size() - typeOffset;
        const size_t begin = m_slots.size();
        if (!parseParameters()) {
            recoverMember();
            return;
        }
        const size_t end = m_slots.size();
        // Old-style array return, "int m()[]": the dimensions belong to the return type.
        if (atOp('[') && atOp(']', 1)) {
            // The parameter texts lie after the return type in the arena, so the type is first
            // copied to the arena's end and the dimensions are appended there. For example, "int
            // m(String s)[]" reports "int[]".
            const size_t copyOffset = m_arena.size();
            m_arena.resize(copyOffset + typeLength);
            m_arena.replace(copyOffset, typeLength, m_arena, typeOffset, typeLength);
            while (atOp('[') && atOp(']', 1)) {
                take();
                take();
                m_arena.append("[]");
            }
            typeOffset = copyOffset;
            typeLength = m_arena.size() - copyOffset;
        }
        skipThrows();
        accept(m_builder.methodDeclared(modifiers, arenaText(typeOffset, typeLength), nameOf(name),
                                        parameterViews(begin, end)));
        if (at(JavaKeyword::Default)) { // an annotation element's default value
            take();
            scanExpression(StopNone);
        }
        // ';' ends an abstract, interface or native method, and '{' opens a body; anything else is
        // skipped as a member.
        if (atOp(';')) {
            take();
        } else if (atOp('{')) {
            parseBlock();
        } else {
            errorHere();
            recoverMember();
        }
        // As for constructors, endOfMethod comes only when the builder did not halt the parse.
        if (!m_tokens.halted() || m_gaveUp)
            m_builder.endOfMethod(m_tokens.lastPosition());
    }

    // Skips the throws clause up to the body, a ';', a '}', an annotation element's "default" or
    // the end.
    void skipThrows()
    {
        if (!at(JavaKeyword::Throws))
            return;
        take();
        while (!atEnd() && !atOp('{') && !atOp(';') && !atOp('}') && !at(JavaKeyword::Default))
            take();
    }

    // "(" parameters ")": each parameter's type text goes to the arena and a slot.
    bool parseParameters()
    {
        // Without '(' there is no list to skip; the caller recovers the member.
        if (!takeOp('(')) {
            errorHere();
            return false;
        }
        if (takeOp(')'))
            return true;
        for (;;) {
            skipAnnotations();
            // "final" and annotations may come in any order before a parameter's type.
            while (at(JavaKeyword::Final) || atAnnotation()) {
                if (atAnnotation())
                    skipAnnotation();
                else
                    take();
            }
            const size_t typeOffset = m_arena.size();
            if (!parseType(true)) {
                errorHere();
                skipToClosingParen();
                return false;
            }
            if (at(JavaKeyword::This)) { // a receiver parameter names no variable
                take();
                // A receiver parameter, "Outer this", has its type text removed and gets no slot.
                m_arena.resize(typeOffset);
            } else if (peek().isIdentifier()) {
                const JavaToken name = take();
                // Old-style dimensions after the name are added to the parameter's type, so "int
                // a[]" is reported with "int[]".
                while (atOp('[') && atOp(']', 1)) {
                    take();
                    take();
                    m_arena.append("[]");
                }
                m_slots.push_back({typeOffset, m_arena.size() - typeOffset, nameOf(name)});
            } else {
                errorHere();
                skipToClosingParen();
                return false;
            }
            if (takeOp(','))
                continue;
            if (takeOp(')'))
                return true;
            // Any other token after a parameter: the list is skipped and false tells the caller to
            // recover the member.
            errorHere();
            skipToClosingParen();
            return false;
        }
    }

    // Called inside a list whose '(' is already taken, so depth starts at 1. It stops without
    // consuming at '{', ';' or '}', so that recovery still sees them.
    void skipToClosingParen()
    {
        int depth = 1;
        while (!atEnd() && !atOp('{') && !atOp(';') && !atOp('}')) {
            const JavaToken token = take();
            if (token.isOp('('))
                ++depth;
            else if (token.isOp(')') && --depth == 0)
                return;
        }
    }

    // A type, its text appended to the arena: primitive or qualified name with type arguments, array dimensions,
    // and with `varargs` a trailing "...". Annotations are read and dropped. False when no type starts here.
    bool parseType(bool varargs, bool diamond = false)
    {
        skipAnnotations();
        const JavaToken &first = peek();
        // Token texts are joined without spaces, except around wildcard bounds: "java.util.Map<K,
        // V>[]" becomes "java.util.Map<K,V>[]".
        if (isPrimitive(first.keyword)) {
            m_arena.append(first.text, size_t(first.length));
            take();
        } else if (first.isIdentifier()) {
            for (;;) {
                const JavaToken part = take();
                m_arena.append(part.text, size_t(part.length));
                if (atOp('<') && !parseTypeArguments(diamond))
                    return false;
                if (!atOp('.'))
                    break;
                // A dot followed by neither a name nor '@', as in ".class", ends the type and
                // leaves the dot to the caller.
                size_t ahead = 1;
                // Annotations may stand after the dot: "Map.@Nullable Entry".
                if (!peek(ahead).isIdentifier() && !peek(ahead).isOp('@'))
                    break;
                take();
                skipAnnotations();
                if (!peek().isIdentifier())
                    return false;
                m_arena.push_back('.');
            }
        } else {
            return false;
        }
        // Array dimensions, each possibly after simple annotations, as in "String @A []". The
        // look-ahead finds "[]" before taking anything, so a lone '[' that starts an index is left
        // alone.
        for (;;) {
            size_t ahead = 0;
            while (peek(ahead).isOp('@') && peek(ahead + 1).isIdentifier())
                ahead += 2; // only simple annotations can stand before "[]"
            if (!peek(ahead).isOp('[') || !peek(ahead + 1).isOp(']'))
                break;
            skipAnnotations();
            take();
            take();
            m_arena.append("[]");
        }
        // "..." is accepted only where `varargs` allows it, which is for parameters.
        if (varargs && atOp(OpEllipsis)) {
            skipAnnotations();
            take();
            m_arena.append("...");
        }
        return true;
    }

    // Reads "<...>" into the arena, with ',' between arguments and " extends " or " super " for
    // wildcard bounds. An empty "<>" succeeds only when `diamond` allows it. Any other token fails
    // the whole type.
    bool parseTypeArguments(bool diamond)
    {
        Nesting nesting(*this, 1);
        take(); // "<"
        m_arena.push_back('<');
        if (atOp('>')) {
            take();
            m_arena.push_back('>');
            return diamond;
        }
        for (;;) {
            // Once the stream is halted, no further arguments are read and the type fails.
            if (m_tokens.halted())
                return false;
            skipAnnotations();
            if (atOp('?')) {
                take();
                m_arena.push_back('?');
                skipAnnotations();
                if (at(JavaKeyword::Extends) || at(JavaKeyword::Super)) {
                    m_arena.append(at(JavaKeyword::Extends) ? " extends " : " super ");
                    take();
                    if (!parseType(false))
                        return false;
                }
            } else if (!parseType(false)) {
                return false;
            }
            if (atOp(',')) {
                take();
                m_arena.push_back(',');
                continue;
            }
            if (atOp('>')) {
                take();
                m_arena.push_back('>');
                return true;
            }
            return false;
        }
    }

    // Declarators after a type: name, "[]"s, "= initializer", separated by commas. One field event each.
    void parseDeclarators(quint32 modifiers, unsigned stops)
    {
        // A missing name is an error; the caller's ';' check then recovers.
        for (;;) {
            if (!peek().isIdentifier()) {
                errorHere();
                return;
            }
            const JavaToken name = take();
            // Dimensions after a name are skipped, since fields are reported without a type.
            while (atOp('[') && atOp(']', 1)) {
                take();
                take();
            }
            accept(m_builder.fieldDeclared(nameOf(name), modifiers));
            if (takeOp('=')) {
                // While the initializer is scanned, its declarator's name labels any anonymous
                // class created in it. "Runnable r = new Runnable() {...}" gives "r [Runnable]".
                const QByteArrayView outer = m_declaratorName;
                m_declaratorName = name.view();
                scanExpression(stops);
                m_declaratorName = outer;
            }
            if (stopping() || !atOp(','))
                return;
            take();
        }
    }

    // Blocks and statements.
    void parseBlock()
    {
        // A missing '}' is an error unless the text ended or the parse is stopping, since either
        // already explains it.
        Nesting nesting(*this, 4);
        const QByteArrayView outerDeclarator = m_declaratorName;
        // A block starts with no declarator name, so an anonymous class in a lambda body inside an
        // initializer is not labelled with the field.
        m_declaratorName = {};
        take(); // "{"
        parseStatements(false);
        if (!stopping() && !takeOp('}') && !atEnd())
            errorHere();
        m_declaratorName = outerDeclarator;
    }

    // Reads statements until '}', the end or stopping. Inside a switch group it also stops at the
    // next "case" or "default", which parseSwitchBody handles.
    void parseStatements(bool inSwitch)
    {
        for (;;) {
            if (stopping() || atEnd() || atOp('}'))
                return;
            if (inSwitch && (at(JavaKeyword::Case) || at(JavaKeyword::Default)))
                return;
            if (peek().lineStart && atMemberDeclaration()) {
                // A body left open while typing ends where a line starts the next member.
                errorHere();
                m_unwinding = true;
                return;
            }
            parseStatement();
        }
    }

    // Does a member declaration (not a statement) start here? Words no statement starts with, or a method's head.
    bool atMemberDeclaration()
    {
        // Both the stream and the arena are restored on every return, whatever the answer.
        Speculation speculation(m_tokens);
        ArenaMark arenaMark(*this);
        for (;;) {
            const JavaKeyword word = peek().keyword;
            // These words are taken as a member's start at once, with no further look-ahead.
            if (word == JavaKeyword::Public || word == JavaKeyword::Protected || word == JavaKeyword::Private
                || word == JavaKeyword::Static || word == JavaKeyword::Native || word == JavaKeyword::Transient
                || word == JavaKeyword::Volatile || word == JavaKeyword::Void)
                return true;
            // "synchronized" without '(' is a modifier, not a synchronized statement.
            if (word == JavaKeyword::Synchronized && !atOp('(', 1))
                return true;
            if (atAnnotation())
                skipAnnotation();
            else if (word == JavaKeyword::Final || word == JavaKeyword::Abstract)
                take();
            else
                break;
        }
        // After modifiers, a '<' can only open a generic method's type parameters.
        if (atOp('<'))
            return true;
        // A constructor's head is a name, a balanced "(...)", an optional throws clause and then
        // '{'. Any other member head is a type, a name and '(', such as "int size(". A call like
        // "foo(x);" has no type before its name.
        if (peek().isIdentifier() && atOp('(', 1)) { // a constructor's head: "Name(...) {"
            take();
            // A parameter list longer than the look-ahead limit counts as no member.
            if (!skipBalancedWithin('(', ')', kLookAheadLimit))
                return false;
            skipThrows();
            return atOp('{');
        }
        // "yield f(x);" is a statement.
        return !peek().isWord("yield") && parseType(false) && peek().isIdentifier() && atOp('(', 1);
    }

    // A local declaration is a type followed by a name, as in "List<String> xs" or "int i", and is
    // checked speculatively. "yield" not followed by '=' starts none.
    bool atLocalVariableDeclaration()
    {
        const JavaToken &first = peek();
        if (first.isWord("yield") && !atOp('=', 1))
            return false;
        // Only a name, a primitive or an annotation can start a type, so other tokens are ruled
        // out without speculating.
        if (!first.isIdentifier() && !isPrimitive(first.keyword) && !atAnnotation())
            return false;
        Speculation speculation(m_tokens);
        ArenaMark arenaMark(*this);
        return parseType(false) && peek().isIdentifier();
    }

    bool atLocalModifiers()
    {
        return at(JavaKeyword::Final) || at(JavaKeyword::Abstract) || at(JavaKeyword::Static)
            || at(JavaKeyword::Strictfp) || atAnnotation() || atContextualModifier();
    }

    void parseStatement()
    {
        // Each statement level costs 2 against the nesting cap, so deeply nested statements give
        // up instead of overflowing the stack.
        Nesting nesting(*this, 2);
        if (stopping())
            return;
        const JavaToken first = peek();
        switch (first.keyword) {
        case JavaKeyword::If:
            // An "else if" chain is a loop, not a recursion, however long it is.
            for (;;) {
                take();
                parseParenthesized();
                parseStatement();
                if (stopping() || !at(JavaKeyword::Else))
                    return;
                take();
                if (!at(JavaKeyword::If)) {
                    parseStatement();
                    return;
                }
            }
        case JavaKeyword::While:
        case JavaKeyword::Synchronized:
            take();
            parseParenthesized();
            parseStatement();
            return;
        case JavaKeyword::Do:
            take();
            parseStatement();
            if (at(JavaKeyword::While)) {
                take();
                parseParenthesized();
            }
            expectSemicolon();
            return;
        case JavaKeyword::For:
            take();
            parseForHeader();
            parseStatement();
            return;
        case JavaKeyword::Try:
            parseTry();
            return;
        case JavaKeyword::Switch:
            take();
            parseParenthesized();
            if (atOp('{'))
                parseSwitchBody();
            else
                errorHere();
            return;
        case JavaKeyword::Return:
        case JavaKeyword::Throw:
        case JavaKeyword::Assert:
        case JavaKeyword::Break:
        case JavaKeyword::Continue:
            // These keywords take an optional expression, such as a label after break or continue,
            // and then a ';'.
            take();
            scanExpression(StopNone);
            expectSemicolon();
            return;
        case JavaKeyword::Class:
        case JavaKeyword::Interface:
        case JavaKeyword::Enum:
            // Local classes, interfaces and enums reach here without modifiers; modified ones
            // arrive through atLocalModifiers below.
            parseTypeDeclaration(0, first.lineIndent);
            return;
        default:
            break;
        }
        if (atOp('{')) {
            parseBlock();
            return;
        }
        if (takeOp(';'))
            return;
        if (first.isIdentifier() && atOp(':', 1)) { // a label
            take();
            take();
            parseStatement();
            return;
        }
        if (atRecordDeclaration()) {
            parseTypeDeclaration(0, first.lineIndent);
            return;
        }
        // Modifiers may start a local type ("final class X") or a local variable ("final int x");
        // the type declaration is tried first.
        if (atLocalModifiers()) {
            const quint32 modifiers = parseModifiers();
            if (parseTypeDeclaration(modifiers, first.lineIndent))
                return;
            parseLocalVariables(modifiers);
            return;
        }
        if (atLocalVariableDeclaration()) {
            parseLocalVariables(0);
            return;
        }
        // A closing bracket, or a keyword that cannot start an expression such as a stray "else",
        // starts no statement. It is recovered to its ';' or the end of its block.
        if (atOp('}') || atOp(')') || atOp(']')
            || (first.kind == JavaTokenKind::Keyword && !startsExpression(first.keyword))) {
            errorHere();
            recoverStatement();
            return;
        }
        // Anything else is an expression statement ending in ';'.
        scanExpression(StopNone);
        expectSemicolon();
    }

    static bool startsExpression(JavaKeyword word)
    {
        return word == JavaKeyword::New || word == JavaKeyword::This || word == JavaKeyword::Super
            || word == JavaKeyword::Switch || isPrimitive(word) || word == JavaKeyword::Void;
    }

    void parseLocalVariables(quint32 modifiers)
    {
        // Frees the type text once the declarators have been reported.
        ArenaMark arenaMark(*this);
        if (!parseType(false)) {
            errorHere();
            recoverStatement();
            return;
        }
        parseDeclarators(modifiers, StopComma);
        expectSemicolon();
    }

    void expectSemicolon()
    {
        if (stopping() || takeOp(';'))
            return;
        errorHere();
        recoverStatement();
    }

    // Reads the "(...)" of a for statement: an optional declaration, then expressions split at ';'
    // or ':'. Both "for (int i = 0; i < n; i++)" and "for (String s : list)" end at their ')'.
    void parseForHeader()
    {
        if (!takeOp('(')) {
            errorHere();
            return;
        }
        // Whichever check found the declaration, parseModifiers reads any modifiers first, and
        // none for "int i".
        if (atLocalModifiers() || atLocalVariableDeclaration()) {
            const quint32 modifiers = parseModifiers();
            ArenaMark arenaMark(*this);
            if (parseType(false))
                parseDeclarators(modifiers, StopComma | StopColon);
        }
        // The rest: condition and update, or the iterated expression after ":".
        while (!stopping()) {
            scanExpression(StopNone);
            if (takeOp(';') || takeOp(':'))
                continue;
            if (takeOp(')'))
                return;
            errorHere();
            return;
        }
    }

    // In try-with-resources, each resource is a declaration or an expression, separated by ';'.
    // Then come a block, any catch clauses and an optional finally. A missing block ends the
    // statement there with an error.
    void parseTry()
    {
        take();
        if (takeOp('(')) {
            while (!stopping()) {
                if (atLocalModifiers() || atLocalVariableDeclaration()) {
                    const quint32 modifiers = parseModifiers();
                    ArenaMark arenaMark(*this);
                    if (parseType(false))
                        parseDeclarators(modifiers, StopNone);
                } else {
                    scanExpression(StopNone);
                }
                if (takeOp(';'))
                    continue;
                if (takeOp(')'))
                    break;
                errorHere();
                return;
            }
        }
        if (!atOp('{')) {
            errorHere();
            return;
        }
        parseBlock();
        // Each catch clause's parenthesized part is scanned as an expression; only its block is
        // parsed.
        while (at(JavaKeyword::Catch) && !stopping()) {
            take();
            parseParenthesized();
            if (!atOp('{')) {
                errorHere();
                return;
            }
            parseBlock();
        }
        if (at(JavaKeyword::Finally)) {
            take();
            if (atOp('{'))
                parseBlock();
            else
                errorHere();
        }
    }

    // Handles both switch forms: "case X:" followed by a group of statements, and "case X ->"
    // followed by a block, a throw or an expression with ';'. A token that is not a label is
    // reported and parsed as a statement so the loop always moves on.
    void parseSwitchBody()
    {
        Nesting nesting(*this, 4);
        take(); // "{"
        for (;;) {
            if (stopping() || atEnd())
                return;
            if (takeOp('}'))
                return;
            if (at(JavaKeyword::Case)) {
                take();
                // The label scan stops at ':' or '->' at its own level. A ':' paired with an
                // earlier '?' belongs to a conditional and is passed.
                scanExpression(StopColon | StopArrow);
            } else if (at(JavaKeyword::Default)) {
                take();
            } else {
                errorHere();
                parseStatement();
                continue;
            }
            // "default" has no expression and goes straight to its ':' or '->'.
            if (takeOp(':')) {
                parseStatements(true);
            } else if (takeOp(OpArrow)) {
                if (atOp('{')) {
                    parseBlock();
                } else if (at(JavaKeyword::Throw)) {
                    parseStatement();
                } else {
                    scanExpression(StopNone);
                    expectSemicolon();
                }
            } else {
                errorHere();
                recoverStatement();
            }
        }
    }

    // A missing ')' is reported only when the parse is not already stopping.
    void parseParenthesized()
    {
        if (!takeOp('(')) {
            errorHere();
            return;
        }
        scanExpression(StopNone);
        if (!stopping() && !takeOp(')'))
            errorHere();
    }

    // Expressions are read leniently: brackets are matched and the constructs that hold declarations are parsed
    // (class bodies of creations, lambda and switch bodies); everything else is taken token by token. Stops before
    // ";", a closing bracket of its own level, or a stop token of its level.
    void scanExpression(unsigned stops)
    {
        // Brackets opened by this scan are pushed above `base`. Those below belong to enclosing
        // scans, and all of them count toward the nesting cap.
        const size_t base = m_brackets.size();
        int conditionals = 0;
        // Set right after '->', so that a '{' there opens a lambda body parsed as a block, not an
        // array initializer.
        bool afterArrow = false;
        while (!stopping()) {
            const JavaToken &token = peek();
            const bool level = m_brackets.size() == base;
            if (token.kind == JavaTokenKind::End)
                break;
            if (token.kind == JavaTokenKind::Keyword) {
                afterArrow = false;
                if (token.is(JavaKeyword::New)) {
                    parseCreation();
                    continue;
                }
                if (token.is(JavaKeyword::Instanceof)) {
                    // The type may hold commas: "o instanceof Map<?, ?> m".
                    take();
                    ArenaMark arenaMark(*this);
                    while (at(JavaKeyword::Final) || atAnnotation()) {
                        if (atAnnotation())
                            skipAnnotation();
                        else
                            take();
                    }
                    parseType(false);
                    continue;
                }
                // A switch expression: its '(' is opened as a SwitchHead, so the '{' after the
                // matching ')' is parsed as a switch body.
                if (token.is(JavaKeyword::Switch)) {
                    take();
                    if (atOp('('))
                        openBracket({Bracket::SwitchHead});
                    continue;
                }
                // Other keywords, such as this, super or a primitive in a cast, are taken as they
                // come.
                take();
                continue;
            }
            if (token.kind != JavaTokenKind::Operator) {
                afterArrow = false;
                take();
                continue;
            }
            const quint16 op = token.op;
            if (op == '{') {
                if (afterArrow) {
                    afterArrow = false;
                    parseBlock();
                    continue;
                }
                openBracket({Bracket::Brace}); // an array initializer
                continue;
            }
            afterArrow = false;
            if (op == '(' || op == '[') {
                openBracket({op == '(' ? Bracket::Paren : Bracket::Square});
                continue;
            }
            // A closing bracket at this scan's own level ends it for the caller. One that does not
            // match the open bracket ends it too, after an error.
            if (op == ')' || op == ']' || op == '}') {
                if (level)
                    break;
                if (!closeBracket(op))
                    break;
                continue;
            }
            if (op == ';')
                break; // at an inner level the brackets were left open: the caller reports it
            // Stop tokens count only at the scan's own level, so the comma in "f(a, b)" inside an
            // initializer does not end the declarator.
            if (level) {
                if (op == ',' && (stops & StopComma))
                    break;
                if (op == '?')
                    ++conditionals;
                // In "case a ? b : c ->" the ':' pairs with the '?' and is taken, while a bare ':'
                // with no open '?' stops the scan.
                if (op == ':' && (stops & StopColon)) {
                    if (conditionals == 0)
                        break;
                    --conditionals;
                }
                if (op == OpArrow && (stops & StopArrow))
                    break;
            }
            if (op == OpArrow)
                afterArrow = true;
            take();
            // Explicit type arguments of a call or method reference: "Collections.<K, V>emptyMap()".
            if ((op == '.' || op == OpColonColon) && atOp('<')) {
                ArenaMark arenaMark(*this);
                parseTypeArguments(false);
            }
        }
        // Brackets still open when the scan ends are an error unless the parse is stopping. They
        // are dropped so the enclosing scan's level is right again.
        if (m_brackets.size() > base) {
            if (!stopping())
                errorHere();
            m_brackets.resize(base);
        }
    }

    // Pushes the bracket and then takes its token. Going over the nesting cap here records an
    // error at that token and gives up.
    void openBracket(const Bracket &bracket)
    {
        m_brackets.push_back(bracket);
        take();
        if (m_nesting + int(m_brackets.size()) > kJavaMaxNesting) {
            error(m_tokens.lastPosition());
            giveUp();
        }
    }

    // The top bracket must match: ')' closes a paren, creation arguments or a switch head, ']' a
    // square bracket and '}' a brace. On a mismatch the token is left for the caller.
    bool closeBracket(quint16 op)
    {
        const Bracket bracket = m_brackets.back();
        const bool matches = op == ')' ? bracket.kind == Bracket::Paren || bracket.kind == Bracket::CreationArguments
                                             || bracket.kind == Bracket::SwitchHead
                           : op == ']' ? bracket.kind == Bracket::Square
                                       : bracket.kind == Bracket::Brace;
        if (!matches) {
            errorHere();
            return false;
        }
        m_brackets.pop_back();
        take();
        // After a creation's arguments, a '{' starts an anonymous class reported with the stored
        // label and type. The arena is then cut back to the type's offset, freeing both texts. A
        // switch head's ')' followed by '{' parses the switch body.
        if (bracket.kind == Bracket::CreationArguments) {
            if (atOp('{')) {
                accept(m_builder.anonymousClass(arenaText(bracket.labelOffset, bracket.labelLength),
                                                {arenaText(bracket.typeOffset, bracket.typeLength),
                                                 bracket.typePosition}));
                parseClassBody({BodyKind::Class, {}, peek().lineIndent});
            }
            m_arena.resize(bracket.typeOffset);
        } else if (bracket.kind == Bracket::SwitchHead && atOp('{')) {
            parseSwitchBody();
        }
        return true;
    }

    // "new" with its type; an argument list opens a bracket that remembers the type for a class body after it.
    void parseCreation()
    {
        // The generic constructor form "new <T>Foo()" has its type arguments skipped.
        take(); // "new"
        if (atOp('<'))
            skipTypeParameters();
        skipAnnotations();
        const JavaPosition typePosition = peek().position;
        const size_t typeOffset = m_arena.size();
        if (!parseTypeName()) {
            m_arena.resize(typeOffset);
            return;
        }
        if (!atOp('(')) { // an array creation: its brackets and initializer are read as they come
            m_arena.resize(typeOffset);
            return;
        }
        const size_t typeLength = m_arena.size() - typeOffset;
        const size_t labelOffset = m_arena.size();
        // The label is the current declarator's name, a space and the type in square brackets,
        // such as "r [Runnable]". Without a declarator it is " [Runnable]".
        m_arena.append(m_declaratorName.data(), size_t(m_declaratorName.size())).append(" [");
        // The type text is copied from the arena itself. Both texts stay there until closeBracket
        // cuts the arena back to typeOffset.
        m_arena.append(m_arena, typeOffset, typeLength).append("]");
        Bracket bracket{Bracket::CreationArguments};
        bracket.typeOffset = typeOffset;
        bracket.typeLength = typeLength;
        bracket.typePosition = typePosition;
        bracket.labelOffset = labelOffset;
        bracket.labelLength = m_arena.size() - labelOffset;
        openBracket(bracket);
    }

    // The created type: a primitive or a qualified name with type arguments (a diamond too), no dimensions.
    bool parseTypeName()
    {
        const JavaToken &first = peek();
        if (isPrimitive(first.keyword)) {
            m_arena.append(first.text, size_t(first.length));
            take();
            return true;
        }
        if (!first.isIdentifier())
            return false;
        for (;;) {
            const JavaToken part = take();
            m_arena.append(part.text, size_t(part.length));
            // Type arguments may be a diamond here, as in "new ArrayList<>()".
            if (atOp('<') && !parseTypeArguments(true))
                return false;
            // The name ends at the first dot not followed by a name or an annotation.
            if (!atOp('.') || (!peek(1).isIdentifier() && !peek(1).isOp('@')))
                return true;
            take();
            skipAnnotations();
            if (!peek().isIdentifier())
                return false;
            m_arena.push_back('.');
        }
    }

    // Recovery: a member is skipped to its ";" or past its braces; a statement to its ";" or its block's "}".
    void recoverMember()
    {
        // Stops before a '}' so it remains for the enclosing body. A '{' is skipped with
        // everything up to its match, so "void f() { ... }" ends after its body.
        while (!atEnd()) {
            if (takeOp(';'))
                return;
            if (atOp('{')) {
                skipBalanced('{', '}');
                return;
            }
            if (atOp('}'))
                return;
            take();
        }
    }

    // Skips to the statement's ';' at brace depth 0, or stops before the '}' that closes the
    // enclosing block; inner blocks are passed over by counting braces. A member head at the start
    // of a line ends the skip and starts unwinding, as in parseStatements.
    void recoverStatement()
    {
        int depth = 0;
        while (!atEnd()) {
            if (depth == 0 && peek().lineStart && atMemberDeclaration()) {
                m_unwinding = true;
                return;
            }
            const JavaToken &token = peek();
            if (token.isOp(';') && depth == 0) {
                take();
                return;
            }
            if (token.isOp('}')) {
                if (depth == 0)
                    return;
                --depth;
            } else if (token.isOp('{')) {
                ++depth;
            }
            take();
        }
    }

    // Members are built in declaration order, so m_lexer exists before m_tokens takes a reference
    // to it.
    JavaLexer m_lexer;
    TokenStream m_tokens;
    JavaStructureBuilder &m_builder;
    // Holds type texts and labels for the declarations still open. ArenaMark and closeBracket cut
    // it back, so it grows only with nesting.
    std::string m_arena;
    std::vector<ParameterSlot> m_slots;
    // The storage behind the span that parameterViews returns.
    std::vector<JavaParameter> m_parameterViews;
    // Open brackets of all active expression scans, innermost last.
    std::vector<Bracket> m_brackets;
    // The name of the declarator whose initializer is being scanned, used for anonymous class
    // labels. It is empty inside bodies.
    QByteArrayView m_declaratorName;
    int m_nesting = 0;
    int m_errors = 0;
    JavaPosition m_firstError;
    bool m_gaveUp = false;
    // Set when a member head ends a statement list early. The enclosing block and statement
    // parsers then return until a member loop clears it.
    bool m_unwinding = false;
};

} // namespace

// Each call builds a fresh parser, so the lexer, token stream and arena last for this single
// parse.
JavaParseResult parseJava(JavaLineSource &source, JavaStructureBuilder &builder)
{
    Parser parser(source, builder);
    return parser.run();
}

} // namespace tovan
