// Code folding as the running program does it: with Code Folding on, opening real JDK files runs the shipped fold
// script, and the outline read back through the Lines object holds every method javap lists, from its declaration
// to before its closing brace.
#include "TovanProcess.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;

namespace {

// Opens each file named in the parameter and writes "Fold: <file> <first line> <last line>" (1-based, the last
// line a block owns) for every line that owns others, read through getFirstChildLineIndex and getParentLineIndex.
const QByteArray outlineScript = R"(!!script
function DoCommand(parameter) {
    var files = String(parameter).split("|");
    for (var f = 0; f < files.length; ++f) {
        var editor = openEditor(files[f], true);
        var lines = editor.getLines();
        var count = editor.getLineCount();
        var ends = [];
        for (var i = 0; i < count; ++i) {
            for (var p = lines.getParentLineIndex(i); p >= 0; p = lines.getParentLineIndex(p))
                ends[p] = i;
        }
        for (i = 0; i < count; ++i) {
            if (lines.getFirstChildLineIndex(i) >= 0)
                getOutput().writeLine("Fold: " + f + " " + (i + 1) + " " + (ends[i] + 1));
        }
    }
    getOutput().writeLine("Outline done");
}
!!/script
)";

struct Range
{
    int first;
    int last;
};

// The line range of each method javap lists with its line table: "name" -> lines, for methods with a body.
QMultiMap<QString, Range> javapMethods(const QString &className)
{
    QProcess javap;
    javap.start(QStringLiteral("javap"), {QStringLiteral("-l"), QStringLiteral("-p"), className});
    javap.waitForFinished(60000);
    QMultiMap<QString, Range> methods;
    QString method;
    Range range{0, 0};
    const QRegularExpression declaration(QStringLiteral(R"(^  \S.*?([\w$]+)\(.*\);$)"));
    const QRegularExpression entry(QStringLiteral(R"(^\s+line (\d+): \d+$)"));
    auto flush = [&] {
        if (!method.isEmpty() && range.first > 0)
            methods.insert(method, range);
        method.clear();
        range = {0, 0};
    };
    for (const QString &line : QString::fromUtf8(javap.readAllStandardOutput()).split(u'\n')) {
        // Every member declaration ends the one before; only methods start a range (a static block does not).
        if (line.startsWith(QStringLiteral("  ")) && !line.startsWith(QStringLiteral("   "))) {
            flush();
            const QRegularExpressionMatch declared = declaration.match(line);
            if (declared.hasMatch())
                method = declared.captured(1);
            continue;
        }
        const QRegularExpressionMatch numbered = entry.match(line);
        if (numbered.hasMatch() && !method.isEmpty()) {
            const int number = numbered.captured(1).toInt();
            range.first = range.first ? std::min(range.first, number) : number;
            range.last = std::max(range.last, number);
        }
    }
    flush();
    return methods;
}

} // namespace

TEST(Folding, OutlineOfJdkFilesHoldsEveryMethodJavapLists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("javap")).isEmpty())
        GTEST_SKIP() << "no JDK on PATH";
    const QString zip = QStringLiteral("/usr/lib/jvm/openjdk-17/lib/src.zip");
    ASSERT_TRUE(QFile::exists(zip)) << "the JDK 17 sources are missing: run scripts/deps.sh";
    QTemporaryDir sources;
    const QStringList classes = {QStringLiteral("java.util.HashMap"), QStringLiteral("java.util.ArrayList")};
    QStringList files;
    for (const QString &name : classes) {
        const QString relative = QStringLiteral("java.base/") + QString(name).replace(u'.', u'/') + QStringLiteral(".java");
        ASSERT_EQ(QProcess::execute("unzip", {"-qo", zip, relative, "-d", sources.path()}), 0);
        files << sources.path() + u'/' + relative;
    }

    TovanProcess tovan;
    tovan.writeProfile("[Preferences]\nCodeFolding=1\n");
    tovan.writeBelowRoot("Tools/Test/outline.script", outlineScript);
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/outline.script"), QStringLiteral("-param=") + files.join(u'|')});
    ASSERT_TRUE(tovan.waitUntilReady());
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Outline done"))) << tovan.standardError().toStdString();
    const QString output = tovan.standardOutput().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    tovan.sendSignal(SIGTERM);
    tovan.waitForExit();
    EXPECT_FALSE(output.contains(QStringLiteral("Script Error"))) << output.toStdString();

    for (int f = 0; f < classes.size(); ++f) {
        QStringList text;
        QFile file(files[f]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll()).split(u'\n');
        std::vector<Range> folds;
        const QRegularExpression fold(QStringLiteral("Fold: %1 (\\d+) (\\d+)\n").arg(f));
        for (auto match = fold.globalMatch(output); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            folds.push_back({m.captured(1).toInt(), m.captured(2).toInt()});
        }
        const QMultiMap<QString, Range> methods = javapMethods(classes[f]);
        ASSERT_GT(methods.size(), 20) << classes[f].toStdString();
        int checked = 0;
        for (auto method = methods.cbegin(); method != methods.cend(); ++method) {
            // Constructors too: the pattern takes the simple name of "java.util.HashMap(int)".
            const QString &name = method.key();
            // Lambda bodies and one-line methods have no block of their own to check.
            if (name.startsWith(u"lambda$") || method->last - method->first < 1)
                continue;
            // javap's range starts at the declaration (a constructor's super call) or the first statement, and
            // ends at the last statement or at the closing brace (a return without value): the line before its
            // end lies in the body.
            const int inside = std::max(method->first, method->last - 1);
            if (inside == method->first && text[method->last - 1].trimmed() == u"}"
                && text[method->first - 1].contains(name + u'('))
                continue;   // an empty body: nothing to fold
            const Range *owner = nullptr;
            for (const Range &candidate : folds)
                if (candidate.first <= inside && candidate.last >= inside && (!owner || candidate.first > owner->first))
                    owner = &candidate;
            ASSERT_NE(owner, nullptr) << name.toStdString() << " at " << method->first;
            EXPECT_TRUE(text[owner->first - 1].contains(name + u'(')) << name.toStdString() << ": fold at line "
                                                                      << owner->first << " "
                                                                      << text[owner->first - 1].toStdString();
            // Children end before the closing brace's line.
            EXPECT_TRUE(text[owner->last].trimmed().startsWith(u'}')) << name.toStdString() << " " << owner->last;
            ++checked;
        }
        EXPECT_GT(checked, 20) << classes[f].toStdString();
    }
}
