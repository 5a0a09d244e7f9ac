// The Java structure parser over the JDK 17 sources (beside javac's own parse of the same files), over one large
// document (beside the colour scanner's state-only pass), and the class-name reader over the classes of java.base
// (beside reading those files whole). Memory: a counting operator new gives the bytes allocated while parsing and
// the bytes a class-view-like structure keeps, per source line.
#include "editor/SourceDoc.h"
#include "editor/SyntaxColouring.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxScanner.h"
#include "editor/SyntaxStyleTable.h"
#include "java/ClassFileView.h"
#include "java/JavaLineSource.h"
#include "java/JavaParser.h"
#include "java/JavaStructureBuilder.h"
#include "support/BenchSupport.h"
#include "support/JdkSources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <vector>

namespace {

// The total of usable bytes handed out by operator new since start; it never falls, so a benchmark
// loads it before and after the work and takes the difference as what that work allocated.
std::atomic<long long> g_allocatedBytes = 0;
// Rises on each new and falls on each delete by the same usable size, so the difference between
// two loads is what is still held between those points.
std::atomic<long long> g_liveBytes = 0;

} // namespace

// Counting allocation for the memory figures: every byte handed out, and the bytes still held.
void *operator new(std::size_t size)
{
    // A zero-byte request asks malloc for one byte, so operator new still returns a distinct
    // non-null pointer, as the language requires.
    void *memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    // The allocator's usable size, not the requested size, is counted, so rounding is included: if
    // a 20-byte request gets 24 usable bytes, 24 is added here and the same 24 is subtracted on
    // delete, keeping live bytes balanced.
    const auto usable = (long long)malloc_usable_size(memory);
    // Relaxed ordering is enough because the counters are read only as totals before and after a
    // run, never to order other memory.
    g_allocatedBytes.fetch_add(usable, std::memory_order_relaxed);
    g_liveBytes.fetch_add(usable, std::memory_order_relaxed);
    return memory;
}

void operator delete(void *memory) noexcept
{
    // Deleting null must do nothing; returning early also keeps the null pointer away from
    // malloc_usable_size.
    if (!memory)
        return;
    g_liveBytes.fetch_sub((long long)malloc_usable_size(memory), std::memory_order_relaxed);
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    // The sized form ignores the caller's size and forwards, so the amount subtracted is always
    // the usable size that operator new added.
    operator delete(memory);
}

using namespace tovan;

namespace {

// Receives the events and keeps nothing: the parser's own cost.
class DiscardingBuilder final : public JavaStructureBuilder
{
public:
    void endOfClass(JavaPosition) override {}
    void endOfMethod(JavaPosition) override {}
    void endOfConstructor(JavaPosition) override {}
    bool classDeclared(JavaName, quint32) override { return true; }
    bool anonymousClass(QByteArrayView, JavaName) override { return true; }
    bool interfaceDeclared(JavaName, quint32) override { return true; }
    bool constructorDeclared(quint32, JavaName, std::span<const JavaParameter>) override { return true; }
    bool methodDeclared(quint32, QByteArrayView, JavaName, std::span<const JavaParameter>) override { return true; }
    bool fieldDeclared(JavaName, quint32) override { return true; }
};

// Keeps what a class view shows: types, methods and constructors with their signatures, and the fields of types
// (not locals), each as one compact record with its text in one shared pool.
class ClassViewBuilder final : public JavaStructureBuilder
{
public:
    // For a method "int f(String a, int b)", methodDeclared appends "int ", open appends
    // "String,int," and add records textOffset at the end before appending "f" and a null byte, so
    // the return and parameter types sit just before the name in texts.
    struct Node
    {
        quint32 textOffset;
        quint32 modifiers;
        qint32 line;
        // Depth is the number of open declarations when the node is added, before its own push, so
        // a top-level class has depth 0 and its members depth 1.
        qint16 depth;
        // Kind 0 is a class, interface or anonymous class, 1 a method or constructor, and 2 a
        // field.
        qint16 kind;
    };
    std::vector<Node> nodes;
    std::string texts;

