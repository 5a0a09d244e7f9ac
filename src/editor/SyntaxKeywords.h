#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tovan {

struct SyntaxStyle;
class SyntaxStyleTable;

// Keyword text to the style that colours it. Lookup is exact and case-sensitive; callers change the case of the
// word first where a language asks for it.
class KeywordTable
{
public:
    const SyntaxStyle *find(std::string_view word) const
    {
        const auto found = m_words.find(word);
        return found == m_words.end() ? nullptr : found->second;
    }
    void add(std::string_view word, const SyntaxStyle &style) { m_words[std::string(word)] = &style; }
    bool isEmpty() const { return m_words.empty(); }
    int size() const { return int(m_words.size()); }

    // Fills the table from `<keywordRoot>/<language>/*.data`, files in name order (so styles come out the same on
    // every machine). Each file gives the style "<language> <file base name>" with the next keyword class bit;
    // each line one keyword: its text up to the first control character. Returns the number of files read.
    int loadFolder(const QString &keywordRoot, const QString &language, SyntaxStyleTable &styles);

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, const SyntaxStyle *, Hash, std::equal_to<>> m_words;
};

// The built-in languages' keyword tables, each filled from its folder the first time it is asked for.
class SyntaxKeywords
{
public:
    enum Language { Java, ScriptTags, JavaScript, VBScript, Html, Vrml, LanguageCount };

    SyntaxKeywords(QString keywordRoot, SyntaxStyleTable &styles);

    const KeywordTable &table(Language language);
    static QString folderName(Language language);
    const QString &keywordRoot() const { return m_root; }

private:
    QString m_root;
    SyntaxStyleTable &m_styles;
    KeywordTable m_tables[LanguageCount];
    bool m_loaded[LanguageCount] = {};
};

} // namespace tovan
