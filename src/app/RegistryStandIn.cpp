/*
 * Maps root, key and value names onto sections and entries of a `Profile`, so its loading, damage
 * handling and saving carry over. Each path part and name is percent-escaped, and each stored
 * value carries a prefix, "s:" for strings and "b:" for hex-encoded bytes, which the readers check
 * before decoding.
 */
#include "RegistryStandIn.h"

#include <QStringList>

namespace tovan {

namespace {

const QString stringMark = QStringLiteral("s:");
const QString binaryMark = QStringLiteral("b:");

// Percent escapes for the characters in `specials`, "%" itself and every control character.
QString escaped(const QString &text, QStringView specials)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Each such character becomes "%" and two uppercase hex digits: a tab gives "%09", a space
        // in a name "%20".
        if (c == u'%' || c.unicode() < 0x20 || c.unicode() == 0x7f || specials.contains(c))
            out += u'%' + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        bool ok = false;
        // A "%" followed by two characters that parse as hex is decoded, "%41" giving "A"; any
        // other "%" is copied as it is.
        const int code = text[at] == u'%' && at + 2 < text.size() ? text.mid(at + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            out += QChar(code);
            at += 2;
        } else {
            out += text[at];
        }
    }
    return out;
}

} // namespace

RegistryStandIn::RegistryStandIn(QString path) : m_file(std::move(path))
{
}

bool RegistryStandIn::load(OutputSink &output)
{
    return m_file.load(output);
}

bool RegistryStandIn::save(OutputSink &output) const
{
    return m_file.save(output);
}

std::optional<QString> RegistryStandIn::scriptRoot(const QString &root)
{
    // The uppercase spelling is returned, so "hkey_local_machine" lands in the same section as the
    // uppercase form.
    for (const QString known : {QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_LOCAL_MACHINE")})
        if (root.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    return std::nullopt;
}

QString RegistryStandIn::section(const QString &root, const QString &key)
{
    // The root escapes "/" because it is one part, while the key is split on "/" first and empty
    // parts are dropped, so "SOFTWARE\x" and "/SOFTWARE//x/" give the same section.
    QStringList parts{escaped(root, u" []=;#/")};
    for (const QString &part : QString(key).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts))
        parts << escaped(part, u" []=;#");
    return parts.join(u'/');
}

QString RegistryStandIn::entryName(const QString &name)
{
    // "@" is the default value; a name's own "@" is escaped.
    return name.isEmpty() ? QStringLiteral("@") : escaped(name, u" []=;#@");
}

std::optional<QString> RegistryStandIn::stored(const QString &root, const QString &key, const QString &name) const
{
    const QString sectionName = section(root, key);
    const QString entry = entryName(name);
    // `contains` tells a missing entry from a stored empty value, which `readString` alone would
    // give as the default.
    if (!m_file.contains(sectionName, entry))
        return std::nullopt;
    return m_file.readString(sectionName, entry);
}

std::optional<QString> RegistryStandIn::readString(const QString &root, const QString &key, const QString &name) const
{
    const std::optional<QString> value = stored(root, key, name);
    if (!value || !value->startsWith(stringMark))
        return std::nullopt;
    return unescaped(value->mid(stringMark.size()));
}

void RegistryStandIn::writeString(const QString &root, const QString &key, const QString &name, const QString &value)
{
    QString text = escaped(value, u"");
    // Blanks at the end would be lost to the file's trimming.
    qsizetype blanks = 0;
    // Trailing spaces become "%20" so the profile's trimming on load keeps them; leading ones are
    // shielded by the "s:" prefix. "ab  " is stored as "s:ab%20%20".
    while (blanks < text.size() && text[text.size() - 1 - blanks] == u' ')
        ++blanks;
    text.chop(blanks);
    text += QStringLiteral("%20").repeated(blanks);
    m_file.writeString(section(root, key), entryName(name), stringMark + text);
}

std::optional<QByteArray> RegistryStandIn::readBinary(const QString &root, const QString &key, const QString &name) const
{
    const std::optional<QString> value = stored(root, key, name);
    if (!value || !value->startsWith(binaryMark))
        return std::nullopt;
    // `fromHex` skips characters that are not hex digits, so a value with other characters gives
    // the bytes that remain.
    return QByteArray::fromHex(value->mid(binaryMark.size()).toLatin1());
}

void RegistryStandIn::writeBinary(const QString &root, const QString &key, const QString &name, const QByteArray &value)
{
    m_file.writeString(section(root, key), entryName(name), binaryMark + QString::fromLatin1(value.toHex()));
}

} // namespace tovan
