/*
 * Checks the Java parser through a recording builder whose events, joined by bars, are compared
 * with expected strings. It covers declarations of every kind, positions, control characters,
 * lines read from an editor LineStore, recovery from syntax errors, stops the builder asks for,
 * and deep nesting on a small stack. Expected events give the declaration kind, a modifier number,
 * the type text and the name in source order. An end event closes each class, method or
 * constructor. Error cases also check the error count, the line of the first error, the failed
 * flag, and that the builder hears of a failure exactly once.
 */
#include "RecordingBuilder.h"

#include "editor/LineStore.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace tovan::test {
namespace {

// One table row: a source text and the bar-joined builder events it must produce.
struct EventCase
{
    const char *name;
    const char *source;
    const char *events; // joined by "|"
};

// Every row must parse with no errors. Local variables are reported as field events inside their
// method. An anonymous class is named after the variable it initialises, or empty when passed
// directly, with its supertype text. Annotations are removed from type texts, C-style array
// brackets move onto the type, and module declarations and package-info files give no events at
// all.
TEST(JavaParserTest, ReportsDeclarations)
{
    const EventCase cases[] = {
        {"main method", "class A { public static void main(String[] args) {} }",
         "class A 0|method 36 void main(String[] args)|end method|end class"},
        {"declarators in source order", "class A { int a, b = 2, c; }",
         "class A 0|field a 0|field b 0|field c 0|end class"},
        {"anonymous classes with and without a variable",
         "class A { void m() { Runnable r = new Runnable() { public void run() {} }; go(new Thread() {}); } }",
         "class A 0|method 0 void m()|field r 0|anon r [Runnable]|Runnable|method 4 void run()|end method|"
         "end class|anon  [Thread]|Thread|end class|end method|end class"},
        {"nested class", "class A { class B {} }", "class A 0|class B 0|end class|end class"},
        {"type texts keep arguments and varargs",
         "class A<T extends Comparable<? super T>> { Map<String, List<? extends T>> m(List<Map<K, V>> x, "
         "String... rest) { return null; } }",
         "class A 0|method 0 Map<String,List<? extends T>> m(List<Map<K,V>> x,String... rest)|end method|"
         "end class"},
        {"annotations dropped, C-style arrays moved to the type",
         "@Deprecated public class A { @Override public @Nullable String f(int a[], @NonNull final java.util."
         "@Nullable List<@A String> s, int[] @A [] m) throws E { return \"\"; } }",
         "class A 4|method 4 String f(int[] a,java.util.List<String> s,int[][] m)|end method|end class"},
        {"old-style array return", "class A { int m()[] { return null; } }",
         "class A 0|method 0 int[] m()|end method|end class"},
        {"enum with constant bodies",
         "enum E implements Runnable { @Deprecated A, B(1) { public void run() {} }; E() {} E(int x) {} "
         "public void run() {} }",
         "class E 16384|field A 38|field B 38|anon B [E]|E|method 4 void run()|end method|end class|ctor 0 E()|"
         "end ctor|ctor 0 E(int x)|end ctor|method 4 void run()|end method|end class"},
        {"record with compact constructor",
         "public record Point(int x, int y) implements P { public Point { if (x < 0) throw new "
         "IllegalArgumentException(); } static Point origin() { return new Point(0, 0); } }",
         "class Point 32772|field x 18|field y 18|ctor 4 Point(int x,int y)|end ctor|method 32 Point origin()|"
         "end method|end class"},
        {"sealed hierarchy",
         "public sealed interface Shape permits Circle, Square {} final class Circle implements Shape {} "
         "non-sealed class Square implements Shape {} strictfp class F {}",
         "interface Shape 4100|end class|class Circle 2|end class|class Square 8192|end class|class F 1024|"
         "end class"},
        {"interface methods",
         "interface I { default void a() {} static void b() {} private void c() {} void d(); int K = 1; }",
         "interface I 0|method 2048 void a()|end method|method 32 void b()|end method|method 16 void c()|"
         "end method|method 0 void d()|end method|field K 0|end class"},
        {"annotation type elements",
         "@interface Ann { String value() default \"x\"; int[] ids() default {1, 2}; Class<?> c(); }",
         "interface Ann 65536|method 0 String value()|end method|method 0 int[] ids()|end method|"
         "method 0 Class<?> c()|end method|end class"},
        {"classes inside lambdas",
         "class A { Runnable r = () -> { class Local {} new Object() {}; }; }",
         "class A 0|field r 0|class Local 0|end class|anon  [Object]|Object|end class|end class"},
        {"switch expression with patterns and yield",
         "class A { int m(Object o) { int k = switch (o) { case null -> 0; case String s when s.isEmpty() -> 1; "
         "case Integer i -> { int j = i; yield j; } case Point(int x, int y) -> x; default -> { yield 2; } }; "
         "return k; } }",
         "class A 0|method 0 int m(Object o)|field k 0|field j 0|end method|end class"},
        {"switch statement with colon cases and yield",
         "class A { void m(int x) { int v = switch (x) { case 1: yield 3; default: { int w; yield 4; } }; "
         "switch (x) { case A, B -> go(); case C: int u = 1; break; default: } } }",
         "class A 0|method 0 void m(int x)|field v 0|field w 0|field u 0|end method|end class"},
        {"text block holding code", "class A { String s = \"\"\"\n  class Fake { void m() {} }\n  \"\"\"; }",
         "class A 0|field s 0|end class"},
        {"locals from var, for headers and resources only",
         "class A { void m() throws Exception { var a = 1; for (int i = 0, j = 1; i < j; i++) {} "
         "for (final var e : list) {} try (var in = open(); Reader r = other(); existing) {} "
         "catch (IOException | RuntimeException ex) {} list.forEach((x, y) -> {}); if (o instanceof "
         "String str) {} } }",
         "class A 0|method 0 void m()|field a 0|field i 0|field j 0|field e 2|field in 0|field r 0|end method|"
         "end class"},
        {"contextual words are names",
         "class A { int var, record, yield, sealed, when, module, permits, byvalue, threadsafe; "
         "void m() { yield(1); record = yield; var var = 2; } }",
         "class A 0|field var 0|field record 0|field yield 0|field sealed 0|field when 0|field module 0|"
         "field permits 0|field byvalue 0|field threadsafe 0|method 0 void m()|field var 0|end method|end class"},
        {"literals of every form",
         "class A { long a = 0b1010_1010L, b = 0x1.8p-3 > 1 ? 1 : 2; char c = '\\u0041'; double d = .5e-3; }",
         "class A 0|field a 0|field b 0|field c 0|field d 0|end class"},
        {"unicode escape in a name", "class \\u0041B {}", "class \\u0041B 0|end class"},
        {"module declaration", "import a.b; @Deprecated open module com.acme { requires java.base; "
                               "exports com.acme to x; provides S with I; }",
         ""},
        {"package-info", "/** doc */ @Deprecated package com.acme;", ""},
        {"method references and explicit type arguments",
         "class A { Function<String, Integer> f = Integer::parseInt; List<String> l = Collections.<String>"
         "emptyList(); Supplier<int[]> s = int[]::new; Object o = new int[] {1, 2}, p = new String[3][]; }",
         "class A 0|field f 0|field l 0|field s 0|field o 0|field p 0|end class"},
        {"qualified inner creation and diamond",
         "class A { void m() { outer.new Inner() { }; Comparator<String> c = new Comparator<>() { }; } }",
         "class A 0|method 0 void m()|anon  [Inner]|Inner|end class|field c 0|anon c [Comparator<>]|"
         "Comparator<>|end class|end method|end class"},
        {"initializer blocks", "class A { static { int x = 1; } { int y; } }",
         "class A 0|field x 0|field y 0|end class"},
        {"local types", "class A { void m() { record R(int a) {} enum E { X } interface I {} abstract class C {} "
                        "} }",
         "class A 0|method 0 void m()|class R 32768|field a 18|end class|class E 16384|field X 38|end class|"
         "interface I 0|end class|class C 1|end class|end method|end class"},
        {"generic methods and constructors",
         "class A { <T> T id(T t) { return t; } public <T> A(T t) { this(); } A() { super(); } }",
         "class A 0|method 0 T id(T t)|end method|ctor 4 A(T t)|end ctor|ctor 0 A()|end ctor|end class"},
        {"statements of every kind",
         "class A { synchronized void m() { outer: for (;;) { do { x++; } while (c); break outer; } "
         "synchronized (this) { assert a : \"b\"; } label: { continue; } int[] q = {1, {2}}; "
         "if (a) b(); else if (c) d(); else { e(); } while (t) ; throw new E(); } }",
         "class A 0|method 512 void m()|field q 0|end method|end class"},
        {"anonymous class in a field initializer",
         "class A { Object o = new Object() { int hidden; }, p; }",
         "class A 0|field o 0|anon o [Object]|Object|field hidden 0|end class|field p 0|end class"},
        {"receiver parameter names no variable", "class A { void m(A this, int x) {} }",
         "class A 0|method 0 void m(int x)|end method|end class"},
    };
    // A non-zero error count here means a valid construct was misread, even when the events happen
    // to match.
    for (const EventCase &c : cases) {
        const RecordedParse parse = recordParse(c.source);
        EXPECT_EQ(parse.events.join(u'|'), QString::fromLatin1(c.events)) << c.name;
        EXPECT_EQ(parse.result.errors, 0) << c.name;
        EXPECT_FALSE(parse.result.failed) << c.name;
    }
}

TEST(JavaParserTest, KeepsNamesOfAnyLength)
{
    // A 300-byte name is checked in both the class and the method event, so names must not be cut
    // to a fixed length.
    const QByteArray name(300, 'n');
    const RecordedParse parse = recordParse("class " + name + " { void " + name + "() {} }");
    EXPECT_EQ(parse.events.value(0), "class " + QString::fromLatin1(name) + " 0");
    EXPECT_EQ(parse.events.value(1), "method 0 void " + QString::fromLatin1(name) + "()");
}

TEST(JavaParserTest, ReportsPositions)
{
    const RecordedParse parse = recordParse("/* a\r\nb */ class A {\n  void m(int x) {\n  }\n  A() {}\n}", true);
    EXPECT_EQ(parse.events.join(u'|'), "class A 0 @2:11|method 0 void m(int x) @3:7|end method @4:2|"
                                       "ctor 0 A() @5:2|end ctor @5:7|end class @6:0");
}

TEST(JavaParserTest, ControlCharactersOutsideLiteralsAreBlanks)
{
    // Bytes 1 and 0 between tokens count as blanks, while byte 2 inside the string stays part of
    // the literal. Both fields must therefore parse with no error.
    const RecordedParse parse = recordParse(QByteArrayLiteral("class A {\x01 int\x00 a; String s = \"\x02\"; }"));
    EXPECT_EQ(parse.events.join(u'|'), "class A 0|field a 0|field s 0|end class");
    EXPECT_EQ(parse.result.errors, 0);
}

TEST(JavaParserTest, ReadsDocumentLinesInPlace)
{
    LineStore store;
    store.assign("class A {\r\n  int x;\r\n  void m() {}\r\n}");
    RecordingBuilder builder;
    builder.withPositions = true;
    JavaDocumentLines lines(store);
    const JavaParseResult result = parseJava(lines, builder);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(builder.events.join(u'|'), "class A 0 @1:6|field x 0 @2:6|method 0 void m() @3:7|end method @3:12|"
                                         "end class @4:0");
}

// failed is expected only when the text ends before every body closes. firstErrorLine counts from
// 1.
struct RecoveryCase
{
    const char *name;
    const char *source;
    const char *events;
    bool failed;
    int firstErrorLine;
};

TEST(JavaParserTest, RecoversFromErrorsWithinTheirStatementOrMember)
{
    const RecoveryCase cases[] = {
        {"stray brace in a method body",
         "class A {\n    void a() {\n        x();\n        }\n        y();\n    }\n    void b() {}\n}",
         "class A 0|method 0 void a()|end method|method 0 void b()|end method|end class", false, 5},
        {"method body left open while typing",
         "class A {\n    void broken() {\n    void next() {\n    }\n    int f;\n}",
         "class A 0|method 0 void broken()|end method|method 0 void next()|end method|field f 0|end class", false, 3},
        {"open body before an annotated public member",
         "class A {\n  A() {\n    if (x) {\n  @Override\n  public String toString() { return s; }\n}",
         "class A 0|ctor 0 A()|end ctor|method 4 String toString()|end method|end class", false, 4},
        {"open body before a constructor",
         "class A {\n  void m() {\n    go();\n  A(int x) throws E {\n  }\n}",
         "class A 0|method 0 void m()|end method|ctor 0 A(int x)|end ctor|end class", false, 4},
        {"broken statements cost only themselves",
         "class A { void m() { int x = ; foo(; int y; ) ; int z; } }",
         "class A 0|method 0 void m()|field x 0|field y 0|field z 0|end method|end class", false, 1},
        {"broken member costs only itself", "class A { int 5x; void m() {} }",
         "class A 0|method 0 void m()|end method|end class", false, 1},
        {"stray brace between types", "class A {} } class B {}", "class A 0|end class|class B 0|end class", false,
         1},
        {"text ends inside a method", "class A {\n void m() {\n",
         "class A 0|method 0 void m()|end method", true, 3},
        {"text ends inside a class", "class A {\n int x;", "class A 0|field x 0", true, 2},
        {"text ends inside a comment", "class A { /* int x; }", "class A 0", true, 1},
    };
    for (const RecoveryCase &c : cases) {
        RecordingBuilder builder;
        JavaTextLines lines{QByteArrayView(c.source)};
        const JavaParseResult result = parseJava(lines, builder);
        EXPECT_EQ(builder.events.join(u'|'), QString::fromLatin1(c.events)) << c.name;
        EXPECT_EQ(result.failed, c.failed) << c.name;
        // A failed parse must tell the builder exactly once, and a recovered parse never.
        EXPECT_EQ(builder.failedCalls, c.failed ? 1 : 0) << c.name;
        EXPECT_GT(result.errors, 0) << c.name;
        EXPECT_EQ(result.firstError.line, c.firstErrorLine) << c.name;
        // Even when the text ends early, no end event arrives without a matching start. Recovery
        // may leave bodies unclosed but never closes one twice.
        EXPECT_EQ(builder.unmatchedEnds, 0) << c.name;
    }
}

// Stops after a number of tokens, or refuses the first method.
class StoppingBuilder : public RecordingBuilder
{
public:
    // Large enough never to run out. keepGoing counts down one per call, so a test can allow a
    // fixed number of calls.
    int tokensLeft = 1 << 30;
    bool refuseMethods = false;
    bool keepGoing() override { return tokensLeft-- > 0; }
    bool methodDeclared(quint32 modifiers, QByteArrayView type, JavaName name,
                        std::span<const JavaParameter> parameters) override
    {
        // The method is recorded before the answer is given, so a refused method still shows in
        // the events.
        RecordingBuilder::methodDeclared(modifiers, type, name, parameters);
        return !refuseMethods;
    }
};

TEST(JavaParserTest, StopsWhenTheBuilderSaysSo)
{
    const QByteArray source = "class A { void m() { int x; } void n() {} }";
    {
        StoppingBuilder builder;
        // With six calls allowed, the parse stops after class A is reported and before any method.
        // It counts as failed, with one failure call.
        builder.tokensLeft = 6;
        JavaTextLines lines(source);
        const JavaParseResult result = parseJava(lines, builder);
        EXPECT_TRUE(result.failed);
        EXPECT_EQ(builder.failedCalls, 1);
        EXPECT_EQ(builder.events.join(u'|'), "class A 0");
    }
    {
        StoppingBuilder builder;
        // Refusing the first method ends the parse right after its event, with no end method. This
        // counts as a requested stop, not a failure: failed stays false and the builder gets no
        // failure call.
        builder.refuseMethods = true;
        JavaTextLines lines(source);
        const JavaParseResult result = parseJava(lines, builder);
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(builder.failedCalls, 0);
        EXPECT_EQ(builder.events.join(u'|'), "class A 0|method 0 void m()");
    }
}

// Runs a parse on a thread with a small stack, as worker threads have.
JavaParseResult parseOnSmallStack(const QByteArray &source, RecordingBuilder &builder)
{
    // Carries the input, builder and result across to the thread, since the thread function takes
    // a single pointer.
    struct Job
    {
        const QByteArray *source;
        RecordingBuilder *builder;
        JavaParseResult result;
    } job{&source, &builder, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // The deep cases below must end with failed set on this 256 KiB stack rather than crash the
    // thread.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    const auto run = [](void *argument) -> void * {
        auto *job = static_cast<Job *>(argument);
        JavaTextLines lines(*job->source);
        job->result = parseJava(lines, *job->builder);
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    // Joining before returning keeps job, which lives in this frame, valid for the whole of the
    // thread's run.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return job.result;
}

TEST(JavaParserTest, DeepNestingFailsCleanlyOnASmallStack)
{
    // A 5000-step else-if chain must still parse in full on the small stack, unlike the nested
    // cases below. It gives 5000 locals plus class, method m, end method, method n, its end and
    // end class: 5006 events, with n at index 5003.
    QByteArray chain = "class A { void m() { if (a) { x(); }";
    for (int i = 0; i < 5000; ++i)
        chain += " else if (a" + QByteArray::number(i) + ") { int v" + QByteArray::number(i) + "; }";
    chain += " } void n() {} }";
    RecordingBuilder chainBuilder;
    const JavaParseResult chainResult = parseOnSmallStack(chain, chainBuilder);
    EXPECT_FALSE(chainResult.failed);
    EXPECT_EQ(chainResult.errors, 0);
    EXPECT_EQ(chainBuilder.events.size(), 5000 + 6);
    EXPECT_EQ(chainBuilder.events.value(5003), "method 0 void n()");

    // Each source nests thousands deep, in parentheses, blocks, classes or lambdas. Each must end
    // with failed set and a single failure call instead of exhausting the stack.
    const struct
    {
        const char *name;
        QByteArray source;
    } deep[] = {
        {"parentheses", "class A { int x = " + QByteArray(5000, '(') + "1" + QByteArray(5000, ')') + "; }"},
        {"blocks", "class A { void m() " + QByteArray(2000, '{') + QByteArray(2000, '}') + " }"},
        {"classes", [] {
             QByteArray text;
             for (int i = 0; i < 1000; ++i)
                 text += "class C" + QByteArray::number(i) + " { ";
             return text + QByteArray(1000, '}');
         }()},
        {"lambdas", "class A { Object o = " + [] {
             QByteArray text;
             for (int i = 0; i < 2000; ++i)
                 text += "() -> { return ";
             return text;
         }() + "1;" + QByteArray(2000, '}') + "; }"},
    };
    for (const auto &c : deep) {
        RecordingBuilder builder;
        const JavaParseResult result = parseOnSmallStack(c.source, builder);
        EXPECT_TRUE(result.failed) << c.name;
        EXPECT_EQ(builder.failedCalls, 1) << c.name;
    }
}

} // namespace
} // namespace tovan::test
