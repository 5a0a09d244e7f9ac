#pragma once

#include "app/ToolsFolders.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tovan {

class OutputSink;

// The two tables a `.script` file fills: `!!param` values and `!!data` blocks. The Host object of the script
// instance being loaded owns them; included files write into the same tables as the file that includes them.
struct ScriptTables {
    QHash<QString, QString> parameters; // name (case-sensitive) to value
    QHash<QString, QString> data;       // name to text, each line ending in CR LF
};

// Where a parse finds its includes and reports its errors.
struct ScriptParseContext {
    ToolsFolders tools;  // `!!include` names resolve below these folders, and only there
    OutputSink &output;  // error lines, "File \"path\" Line n: message"
};

// One parsed `.script` file: its language, its script block and the parse results of its includes.
// Tags are lines starting with "!!" (after blanks); everything else is content.
class CXParseScript
{
public:
    CXParseScript() = default;
    CXParseScript(const CXParseScript &) = delete;
    CXParseScript &operator=(const CXParseScript &) = delete;

    // Parses the file at `path` into this result and its parameters and data blocks into `target`. Every error is
    // one line on the context's output; the first error ends the parse and the result is false. A file that
    // cannot be read, and an include that would include a file already being parsed, are errors too.
    bool parse(const QString &path, ScriptTables &target, const ScriptParseContext &context);

    const QString &fileName() const { return m_fileName; }
    // As written in the file, case kept; empty when the file names none.
    const QString &language() const { return m_language; }
    // The lines of the script block, each ending in CR LF.
    const QString &scriptText() const { return m_scriptText; }
    // 1-based file line on which the script text begins; 0 without a script block.
    int scriptStartLineNumber() const { return m_scriptStartLineNumber; }
    // One result per `!!include`, in tag order, whether or not its parse succeeded.
    const std::vector<std::unique_ptr<CXParseScript>> &includedFiles() const { return m_includedFiles; }

private:
    class FileParser;

    // `includeChain` holds the canonical paths of the files being parsed further up, to refuse include cycles.
    bool parse(const QString &path, ScriptTables &target, const ScriptParseContext &context,
               QStringList &includeChain);

    QString m_fileName;
    QString m_language;
    QString m_scriptText;
    int m_scriptStartLineNumber = 0;
    std::vector<std::unique_ptr<CXParseScript>> m_includedFiles;
};

} // namespace tovan
