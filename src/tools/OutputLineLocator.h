#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tovan {

// Where an output line leads: a file, and a line or a range in it (all counted from 1 as tools print them).
struct SourceLocation
{
    QString path;
    // The line to go to; absent when the line names only a file, or its number is out of range.
    std::optional<int> line;
    // Set only for the four-number form "file:l1:c1:l2:c2": the selection runs through endColumn inclusive.
    std::optional<int> column;
    std::optional<int> endLine;
    std::optional<int> endColumn;

    bool operator==(const SourceLocation &) const = default;
};

// Recognises the output lines that name a source place: located messages ("File \"path\" Line 7: ..."), compiler
// lines ("Foo.java:12: error", "Foo.java:3:5:3:9: message", "Foo.java(12) : error") and the generic
// "path:line:" and "path:line:col:" forms of today's compilers and linters. Relative names are resolved against the
// folder the tool ran in; the compiler forms must name an existing file, the located form need not.
class OutputLineLocator
{
public:
    // `baseFolder` is where the tool that printed the line ran; empty means the process's current folder.
    explicit OutputLineLocator(QString baseFolder = {});

    std::optional<SourceLocation> locate(QStringView line) const;

private:
    std::optional<SourceLocation> locateFileForm(QStringView line) const;
    std::optional<SourceLocation> locateJavaColonForm(QStringView line, qsizetype javaEnd) const;
    std::optional<SourceLocation> locateJavaParenForm(QStringView line, qsizetype javaEnd) const;
    std::optional<SourceLocation> locateGenericForm(QStringView line) const;
    QString resolve(QStringView name) const;
    std::optional<QString> existing(QStringView name) const;

    QString m_baseFolder;
};

} // namespace tovan
