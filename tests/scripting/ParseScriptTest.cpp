/*
 * Exercises the script file parser: lines beginning with `!!` carry tags (language, param, data,
 * script, include, comment), and the parser fills shared parameter and data tables, records the
 * script block with the line it starts on, and parses included files into nested results. Errors
 * go to the output sink as "File … Line …" lines, and reading stops at the first one. Includes are
 * resolved against the tools folder, must name existing `.script` files and may not form cycles.
 * Further tests cover the line length limit, CRLF line ends, and text decoding.
 */
#include "platform/OutputSink.h"
#include "scripting/ParseScript.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {


// A Tools folder in a scratch directory, with the parser's tables and output.
class ParseScriptTest : public ::testing::Test
{
protected:
    // Writes a file into the scratch tools folder and returns its path.
    QString write(const QString &relative, const QByteArray &bytes) { return tools.write(relative, bytes); }
    // The path the parser is expected to report for a file resolved inside the tools folder.
    QString toolsFile(const QString &relative) const { return QDir(tools.path()).filePath(relative); }

    // Every parse writes into the fixture's `tables` and resolves includes against the tools
    // folder.
    bool parse(const QString &path) { return result.parse(path, tables, ScriptParseContext{tools.path(), output}); }

    static QString quoted(const QString &text) { return '"' + text + '"'; }

    static QString located(const QString &path, int line, const QString &message)
    {
        return QStringLiteral("File \"%1\" Line %2: ").arg(path).arg(line) + message;
    }

    ScratchDir tools;
    ScriptTables tables;
    RecordingOutput output;
    // Reused across cases in looped tests, so each parse must replace what the previous one left.
    CXParseScript result;
};

TEST_F(ParseScriptTest, ReadsEveryTagAndKeepsCrLfContent)
{
    // Text outside blocks is dropped, tags may be indented and are matched in any case, and
    // `!!comment` lines vanish even inside a data block. Inside the script block an unknown tag is
    // dropped, but a blank line and `!! = not a tag` are kept as text.
    const QString path = write("all.script",
                               "outside content is dropped\n"
                               "  !!  LANGUAGE = JScript\n"
                               "!!param greeting = \"hello world\"\r\n"
                               "!!Data Names\n"
                               "alpha\r\n"
                               "!!comment dropped inside blocks too\n"
                               "\tbeta\n"
                               "!!/data\n"
                               "\t!!Script\n"
                               "var a = 1;\r\n"
                               "!!unknown\n"
                               "  \n"
                               "!! = not a tag\n"
                               "var b = 2;\n"
                               "!!/SCRIPT\n"
                               "!!include\tsub/part.script\n");
    write("sub/part.script", "!!script\nvar c;\n!!/script\n");

    ASSERT_TRUE(parse(path)) << output.lines().join('\n').toStdString();
    EXPECT_TRUE(output.lines().isEmpty());
    EXPECT_EQ(result.fileName(), path);
    EXPECT_EQ(result.language(), "JScript");
    // Every kept line ends in CRLF, whether it ended in LF or CRLF in the file.
    EXPECT_EQ(result.scriptText(), "var a = 1;\r\n  \r\n!! = not a tag\r\nvar b = 2;\r\n");
    EXPECT_EQ(result.scriptStartLineNumber(), 10);
    EXPECT_EQ(tables.parameters.value("greeting"), "hello world");
    EXPECT_EQ(tables.data.value("Names"), "alpha\r\n\tbeta\r\n");
    ASSERT_EQ(result.includedFiles().size(), 1u);
    // The include named with a tab separator resolves to `sub/part.script` in the tools folder and
    // is parsed into its own result.
    EXPECT_EQ(result.includedFiles()[0]->fileName(), toolsFile("sub/part.script"));
    EXPECT_EQ(result.includedFiles()[0]->scriptText(), "var c;\r\n");
}

TEST_F(ParseScriptTest, FileWithoutScriptTagHasNoScript)
{
    const QString path = write("plain.script", "just text\nmore text");
    ASSERT_TRUE(parse(path));
    EXPECT_TRUE(result.scriptText().isEmpty());
    // With no script block the start line is 0.
    EXPECT_EQ(result.scriptStartLineNumber(), 0);
    EXPECT_TRUE(result.language().isEmpty());
}