    // Each end callback pops the entry that open pushed, so the parser must send exactly one end
    // for each class, method or constructor it opened.
    void endOfClass(JavaPosition) override { m_kinds.pop_back(); }
    void endOfMethod(JavaPosition) override { m_kinds.pop_back(); }
    void endOfConstructor(JavaPosition) override { m_kinds.pop_back(); }
    bool classDeclared(JavaName name, quint32 modifiers) override { return open(0, name.text, {}, modifiers, name); }
    // An anonymous class is stored under its label with no modifiers, at the position of the type
    // it instantiates.
    bool anonymousClass(QByteArrayView label, JavaName type) override { return open(0, label, {}, 0, type); }
    bool interfaceDeclared(JavaName name, quint32 modifiers) override { return open(0, name.text, {}, modifiers, name); }
    bool constructorDeclared(quint32 modifiers, JavaName name, std::span<const JavaParameter> parameters) override
    {
        return open(1, name.text, parameters, modifiers, name);
    }
    bool methodDeclared(quint32 modifiers, QByteArrayView type, JavaName name,
                        std::span<const JavaParameter> parameters) override
    {
        texts.append(type.data(), size_t(type.size())).push_back(' ');
        return open(1, name.text, parameters, modifiers, name);
    }
    bool fieldDeclared(JavaName declarator, quint32 modifiers) override
    {
        // Fields are kept only when the innermost open declaration is a type; inside a method body
        // (kind 1), or with nothing open, the declarator is a local and is dropped.
        if (!m_kinds.empty() && m_kinds.back() == 0)
            add(2, declarator.text, modifiers, declarator.position);
        return true;
    }

private:
    bool open(int kind, QByteArrayView text, std::span<const JavaParameter> parameters, quint32 modifiers,
              JavaName at)
    {
        for (const JavaParameter &parameter : parameters)
            texts.append(parameter.type.data(), size_t(parameter.type.size())).push_back(',');
        add(kind, text, modifiers, at.position);
        m_kinds.push_back(kind);
        return true;
    }
    void add(int kind, QByteArrayView text, quint32 modifiers, JavaPosition at)
    {
        nodes.push_back({quint32(texts.size()), modifiers, at.line, qint16(m_kinds.size()), qint16(kind)});
        texts.append(text.data(), size_t(text.size())).push_back('\0');
    }
    // The stack of kinds of the declarations now open, innermost last; its size gives each node's
    // depth.
    std::vector<int> m_kinds;
};

struct SourceFile
{
    QString path;
    QByteArray text;
    // The newline count plus one, so a text ending in a line feed counts a final empty line:
    // "a\nb\n" gives 3.
    int lines;
};

const std::vector<SourceFile> &jdkFiles()
{
    // Read once, on first use, and shared by every benchmark; with no source root the list stays
    // empty, which the benchmarks treat as a skip.
    static const std::vector<SourceFile> files = [] {
        std::vector<SourceFile> read;
        const QString &root = bench::jdkSources();
        if (root.isEmpty())
            return read;
        QStringList paths;
        QDirIterator it(root, {"*.java"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        // Sorting fixes the parse order, so runs do not depend on the order the directory iterator
        // returns.
        paths.sort();
        for (const QString &path : paths) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            SourceFile source{path, file.readAll(), 0};
            source.lines = int(source.text.count('\n')) + 1;
            read.push_back(std::move(source));
        }
        return read;
    }();
    return files;
}

QString sourceRoot()
{
    const QString given = qEnvironmentVariable("TOVAN_SOURCE_DIR");
    if (!given.isEmpty())
        return given;
    // Without the environment variable, the tree is found as the parent of the directory this
    // source was compiled from, so the default holds only where that tree still exists.
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/..");
}

// javac's parse of the same files, in batches of 1,000: the best of three rounds, wall and CPU seconds.
struct JavacRound
{
    double wall = 0;
    double cpu = 0;
};

// The paths are written one per line to a list file, the Java program is run on it with "time" and
// a round count of 3, and its output is awaited with no timeout.
JavacRound javacBestRound(const std::vector<SourceFile> &files)
{
    QTemporaryDir scratch;
    QFile list(scratch.filePath("files"));
    list.open(QIODevice::WriteOnly);
    for (const SourceFile &file : files)
        list.write(file.path.toUtf8() + '\n');
    list.close();
    QProcess java;
    // Java runs a single source file given in place of a class name, so JavacParse.java needs no
    // separate compile step.
    java.start("java", {sourceRoot() + "/tests/java/JavacParse.java", "time", list.fileName(), "3"});
    java.waitForFinished(-1);
    // Starting at 1e9 lets any real round replace it; if Java fails or prints no round lines, both
    // figures stay at 1e9.
    JavacRound best{1e9, 1e9};
    for (const QByteArray &line : java.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Only six-field lines that start with "round" count; the round with the lowest CPU
        // seconds (field 5) wins, and its wall seconds (field 3) come with it.
        if (fields.size() == 6 && fields[0] == "round" && fields[5].toDouble() < best.cpu)
            best = {fields[3].toDouble(), fields[5].toDouble()};
    }
    return best;
}

void BM_JavaParse_JDK(benchmark::State &state)
{
    bench::application();
    const std::vector<SourceFile> &files = jdkFiles();
    if (files.empty()) {
        state.SkipWithError("the JDK 17 sources (openjdk-17-source) are not installed");
        return;
    }
    long long bytes = 0;
    long long lines = 0;
    for (const SourceFile &file : files) {
        bytes += file.text.size();
        lines += file.lines;
    }
    // CPU seconds and allocated bytes are taken across the whole timed loop and divided by the
    // iteration count, so both are per pass over all files.
    const double cpuBefore = bench::cpuSeconds(RUSAGE_SELF);
    const long long allocatedBefore = g_allocatedBytes.load();
    int errors = 0;
    for (auto _ : state) {
        for (const SourceFile &file : files) {
            DiscardingBuilder builder;
            JavaTextLines source(file.text);
            errors += parseJava(source, builder).errors;
        }
    }
    const double iterations = double(state.iterations());
    const double cpu = (bench::cpuSeconds(RUSAGE_SELF) - cpuBefore) / iterations;
    const double allocated = double(g_allocatedBytes.load() - allocatedBefore) / iterations;

    // The class-view structure kept for every file at once.
    const long long liveBefore = g_liveBytes.load();
    // Every builder stays alive at once, so the live-byte difference covers the whole corpus; each
    // JavaTextLines is destroyed within its pass, so only the builders, their vector and their
    // trimmed storage are counted.
    std::vector<ClassViewBuilder> kept(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        JavaTextLines source(files[i].text);
        parseJava(source, kept[i]);
        // Trimming spare capacity makes the kept figure reflect content rather than vector growth.
        kept[i].nodes.shrink_to_fit();
        kept[i].texts.shrink_to_fit();
    }
    const double keptBytes = double(g_liveBytes.load() - liveBefore);

    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = double(files.size());
    state.counters["lines"] = double(lines);
    // Errors are summed over every pass, so dividing by iterations gives the count for one pass.
    state.counters["errors"] = errors / iterations;
    state.counters["cpu_s"] = cpu;
    // Lines per second is taken from CPU seconds, matching the javac comparison, rather than from
    // wall time.
    state.counters["lines/s"] = double(lines) / cpu;
    state.counters["alloc_B/line"] = allocated / double(lines);
    state.counters["kept_B/line"] = keptBytes / double(lines);
    state.counters["kept/source"] = keptBytes / double(bytes);
    // javac runs once, after the timing loop, so it adds nothing to the measured passes; a ratio
    // above 1 means javac used more CPU than this parser.
    const JavacRound javac = javacBestRound(files);
    state.counters["javac_wall_s"] = javac.wall;
    state.counters["javac_cpu_s"] = javac.cpu;
    state.counters["javac/ours_cpu"] = javac.cpu / cpu;
}
BENCHMARK(BM_JavaParse_JDK)->Unit(benchmark::kMillisecond)->Iterations(3);

// java/lang/Character.java in a document, parsed in place; beside it the colour scanner's state-only pass.
struct CharacterDocument
{
    CharacterDocument() : document(48)
    {
        bench::application();
        // Only the file whose path ends in java.base's Character.java is loaded; if none matches,
        // the document is left unassigned.
        for (const SourceFile &file : jdkFiles())
            if (file.path.endsWith(QLatin1StringView("/java.base/java/lang/Character.java")))
                document.lines().assign(file.text);
    }
    CSourceDoc document;
};

void BM_JavaParse_Document(benchmark::State &state)
{
    CharacterDocument character;
    const LineStore &lines = character.document.lines();
    // Fewer than two lines is taken to mean Character.java was not found.
    if (lines.lineCount() < 2) {
        state.SkipWithError("the JDK 17 sources (openjdk-17-source) are not installed");
        return;
    }
    for (auto _ : state) {
        DiscardingBuilder builder;
        JavaDocumentLines source(lines);
        benchmark::DoNotOptimize(parseJava(source, builder));
    }
    state.counters["lines"] = lines.lineCount();
}
BENCHMARK(BM_JavaParse_Document)->Unit(benchmark::kMicrosecond);

void BM_ColourScan_Document(benchmark::State &state)
{
    CharacterDocument character;
    LineStore &lines = character.document.lines();
    if (lines.lineCount() < 2) {
        state.SkipWithError("the JDK 17 sources (openjdk-17-source) are not installed");
        return;
    }
    SyntaxStyleTable styles;
    styles.fetchBuiltInStyles();
    SyntaxKeywords keywords(sourceRoot() + QStringLiteral("/dist/Tools/Data/Keywords"), styles);
    const auto scanner = SyntaxScanner::create(SyntaxLanguage::Java, keywords, styles);
    SyntaxColouring colouring(lines, *scanner);
    for (auto _ : state) {
        // Invalidating first makes each iteration rescan from the top; without it, later
        // iterations would find every line already coloured.
        SyntaxColouring::invalidate(lines);
        colouring.bringForward(lines.lineCount() - 1);
    }
    state.counters["lines"] = lines.lineCount();
}
BENCHMARK(BM_ColourScan_Document)->Unit(benchmark::kMicrosecond);

// The classes of java.base, extracted from its jmod once.
const QStringList &javaBaseClasses()
{
    // The folder is static so the extracted classes stay on disk until the program ends and the
    // list remains valid.
    static QTemporaryDir folder;
    static const QStringList classes = [] {
        QStringList found;
        const QString jmod = QStringLiteral("/usr/lib/jvm/java-17-openjdk-amd64/jmods/java.base.jmod");
        // A missing jmod or a nonzero exit from the jmod tool yields an empty list, which the
        // benchmark reports as a skip.
        if (!QFile::exists(jmod)
            || QProcess::execute("jmod", {"extract", "--dir", folder.path(), jmod}) != 0)
            return found;
        QDirIterator it(folder.path() + "/classes", {"*.class"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }();
    return classes;
}

// Arg 0: the class-name reader; arg 1: reading each file whole, the baseline.
void BM_ClassNames_JavaBase(benchmark::State &state)
{
    bench::application();
    const QStringList &classes = javaBaseClasses();
    if (classes.isEmpty()) {
        state.SkipWithError("no java.base.jmod to extract");
        return;
    }
    // Any argument other than 1 selects the class-name reader.
    const bool wholeFiles = state.range(0) == 1;
    state.SetLabel(wholeFiles ? "read whole" : "class names");
    qsizetype named = 0;
    for (auto _ : state) {
        for (const QString &path : classes) {
            if (wholeFiles) {
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                named += file.readAll().size() > 0;
            } else {
                named += !ClassFileView::ofFile(path).internalName().isEmpty();
            }
        }
    }
    state.counters["classes"] = double(classes.size());
    // Each file counts once per pass when its bytes or its internal name are non-empty, so per
    // iteration this equals the class count when every file succeeds.
    state.counters["named"] = double(named) / double(state.iterations());
}
BENCHMARK(BM_ClassNames_JavaBase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
