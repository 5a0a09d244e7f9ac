#include "SyntaxKeywords.h"

#include "editor/SyntaxStyleTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovan {

namespace {

// The keyword of one line: its bytes up to the first control character (tab, carriage return, line feed).
std::string_view keywordOf(const QByteArray &line)
{
    qsizetype end = 0;
    while (end < line.size() && quint8(line[end]) >= 0x20)
        ++end;
    return {line.constData(), size_t(end)};
}

} // namespace

int KeywordTable::loadFolder(const QString &keywordRoot, const QString &language, SyntaxStyleTable &styles)
{
    const QDir folder(keywordRoot + u'/' + language);
    const QStringList files = folder.entryList({QStringLiteral("*.data")}, QDir::Files, QDir::Name);
    quint32 classBit = 1;
    int read = 0;
    for (const QString &fileName : files) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;   // an unreadable file does not use up a keyword class
        const QString base = QFileInfo(fileName).completeBaseName();
        const SyntaxStyle &style = styles.fetch(language + u' ' + base, language + u'/' + base, classBit);
        // Whole lines, however long, so that a long line never splits into a bogus second keyword.
        while (!file.atEnd()) {
            const std::string_view keyword = keywordOf(file.readLine());
            if (!keyword.empty())
                add(keyword, style);
        }
        ++read;
        classBit = classBit == 32 ? 1 : classBit * 2;
    }
    return read;
}

SyntaxKeywords::SyntaxKeywords(QString keywordRoot, SyntaxStyleTable &styles)
    : m_root(std::move(keywordRoot))
    , m_styles(styles)
{
}

QString SyntaxKeywords::folderName(Language language)
{
    switch (language) {
    case Java: return QStringLiteral("java");
    case ScriptTags: return QStringLiteral("script");
    case JavaScript: return QStringLiteral("javascript");
    case VBScript: return QStringLiteral("vbscript");
    case Html: return QStringLiteral("html");
    case Vrml: return QStringLiteral("vrml");
    case LanguageCount: break;
    }
    return {};
}

const KeywordTable &SyntaxKeywords::table(Language language)
{
    if (!m_loaded[language]) {
        m_loaded[language] = true;
        m_tables[language].loadFolder(m_root, folderName(language), m_styles);
    }
    return m_tables[language];
}

} // namespace tovan
