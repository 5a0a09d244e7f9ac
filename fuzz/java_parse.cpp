// Parses fuzzed text as Java and checks that the structure events make a well-formed tree: every end closes an
// open declaration, ends match what they close, positions lie in the text, and a parse that did not give up
// closes every type it opened.
#include "java/JavaLineSource.h"
#include "java/JavaParser.h"
#include "java/JavaStructureBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tovan;

namespace {

// Aborts so the fuzzer records the input as a failure.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Keeps a stack of open declarations: each declaration callback pushes its kind and each end event
// must pop a matching kind.
class CheckingBuilder final : public JavaStructureBuilder
{
public:
    enum Kind { Type, Method, Constructor };
    std::vector<Kind> open;
    // Line count from a separate pass; valid positions have lines from 1 to this value and columns
    // of at least 0.
    int lines;

    explicit CheckingBuilder(int lineCount) : lines(lineCount) {}

    void parseFailed(JavaPosition at) override { checkPosition(at); }
    void endOfClass(JavaPosition at) override { close(Type, at); }
    void endOfMethod(JavaPosition at) override { close(Method, at); }
    void endOfConstructor(JavaPosition at) override { close(Constructor, at); }
    bool classDeclared(JavaName name, quint32) override { return opened(Type, name); }
    bool anonymousClass(QByteArrayView, JavaName type) override { return opened(Type, type); }
    bool interfaceDeclared(JavaName name, quint32) override { return opened(Type, name); }
    bool constructorDeclared(quint32, JavaName name, std::span<const JavaParameter> parameters) override
    {
        for (const JavaParameter &parameter : parameters)
            checkName(parameter.name);
        return opened(Constructor, name);
    }
    bool methodDeclared(quint32, QByteArrayView, JavaName name, std::span<const JavaParameter> parameters) override
    {
        for (const JavaParameter &parameter : parameters)
            checkName(parameter.name);
        return opened(Method, name);
    }
    // Fields are checked but not pushed, since no end event closes them.
    bool fieldDeclared(JavaName declarator, quint32) override
    {
        checkName(declarator);
        return true;
    }

private:
    void checkPosition(JavaPosition at) const { check(at.line >= 1 && at.line <= lines && at.column >= 0); }
    void checkName(const JavaName &name) const
    {
        checkPosition(name.position);
        check(!name.text.isEmpty());
    }
    bool opened(Kind kind, const JavaName &name)
    {
        checkPosition(name.position);
        open.push_back(kind);
        return true;
    }
    void close(Kind kind, JavaPosition at)
    {
        checkPosition(at);
        check(!open.empty() && open.back() == kind);
        open.pop_back();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    // Counted in a first pass over its own reader, so the builder knows the bounds before parsing
    // starts.
    int lineCount = 0;
    {
        JavaTextLines counter(text);
        QByteArrayView line;
        while (counter.nextLine(line))
            ++lineCount;
    }
    CheckingBuilder builder(lineCount);
    JavaTextLines lines(text);
    const JavaParseResult result = parseJava(lines, builder);
    // Only a parse that did not fail must close everything; a failed one may stop inside open
    // declarations.
    if (!result.failed)
        check(builder.open.empty());
    // A failed parse must have counted at least one error.
    check(result.errors > 0 || !result.failed);
    return 0;
}
