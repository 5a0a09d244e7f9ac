/*
 * Reads a sectioned settings file into an ordered list of sections, each holding key entries and
 * comment lines, and writes it back whole. `load` clears the state and hands the bytes to `parse`,
 * which rejects any file that is not UTF-8 text or has a malformed line. A rejected file sets
 * `m_damaged`, and `save` then refuses to write. Every lookup and write goes through `sameName`,
 * so names match without regard to case.
 */
#include "Profile.h"

#include "platform/OutputSink.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <climits>

namespace tovan {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Settings files are UTF-8 text. Anything else (binary data, another encoding) would be changed by rewriting it,
// so such a file counts as damaged rather than being read as best it can.
bool isText(const QByteArray &bytes)
{
    // Tab, line feed and carriage return are the only bytes below 0x20 allowed; a NUL or escape
    // byte marks the file damaged.
    const bool controlCharacters = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
    });
    if (controlCharacters)
        return false;
    // A stateless decode of the whole buffer sets `hasError` on any invalid UTF-8 sequence; the
    // decoded text is thrown away.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8(bytes);
    return !utf8.hasError();
}

} // namespace

Profile::Profile(QString path)
    : m_path(std::move(path))
{
}

bool Profile::load(OutputSink &output)
{
    m_sections.clear();
    m_preamble.clear();
    m_damaged = false;
    QFile file(m_path);
    // With no file the profile stays empty and undamaged, so a later save creates it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_damaged = true;
        output.output(QStringLiteral("Warning: cannot read the settings file \"%1\": %2").arg(m_path, file.errorString()));
        return false;
    }
    // A failed parse may have filled sections partway, so they are cleared again.
    if (!parse(file.readAll())) {
        m_sections.clear();
        m_preamble.clear();
        m_damaged = true;
        output.output(QStringLiteral("Warning: the settings file \"%1\" is damaged; it is left as it is and defaults are used")
                          .arg(m_path));
        return false;
    }
    return true;
}

bool Profile::parse(const QByteArray &bytes)
{
    if (!isText(bytes))
        return false;
    // A leading UTF-8 byte order mark is skipped; `save` never writes one back.
    const QByteArray byteOrderMark("\xEF\xBB\xBF");
    const QByteArray text = bytes.startsWith(byteOrderMark) ? bytes.mid(byteOrderMark.size()) : bytes;
    Section *current = nullptr;
    // Chopping a trailing "\r" after splitting on "\n" accepts both line-ending styles.
    for (QByteArray rawLine : text.split('\n')) {
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u';') || line.startsWith(u'#')) {
            // The user's notes survive the rewrite at exit, in their place.
            if (current)
                current->entries.push_back({QString(), line});
            else
                m_preamble << line;
            continue;
        }
        if (line.startsWith(u'[')) {
            // A "[" line without a closing "]" rejects the whole file.
            if (!line.endsWith(u']'))
                return false;
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // `equals <= 0` covers both a line with no "=" (-1) and one starting with "=" (0); a key
        // line before any section is rejected too.
        if (equals <= 0 || !current)
            return false;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        auto &entries = current->entries;
        // A repeated key keeps its first place and spelling but takes the last value, so "a=1"
        // then "A=2" leaves one entry "a=2".
        auto existing = std::find_if(entries.begin(), entries.end(),
                                     [&](const Entry &e) { return !e.isComment() && sameName(e.key, key); });
        if (existing != entries.end())
            existing->value = value;
        else
            entries.push_back({key, value});
    }
    return true;
}

const Profile::Entry *Profile::find(const QString &section, const QString &key) const
{
    for (const Section &s : m_sections) {
        if (!sameName(s.name, section))
            continue;
        for (const Entry &e : s.entries)
            if (!e.isComment() && sameName(e.key, key))
                return &e;
    }
    return nullptr;
}

Profile::Section &Profile::sectionFor(const QString &name)
{
    for (Section &s : m_sections)
        if (sameName(s.name, name))
            return s;
    m_sections.push_back({name, {}});
    return m_sections.back();
}

bool Profile::contains(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

int Profile::readInt(const QString &section, const QString &key, int defaultValue) const
{
    const Entry *entry = find(section, key);
    if (!entry)
        return defaultValue;
    // Parsed by hand so that the process locale never changes how settings read.
    const QString &text = entry->value;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    const qsizetype firstDigit = i;
    // Accumulation stops once the magnitude passes INT_MAX, so a long digit run cannot overflow
    // qint64 and the clamp gives the limit. For "-12abc" the loop reads 12, stops at "a", and -12
    // is returned.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value <= INT_MAX)
        value = value * 10 + (text[i++].unicode() - u'0');
    // No digit after the optional sign, as in "+" or "x5", gives the default.
    if (i == firstDigit)
        return defaultValue;
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

QString Profile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Entry *entry = find(section, key);
    return entry ? entry->value : defaultValue;
}

void Profile::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void Profile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Writing into a missing section adds that section at the end; a new key goes after the
    // section's existing entries and comments.
    auto &entries = sectionFor(section).entries;
    for (Entry &e : entries)
        if (!e.isComment() && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    entries.push_back({key, value});
}

bool Profile::save(OutputSink &output) const
{
    // No warning here: `load` already reported the damage.
    if (m_damaged)
        return false;
    QByteArray text;
    for (const QString &comment : m_preamble)
        text += comment.toUtf8() + '\n';
    for (const Section &s : m_sections) {
        // A blank line separates sections, but none comes before the first section when there is
        // no preamble.
        if (!text.isEmpty())
            text += '\n';
        text += '[' + s.name.toUtf8() + "]\n";
        for (const Entry &e : s.entries)
            text += (e.isComment() ? e.value.toUtf8() : e.key.toUtf8() + '=' + e.value.toUtf8()) + '\n';
    }
    QSaveFile file(m_path);
    // `QSaveFile` writes to a temporary file and `commit` renames it over the path, so a failed
    // write leaves the old file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        output.output(QStringLiteral("Warning: cannot write the settings file \"%1\": %2").arg(m_path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace tovan