TEST_F(ParseScriptTest, SecondScriptBlockAfterAnEmptyOneIsAccepted)
{
    const QString path = write("two.script", "!!script\n!!/script\n!!script\ncode();\n!!/script\n");
    ASSERT_TRUE(parse(path));
    EXPECT_EQ(result.scriptText(), "code();\r\n");
    EXPECT_EQ(result.scriptStartLineNumber(), 4);
}

TEST_F(ParseScriptTest, ParameterSyntax)
{
    struct Case {
        const char *line;
        const char *name;
        const char *value;
    };
    // Bare values stop at the first space and text after a closing quote is dropped. Inside quotes
    // a backslash keeps the next quote from closing the value, yet the backslashes stay in the
    // value. An unterminated quote runs to the line end, and a missing `=` gives an empty value.
    // `a=joined` without spaces becomes the name, and names keep their quotes and case.
    const Case cases[] = {
        {"!!param a = \"two words\"", "a", "two words"},
        {"!!param a ='single quoted'", "a", "single quoted"},
        {"!!param a = bare word", "a", "bare"},
        {"!!param a =\t'x'  trailing", "a", "x"},
        {"!!param a = \"say \\\"hi\\\" \\\\\"", "a", "say \\\"hi\\\" \\\\"},
        {"!!param a = 'it\"s'", "a", "it\"s"},
        {"!!param a = \"unterminated value", "a", "unterminated value"},
        {"!!param a = \"\"", "a", ""},
        {"!!param a", "a", ""},
        {"!!param a=joined", "a=joined", ""},
        {"!!param \"q\" = v", "\"q\"", "v"},
        {"!!param Case = upper", "Case", "upper"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh table per case, so exactly one entry is expected.
        ScriptTables fresh;
        const QString path = write("param.script", QByteArray(c.line) + "\n");
        ASSERT_TRUE(result.parse(path, fresh, ScriptParseContext{tools.path(), output}));
        ASSERT_EQ(fresh.parameters.size(), 1);
        EXPECT_EQ(fresh.parameters.constBegin().key(), c.name);
        EXPECT_EQ(fresh.parameters.constBegin().value(), c.value);
    }
    EXPECT_TRUE(output.lines().isEmpty());
}

TEST_F(ParseScriptTest, LaterParametersAndDataBlocksReplaceEarlierOnes)
{
    // `p` and `P` are separate keys. The second `d` block replaces the first, and an empty block
    // still stores an empty string.
    const QString path = write("replace.script",
                               "!!param p = first\n!!param P = other\n!!param p = second\n"
                               "!!data d\none\n!!/data\n!!data d\ntwo\nlines\n!!/data\n!!data empty\n!!/data\n");
    ASSERT_TRUE(parse(path));
    EXPECT_EQ(tables.parameters.value("p"), "second");
    EXPECT_EQ(tables.parameters.value("P"), "other");
    EXPECT_EQ(tables.data.value("d"), "two\r\nlines\r\n");
    EXPECT_TRUE(tables.data.contains("empty"));
    EXPECT_EQ(tables.data.value("empty"), "");
}

TEST_F(ParseScriptTest, LanguageSelection)
{
    struct Case {
        const char *text;
        const char *language;
        bool accepted;
    };
    // A `language` attribute on the script tag overrides an earlier `!!language` tag, and a
    // misspelt attribute such as `languages` sets nothing without failing. An empty quoted value
    // leaves the language already set. Recognition ignores case ("Perl" and "perl" both pass).
    const Case cases[] = {
        {"!!script language = vbscript\n!!/script\n", "vbscript", true},
        {"!!script LANGUAGE =Perl\n!!/script\n", "Perl", true},
        // The attribute joined to its value selects the language as the spaced form does.
        {"!!language = python\n!!script language=perl\n!!/script\n", "perl", true},
        {"!!script language=python\n!!/script\n", "python", true},
        {"!!script Language='JavaScript'\n!!/script\n", "JavaScript", true},
        {"!!script languages=perl\n!!/script\n", "", true},
        {"!!script other = perl\n!!/script\n", "", true},
        {"!!language=JavaScript\n", "JavaScript", true},
        {"!!language = \"vbscript\"\n!!language = ''\n", "vbscript", true},
        // Without a value the tag checks the language it leaves, here none.
        {"!!language 'jscript'\n", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = write("language.script", c.text);
        EXPECT_EQ(parse(path), c.accepted);
        EXPECT_EQ(result.language(), c.language);
    }
}

TEST_F(ParseScriptTest, ErrorsAreReportedWithFileAndLine)
{
    // A directory named like a script file, so including it must fail.
    QDir(tools.path()).mkdir("folder.script");
    struct Case {
        const char *text;
        QStringList expected; // "line|message"
    };
    const QString toolsPath = tools.path();
    // A parse stops at its first error, and an unclosed block then adds its own message on the
    // same line. Unclosed blocks are reported on the last line read, including a final line
    // without a line end. Names failing the `.script` check are quoted as written;
    // `Missing.SCRIPT` passes that check in upper case and fails later, so its message shows the
    // resolved path.
    const Case cases[] = {
        {"!!language = cobol\n!!param after = 1\n", {"1|Language \"cobol\" not recognized"}},
        {"\n!!script language = \"Ruby Script\"\n!!/script\n",
         {"2|Language \"Ruby Script\" not recognized", "2|Missing '/script' tag."}},
        {"!!script\n!!script\n!!/script\n", {"2|Illegal 'script' tag.", "2|Missing '/script' tag."}},
        {"!!data d\n!!script\n", {"2|Illegal 'script' tag.", "2|Missing '/data' tag."}},
        {"!!script\nx\n!!/script\n!!script\n!!/script\n", {"4|Only one 'script' tag per script file is allowed."}},
        {"!!/script\n", {"1|Missing 'script' tag."}},
        {"!!data d\n!!/script\n", {"2|Missing 'script' tag.", "2|Missing '/data' tag."}},
        {"!!script\n!!data d\n", {"2|Illegal 'data' tag.", "2|Missing '/script' tag."}},
        {"!!data d\n!!data e\n", {"2|Illegal 'data' tag.", "2|Missing '/data' tag."}},
        {"!!data\nx\n!!/data\n", {"1|Data tag requires a name.", "1|Missing '/data' tag."}},
        {"!!/data\n", {"1|Missing 'data' tag."}},
        {"!!script\ncode\n\n", {"3|Missing '/script' tag."}},
        {"!!data d\ntext", {"2|Missing '/data' tag."}},
        {"!!include part.txt\n", {"1|\"part.txt\" is not a valid script file"}},
        {"!!include dir.script\\part\n", {"1|\"dir.script\\part\" is not a valid script file"}},
        {"!!include\n", {"1|\"\" is not a valid script file"}},
        {"!!include Missing.SCRIPT\n", {"1|\"" + toolsPath + "/Missing.SCRIPT\" is not a valid script file"}},
        {"!!include \"folder.script\"\n", {"1|\"" + toolsPath + "/folder.script\" is not a valid script file"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The output keeps messages from earlier cases unless cleared.
        output.clear();
        const QString path = write("error.script", c.text);
        EXPECT_FALSE(parse(path));
        QStringList expected;
        for (const QString &entry : c.expected)
            expected << located(path, entry.section('|', 0, 0).toInt(), entry.section('|', 1));
        EXPECT_EQ(output.lines().join('\n').toStdString(), expected.join('\n').toStdString());
        // Every parser message is written with the ParserLine kind.
        for (const OutputKind kind : output.kinds())
            EXPECT_EQ(kind, OutputKind::ParserLine);
    }
}

TEST_F(ParseScriptTest, ReadingStopsAfterTheFirstError)
{
    const QString path = write("stop.script", "!!param before = 1\n!!/data\n!!param after = 2\n!!/script\n");
    EXPECT_FALSE(parse(path));
    EXPECT_EQ(output.lines(), QStringList{located(path, 2, "Missing 'data' tag.")});
    EXPECT_EQ(tables.parameters.value("before"), "1");
    EXPECT_FALSE(tables.parameters.contains("after"));
}

TEST_F(ParseScriptTest, LineLengthLimitCountsTheLineEndAsOneCharacter)
{
    struct Case {
        int length;
        const char *lineEnd;
        bool accepted;
    };
    // A line passes at up to 4094 characters with its end counted as one, even for CRLF: 4093 plus
    // an end is 4094 and passes, while 4094 plus an end is 4095 and is rejected.
    const Case cases[] = {
        {4093, "\n", true}, {4093, "\r\n", true}, {4094, "", true},
        {4094, "\n", false}, {4094, "\r\n", false}, {4095, "", false}, {5000, "\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " characters, line end "
                                        << QByteArray(c.lineEnd).toHex().constData());
        output.clear();
        // The script block is never closed, so every case fails with the missing `/script`
        // message, with or without the length error.
        const QString path = write("long.script", "!!script\n" + QByteArray(c.length, 'x') + c.lineEnd);
        EXPECT_FALSE(parse(path));
        QStringList expected;
        if (!c.accepted)
            expected << located(path, 2, "Line too long.  Maximum length is 4095 characters.");
        expected << located(path, 2, "Missing '/script' tag.");
        EXPECT_EQ(output.lines(), expected);
        // A long line is kept as far as it was read; reading stops there.
        EXPECT_EQ(result.scriptText(), QString(std::min(c.length, 4095), u'x') + "\r\n");
    }
}

TEST_F(ParseScriptTest, NestedIncludesWriteIntoOneTableInTagOrder)
{
    // A backslash separator and a leading slash both resolve within the tools folder.
    write("Lib/first.script", "!!param shared = first\n!!param fromFirst = 1\n!!include Lib\\deeper.script\n"
                              "!!script\nfirst();\n!!/script\n");
    write("Lib/deeper.script", "!!data block\ndeep\n!!/data\n!!param fromDeeper = 2\n");
    write("second.script", "!!param shared = second\n");
    const QString path = write("Scripts/main.script", "!!include /Lib/first.script\n!!include 'second.script'\n"
                                                      "!!param last = 3\n");
    ASSERT_TRUE(parse(path)) << output.lines().join('\n').toStdString();
    // `shared` ends as "second" because second.script is read after first.script, and every level
    // of nesting writes into the same tables.
    EXPECT_EQ(tables.parameters.value("shared"), "second");
    EXPECT_EQ(tables.parameters.value("fromFirst"), "1");
    EXPECT_EQ(tables.parameters.value("fromDeeper"), "2");
    EXPECT_EQ(tables.parameters.value("last"), "3");
    EXPECT_EQ(tables.data.value("block"), "deep\r\n");

    const auto &includes = result.includedFiles();
    ASSERT_EQ(includes.size(), 2u);
    EXPECT_EQ(includes[0]->fileName(), toolsFile("Lib/first.script"));
    EXPECT_EQ(includes[0]->scriptText(), "first();\r\n");
    EXPECT_EQ(includes[0]->scriptStartLineNumber(), 5);
    ASSERT_EQ(includes[0]->includedFiles().size(), 1u);
    EXPECT_EQ(includes[0]->includedFiles()[0]->fileName(), toolsFile("Lib/deeper.script"));
    EXPECT_EQ(includes[1]->fileName(), toolsFile("second.script"));
}

TEST_F(ParseScriptTest, IncludesResolveOnlyBelowTheToolsFolder)
{
    // The current directory moves to another folder holding a `here.script`, and the tools path is
    // given with a trailing slash, to show that includes resolve against the tools folder, never
    // the current directory.
    ScratchDir elsewhere;
    elsewhere.write("here.script", "!!param wrong = 1\n");
    write("Lib/here.script", "!!param right = 1\n");
    const QString path = write("main.script", "!!include Lib/here.script\n!!include here.script\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const bool parsed = result.parse(path, tables, ScriptParseContext{tools.path() + '/', output});
    // Restored before the expectations, so a failing check does not leave the directory changed
    // for later tests.
    QDir::setCurrent(previous);

    EXPECT_FALSE(parsed);
    // The reported path has a single separator despite the trailing slash in the tools path.
    const QString notBelowTools = quoted(toolsFile("here.script")) + " is not a valid script file";
    EXPECT_EQ(output.lines(), QStringList{located(path, 2, notBelowTools)});
    // Only the tools folder's Lib/here.script was read; the other folder's file never was.
    EXPECT_EQ(tables.parameters.keys(), QStringList{"right"});
}

TEST_F(ParseScriptTest, ErrorsInIncludesNameTheIncludedFileAndStopTheIncluder)
{
    write("inner.script", "!!param fine = 1\n\n!!language = basic\n");
    write("middle.script", "!!script\n!!include inner.script\n!!/script\n");
    const QString path = write("outer.script", "!!param x = 1\n!!include middle.script\n!!param after = 2\n");

    EXPECT_FALSE(parse(path));
    EXPECT_EQ(output.lines(), (QStringList{located(toolsFile("inner.script"), 3, "Language \"basic\" not recognized"),
                                         located(toolsFile("middle.script"), 2, "Missing '/script' tag.")}));
    EXPECT_FALSE(tables.parameters.contains("after"));
    // The failed include is still kept, with its own failed include.
    ASSERT_EQ(result.includedFiles().size(), 1u);
    ASSERT_EQ(result.includedFiles()[0]->includedFiles().size(), 1u);
    // The failed include is kept with the language it had read when it stopped.
    EXPECT_EQ(result.includedFiles()[0]->includedFiles()[0]->language(), "basic");
}

TEST_F(ParseScriptTest, IncludeCyclesAreErrors)
{
    const QString self = write("self.script", "!!param a = 1\n!!include self.script\n");
    EXPECT_FALSE(parse(self));
    const QString selfCycle = "Recursive include of " + quoted(toolsFile("self.script")) + '.';
    EXPECT_EQ(output.lines(), QStringList{located(self, 2, selfCycle)});

    output.clear();
    write("b.script", "\n!!include ./a.script\n");
    const QString a = write("a.script", "!!include b.script\n");
    EXPECT_FALSE(parse(a));
    EXPECT_EQ(output.lines(), QStringList{located(toolsFile("b.script"), 2,
                                                "Recursive include of " + quoted(toolsFile("./a.script")) + '.')});
}

TEST_F(ParseScriptTest, SharedIncludesAreNotCycles)
{
    write("common.script", "!!param common = yes\n");
    write("left.script", "!!include common.script\n");
    write("right.script", "!!include common.script\n");
    // Reaching common.script twice through different files, and including left.script twice, is no
    // cycle. Each of the three include tags yields its own entry.
    const QString path = write("top.script", "!!include left.script\n!!include right.script\n!!include left.script\n");
    ASSERT_TRUE(parse(path)) << output.lines().join('\n').toStdString();
    EXPECT_EQ(result.includedFiles().size(), 3u);
    EXPECT_EQ(tables.parameters.value("common"), "yes");
}

TEST_F(ParseScriptTest, UnreadableFileIsAFailure)
{
    QDir(tools.path()).mkdir("folder.script");
    for (const QString &path : {toolsFile("missing.script"), toolsFile("folder.script")}) {
        SCOPED_TRACE(path.toStdString());
        output.clear();
        EXPECT_FALSE(parse(path));
        ASSERT_EQ(output.lines().size(), 1);
        EXPECT_TRUE(output.lines()[0].startsWith(located(path, 0, "Unable to read script file (")));
        EXPECT_TRUE(result.scriptText().isEmpty());
    }
}

TEST_F(ParseScriptTest, TextIsDecodedAsUtf8OrLatin1AndAByteOrderMarkIsSkipped)
{
    const QString path = write("text.script", "\xEF\xBB\xBF!!script\n"
                                              "s = \"gr\xC3\xBC\xC3\x9F\";\n"
                                              "t = \"caf\xE9\";\n"
                                              "!!/script\n");
    ASSERT_TRUE(parse(path));
    EXPECT_EQ(result.scriptStartLineNumber(), 2);
    EXPECT_EQ(result.scriptText(), QString::fromUtf8("s = \"grüß\";\r\nt = \"café\";\r\n"));
}

} // namespace
