#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

namespace tovan {

// A colour as the colours file stores it: 0x00BBGGRR, red in the low byte.
using ColorRef = quint32;

// Category bits of a style: which rule colours with it, and which default colour it gets when created.
namespace StyleCategory {
constexpr quint32 Plain = 0;
constexpr quint32 KeywordMask = 0x3F;
constexpr quint32 KeywordGroup = 0x3F80;
constexpr quint32 String = 0xC000;
constexpr quint32 Comment = 0x120000;
constexpr quint32 LineComment = 0x400000;
constexpr quint32 Operator = 0x800000;
constexpr quint32 MarginBackground = 0x10000000;
constexpr quint32 LayoutBackground = 0x20000000;
constexpr quint32 BlockBackground = 0x40000000;
constexpr quint32 DefaultBackground = 0x78000000;
constexpr quint32 BackgroundMask = 0x78000000;
} // namespace StyleCategory

// One named colour style.
struct SyntaxStyle
{
    QString name;
    QString keywordFile;        // "<language>/<file base name>" for keyword styles, else empty
    ColorRef colour = 0;
    bool scriptable = false;    // a right-click on text of this style runs a keyword context script
    bool inUse = false;         // created or looked up since start-up
    quint32 category = 1;
    // What the Syntax Colors dialog edits, copied back on OK.
    ColorRef workingColour = 0;
    bool workingScriptable = false;

    bool isKeyword() const { return category & StyleCategory::KeywordMask; }
    bool isBackground() const { return category & StyleCategory::BackgroundMask; }
};

// The platform's current window (background) and window-text colours, which several defaults follow.
struct SystemColours
{
    ColorRef window = 0x00FFFFFF;
    ColorRef windowText = 0;
};

// A font as the colours file keeps it: a platform font description and a character format. Both describe the
// same font; the character format is what the font chooser edits.
struct FontDescription
{
    qint32 height = 0;   // negative: character height in pixels at 96 dots per inch
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 400;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 49;
    QString faceName;
};

struct CharacterFormat
{
    // Heights beyond this many twips (about 1638 points) are read as this, so that no arithmetic on them overflows.
    static constexpr qint32 kLargestHeight = 32767;

    quint32 mask = 0xE000000F;
    quint32 effects = 0;
    qint32 height = 180;   // twips
    qint32 offset = 0;
    quint8 charSet = 0;
    quint8 pitchAndFamily = 49;
    ColorRef textColour = 0;
    QString faceName = QStringLiteral("Courier New");
};

struct FontSlot
{
    FontDescription font;
    CharacterFormat format;

    // The font description that matches the character format (as the font chooser converts it).
    static FontDescription describe(const CharacterFormat &format);
};

// The process-wide colour styles keyed by name (case-sensitive), the IDE's three fonts and the selection colours.
// Styles keep their address for the table's life, so keyword tables and runs refer to them directly.
class SyntaxStyleTable
{
public:
    static const QString kLineNumbers;
    static const QString kPlainText;
    static const QString kComment;
    static const QString kLineComment;
    static const QString kQuotedString;
    static const QString kMarginBackground;
    static const QString kDefaultBackground;
    static const QString kLayoutBackground;
    static const QString kBlockBackground;

    explicit SyntaxStyleTable(SystemColours system = {});
    SyntaxStyleTable(const SyntaxStyleTable &) = delete;
    SyntaxStyleTable &operator=(const SyntaxStyleTable &) = delete;

    const SystemColours &systemColours() const { return m_system; }

    // Looks the style up, marking it in use and giving it the keyword file; creates it by the category rule when
    // absent. A background style found again takes the system window colour.
    SyntaxStyle &fetch(const QString &name, const QString &keywordFile, quint32 requestedCategory);
    SyntaxStyle *find(const QString &name) const;
    // Puts a style read from the colours file in place of any of the same name.
    void insert(std::unique_ptr<SyntaxStyle> style);
    // Every style, in name order.
    std::vector<SyntaxStyle *> styles() const;

    // Fetches the built-in styles, then lets the default text colour follow a changed system text colour.
    void fetchBuiltInStyles();
    // The built-in styles, valid once fetched.
    const SyntaxStyle &plainText() const { return *m_plainText; }
    const SyntaxStyle &comment() const { return *m_comment; }
    const SyntaxStyle &lineComment() const { return *m_lineComment; }
    const SyntaxStyle &quotedString() const { return *m_quotedString; }
    const SyntaxStyle &lineNumbers() const { return *m_lineNumbers; }
    const SyntaxStyle &marginBackground() const { return *m_marginBackground; }
    const SyntaxStyle &defaultBackground() const { return *m_defaultBackground; }

    // The default colour and the stored category of a style created with `requestedCategory`.
    ColorRef defaultColour(quint32 requestedCategory) const;
    static quint32 storedCategory(quint32 requestedCategory);

private:
    SystemColours m_system;

public:
    FontSlot outputFont;
    FontSlot editorFont;
    FontSlot printerFont;
    ColorRef defaultTextColour;
    ColorRef selectionTextColour;
    ColorRef selectionBackgroundColour;

private:
    std::map<QString, std::unique_ptr<SyntaxStyle>> m_styles;
    const SyntaxStyle *m_plainText = nullptr;
    const SyntaxStyle *m_comment = nullptr;
    const SyntaxStyle *m_lineComment = nullptr;
    const SyntaxStyle *m_quotedString = nullptr;
    const SyntaxStyle *m_lineNumbers = nullptr;
    const SyntaxStyle *m_marginBackground = nullptr;
    const SyntaxStyle *m_defaultBackground = nullptr;
};

} // namespace tovan
