/*
 * Reads and writes the syntax colours file, a little-endian record of a version, font and
 * character-format blocks that vary by version, three colours and a style list ended by an empty
 * name. `BoundedReader` pulls values and latches a failure on any overrun, so `parse` gathers the
 * whole file into a `Contents` and applies it to the `SyntaxStyleTable` only when every value was
 * read. `Writer` emits the same encodings for `serialise`. `read` loads a file before parsing, and
 * `write` hands the serialised bytes to `SafeFileWriter`.
 */
#include "SyntaxColorsFile.h"

#include "editor/SafeFileWriter.h"
#include "editor/SyntaxStyleTable.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

namespace tovan {

namespace {

// Reads values from the file's bytes; any value that would run past the end marks the reader failed, so every
// length read from the file is bounded by what the file holds.
class BoundedReader
{
public:
    // Keeps a reference: the bytes must outlive the reader.
    explicit BoundedReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    qsizetype position() const { return m_position; }

    // After a failure every value reads as 0 and every string as empty.
    quint8 byte()
    {
        const char *p = take(1);
        return p ? quint8(*p) : 0;
    }
    quint16 word()
    {
        const char *p = take(2);
        return p ? qFromLittleEndian<quint16>(p) : 0;
    }
    quint32 integer()
    {
        const char *p = take(4);
        return p ? qFromLittleEndian<quint32>(p) : 0;
    }
    QString string()
    {
        // Length prefix: one byte, where 255 escapes to a 16-bit word, where 65535 escapes to a
        // 32-bit integer; a 300-byte string starts FF 2C 01.
        quint32 length = byte();
        if (length == 255) {
            length = word();
            if (length == 65535)
                length = integer();
        }
        // Checked against the bytes left before taking, in 64 bits, so a huge 32-bit length fails
        // rather than wrapping.
        if (m_failed || length > quint64(m_bytes.size() - m_position)) {
            m_failed = true;
            return {};
        }
        const char *p = take(qsizetype(length));
        return p ? QString::fromUtf8(p, qsizetype(length)) : QString();
    }

private:
    const char *take(qsizetype count)
    {
        // The failure latches: once set, every later take fails without moving the position.
        if (m_failed || count > m_bytes.size() - m_position) {
            m_failed = true;
            return nullptr;
        }
        const char *p = m_bytes.constData() + m_position;
        m_position += count;
        return p;
    }

    const QByteArray &m_bytes;
    qsizetype m_position = 0;
    bool m_failed = false;
};

// Builds a file with the encodings `BoundedReader` reads.
class Writer
{
public:
    void byte(quint8 value) { m_bytes.append(char(value)); }
    void integer(quint32 value)
    {
        char buffer[4];
        qToLittleEndian(value, buffer);
        m_bytes.append(buffer, 4);
    }
    void string(const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        const quint32 length = quint32(bytes.size());
        // Lengths 0 to 254 fit the single byte.
        if (length < 255) {
            byte(quint8(length));
        } else {
            byte(255);
            char buffer[2];
            // From 65534 up the word is the 65535 escape followed by the 32-bit length; 70000 is
            // written FF, FF FF, 70 11 01 00.
            qToLittleEndian(quint16(length < 65534 ? length : 65535), buffer);
            m_bytes.append(buffer, 2);
            if (length >= 65534)
                integer(length);
        }
        m_bytes.append(bytes);
    }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The field order must stay the same as in `writeFont`.
FontDescription readFont(BoundedReader &in)
{
    FontDescription font;
    font.height = qint32(in.integer());
    font.width = qint32(in.integer());
    font.escapement = qint32(in.integer());
    font.orientation = qint32(in.integer());
    font.weight = qint32(in.integer());
    font.italic = in.byte();
    font.underline = in.byte();
    font.strikeOut = in.byte();
    font.charSet = in.byte();
    font.outPrecision = in.byte();
    font.clipPrecision = in.byte();
    font.quality = in.byte();
    font.pitchAndFamily = in.byte();
    font.faceName = in.string();
    return font;
}

void writeFont(Writer &out, const FontDescription &font)
{
    // Five 32-bit values, then eight bytes, then the face name.
    for (qint32 value : {font.height, font.width, font.escapement, font.orientation, font.weight})
        out.integer(quint32(value));
    for (quint8 value : {font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                         font.clipPrecision, font.quality, font.pitchAndFamily})
        out.byte(value);
    out.string(font.faceName);
}

// Without effects the field is absent from the file and reads as 0.
CharacterFormat readFormat(BoundedReader &in, bool withEffects)
{
    CharacterFormat format;
    format.mask = in.integer();
    format.effects = withEffects ? in.integer() : 0;
    // The height is clamped to plus or minus `kLargestHeight`, whatever the file holds.
    format.height = std::clamp(qint32(in.integer()), -CharacterFormat::kLargestHeight, CharacterFormat::kLargestHeight);
    format.offset = qint32(in.integer());
    format.charSet = in.byte();
    format.pitchAndFamily = in.byte();
    format.textColour = in.integer();
    format.faceName = in.string();
    return format;
}

void writeFormat(Writer &out, const CharacterFormat &format)
{
    out.integer(format.mask);
    // Effects are always written, so written formats must be read with effects.
    out.integer(format.effects);
    out.integer(quint32(format.height));
    out.integer(quint32(format.offset));
    out.byte(format.charSet);
    out.byte(format.pitchAndFamily);
    out.integer(format.textColour);
    out.string(format.faceName);
}

// What a file holds, applied to the table only once all of it has been read.
struct Contents
{
    std::optional<FontSlot> output;
    std::optional<FontSlot> editor;
    std::optional<FontSlot> printer;
    std::optional<CharacterFormat> editorFormat;   // versions 2 and 3 give only this
    // Only files above version 1 carry colours; otherwise the table's colours are left as they
    // were.
    bool hasColours = false;
    ColorRef defaultText = 0;
    ColorRef selectionText = 0;
    ColorRef selectionBackground = 0;
    // Owned here until every record has been read, then moved into the table.
    std::vector<std::unique_ptr<SyntaxStyle>> styles;
};

// The path is appended later by `read`.
QString damaged(const QString &why)
{
    return QStringLiteral("Warning: the syntax colours file is damaged (%1); the default colours are used").arg(why);
}

} // namespace

quint32 SyntaxColorsFile::convertVersion2Category(quint32 category, bool isPlainText)
{
    // A category of 0 is kept only for the plain-text style; any other style with 0 is handled as
    // 1.
    if (category == 0 && !isPlainText)
        category = 1;
    switch (category) {
    case 0: return 0;
    case 1: case 3: case 10: return 1;
    case 2: case 5: case 11: return 2;
    case 4: case 6: case 12: return 4;
    case 7: case 8: case 13: return 8;
    case 9: case 14: case 15: return 16;
    case 16: return 32;
    case 256: return 128;
    case 512: return 256;
    case 1024: return 512;
    case 2048: return 1024;
    case 3840: return 2048;
    case 4096: case 8192: case 0x4000: case 0x8000: case 0xC000: return category;
    case 0x3F00: return 0x3F80;
    case 0xF000: return 0x10000;
    case 0x10000: return 0x20000;
    case 0x20000: return 0x40000;
    case 0x40000: return 0x80000;
    case 0x80000: return 0x100000;
    case 0x90000: return 0x120000;
    case 0xF0000: return 0x200000;
    case 0x100000: return 0x400000;
    case 0x200000: return 0x800000;
    case 0x1000000: return 0x8000000;
    case 0x2000000: return 0x10000000;
    case 0x4000000: return 0x20000000;
    case 0x8000000: return 0x40000000;
    case 0xFF000000: return 0x78000000;
    // Any value not listed becomes 0.
    default: return 0;
    }
}

SyntaxColorsFile::Outcome SyntaxColorsFile::read(const QString &path, SyntaxStyleTable &table)
{
    QFile file(path);
    // A missing file gives an ok outcome with no message and leaves the table untouched.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {false, QStringLiteral("Warning: cannot read \"%1\" (%2); the default colours are used")
                           .arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    // Checked after `readAll`, since a read error does not stop it returning what it got.
    if (file.error() != QFileDevice::NoError)
        return {false, QStringLiteral("Warning: cannot read \"%1\" (%2); the default colours are used")
                           .arg(path, file.errorString())};
    Outcome outcome = parse(bytes, table);
    // The path is added only to failure messages.
    if (!outcome.ok)
        outcome.message = QStringLiteral("%1: \"%2\"").arg(outcome.message, path);
    return outcome;
}

SyntaxColorsFile::Outcome SyntaxColorsFile::parse(const QByteArray &bytes, SyntaxStyleTable &table)
{
    BoundedReader in(bytes);
    Contents contents;
    const quint32 version = in.integer();
    if (in.failed())
        return {false, damaged(QStringLiteral("too short"))};
    // Versions from 1 to `kVersion` are accepted.
    if (version < 1 || version > kVersion)
        return {false, damaged(QStringLiteral("unknown version %1").arg(version))};

    // Layout by version: output font and format from 6, editor font from 4, editor format from 2
    // (with effects from 3), printer font from 5, colours from 2; version 1 holds only the style
    // list.
    if (version > 5) {
        FontSlot output;
        output.font = readFont(in);
        output.format = readFormat(in, true);
        contents.output = output;
    }
    std::optional<FontDescription> editorFont;
    if (version > 3)
        editorFont = readFont(in);
    if (version > 1) {
        contents.editorFormat = readFormat(in, version > 2);
        FontSlot editor;
        editor.format = *contents.editorFormat;
        // Files without an editor font derive one from the format.
        editor.font = editorFont ? *editorFont : FontSlot::describe(editor.format);
        contents.editor = editor;
    }
    if (version >= 5) {
        FontSlot printer;
        printer.font = readFont(in);
        printer.format = readFormat(in, true);
        contents.printer = printer;
    }
    if (version > 1) {
        contents.hasColours = true;
        contents.defaultText = in.integer();
        contents.selectionText = in.integer();
        contents.selectionBackground = in.integer();
    }
    for (;;) {
        const QString key = in.string();
        // Because failures latch, an overrun anywhere in the fonts or colours also surfaces here,
        // as a cut-off style list.
        if (in.failed())
            return {false, damaged(QStringLiteral("cut off in the style list"))};
        // An empty name ends the list.
        if (key.isEmpty())
            break;
        auto style = std::make_unique<SyntaxStyle>();
        const quint32 recordVersion = in.integer();
        in.string();   // the record's own copy of the name; the entry's name is the key
        style->name = key;
        style->keywordFile = in.string();
        style->colour = in.integer();
        style->scriptable = in.integer() != 0;
        // Record version 1 has no category field and gets category 1.
        style->category = 1;
        if (recordVersion > 1) {
            const quint32 category = in.integer();
            // Version-2 categories are converted; version 3 and later are taken as they stand.
            style->category = recordVersion == 2
                ? convertVersion2Category(category, key == SyntaxStyleTable::kPlainText)
                : category;
        }
        // Checked once the whole record is read; a partial record fails the whole file.
        if (in.failed())
            return {false, damaged(QStringLiteral("cut off in the style \"%1\"").arg(key))};
        // The working copies start equal to the stored values.
        style->workingColour = style->colour;
        style->workingScriptable = style->scriptable;
        contents.styles.push_back(std::move(style));
    }

    // Nothing reaches the table before this point, so a damaged file changes nothing.
    if (contents.output)
        table.outputFont = *contents.output;
    if (contents.editor)
        table.editorFont = *contents.editor;
    // Before version 5 the printer uses the editor font, whether just read or the table's own.
    table.printerFont = contents.printer ? *contents.printer : table.editorFont;
    if (contents.hasColours) {
        table.defaultTextColour = contents.defaultText;
        table.selectionTextColour = contents.selectionText;
        table.selectionBackgroundColour = contents.selectionBackground;
    }
    // Checked whether or not the file supplied colours.
    if (table.selectionTextColour == table.selectionBackgroundColour) {
        // Unreadable selection: the inverse of the window's own colours.
        table.selectionTextColour = ~table.systemColours().windowText & 0x00FFFFFF;
        table.selectionBackgroundColour = ~table.systemColours().window & 0x00FFFFFF;
    }
    for (auto &style : contents.styles)
        table.insert(std::move(style));
    return {};
}

QByteArray SyntaxColorsFile::serialise(const SyntaxStyleTable &table)
{
    Writer out;
    // Always the version-6 layout with all three font slots, matching the fullest path of `parse`.
    out.integer(kVersion);
    writeFont(out, table.outputFont.font);
    writeFormat(out, table.outputFont.format);
    writeFont(out, table.editorFont.font);
    writeFormat(out, table.editorFont.format);
    writeFont(out, table.printerFont.font);
    writeFormat(out, table.printerFont.format);
    out.integer(table.defaultTextColour);
    out.integer(table.selectionTextColour);
    out.integer(table.selectionBackgroundColour);
    for (const SyntaxStyle *style : table.styles()) {
        if (style->name.isEmpty())
            continue;   // an empty name would end the list
        out.string(style->name);
        out.integer(kStyleRecordVersion);
        // The name goes out twice, as key and as the record's own copy that `parse` skips.
        out.string(style->name);
        out.string(style->keywordFile);
        out.integer(style->colour);
        out.integer(style->scriptable ? 1 : 0);
        out.integer(style->category);
    }
    // A single zero byte is the empty-string terminator of the list.
    out.byte(0);
    return out.bytes();
}

SyntaxColorsFile::Outcome SyntaxColorsFile::write(const QString &path, const SyntaxStyleTable &table)
{
    const SafeFileWriter::Outcome written = SafeFileWriter::write(path, serialise(table), true);
    if (written.ok)
        return {};
    // The message from `SafeFileWriter` is passed on.
    return {false, QStringLiteral("Error: the syntax colours were not saved: %1").arg(written.message)};
}

} // namespace tovan
