#include "KeyText.h"

#include <QHash>
#include <QMetaEnum>

namespace tovan {

namespace {

// A name as looked up: lower case, the blank between its words taken out. Empty when it is not one or more words
// joined by single blanks.
QString folded(QStringView name)
{
    QString key;
    for (QStringView word : name.split(u' ')) {
        if (word.isEmpty())
            return {};
        key += word.toString().toLower();
    }
    return key;
}

bool isModifierKey(int code)
{
    switch (code) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

// Qt's names of its keys without the "Key_" prefix, and the short names its key sequences write.
const QHash<QString, int> &keyCodes()
{
    static const QHash<QString, int> codes = [] {
        QHash<QString, int> byName;
        const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
        for (int i = 0; i < keys.keyCount(); ++i) {
            const int code = keys.value(i);
            if (!isModifierKey(code))
                byName.insert(QString::fromLatin1(keys.key(i) + 4).toLower(), code);
        }
        const struct {
            const char *name;
            int code;
        } shortNames[] = {{"esc", Qt::Key_Escape},   {"del", Qt::Key_Delete},      {"ins", Qt::Key_Insert},
                          {"pgup", Qt::Key_PageUp}, {"pgdown", Qt::Key_PageDown}};
        for (const auto &alias : shortNames)
            byName.insert(QString::fromLatin1(alias.name), alias.code);
        return byName;
    }();
    return codes;
}

// A key by its name, or a printable character by itself ("!", "/"): Qt numbers those keys by their character.
int codeOfName(QStringView name)
{
    if (name.size() == 1 && name[0] > u' ' && name[0] < QChar(0x7f))
        return name[0].toUpper().unicode();
    return keyCodes().value(folded(name));
}

int modifierBit(QStringView name)
{
    if (name.compare(u"ctrl", Qt::CaseInsensitive) == 0 || name.compare(u"control", Qt::CaseInsensitive) == 0)
        return KeyText::ctrlBit;
    if (name.compare(u"alt", Qt::CaseInsensitive) == 0)
        return KeyText::altBit;
    if (name.compare(u"shift", Qt::CaseInsensitive) == 0)
        return KeyText::shiftBit;
    return 0;
}

} // namespace

KeyText KeyText::parse(const QString &written)
{
    const qsizetype tab = written.indexOf(u'\t');
    const QString part = (tab < 0 ? written : written.mid(tab + 1)).trimmed();
    KeyText key;
    for (QStringView name : QStringView(part).split(u'+')) {
        name = name.trimmed();
        if (const int bit = modifierBit(name)) {
            key.modifiers |= bit;
            continue;
        }
        const int code = codeOfName(name);
        if (code == 0 || key.keyCode != 0)
            return {}; // an unknown name, or a second key
        key.keyCode = code;
    }
    if (key.keyCode == 0)
        return {};
    // Keyboards report Shift+Tab as Backtab; one binding answers to both.
    if (key.keyCode == Qt::Key_Backtab) {
        key.keyCode = Qt::Key_Tab;
        key.modifiers |= shiftBit;
    }
    key.text = part;
    return key;
}

QKeyCombination KeyText::combination() const
{
    Qt::KeyboardModifiers flags;
    flags.setFlag(Qt::AltModifier, modifiers & altBit);
    flags.setFlag(Qt::ControlModifier, modifiers & ctrlBit);
    flags.setFlag(Qt::ShiftModifier, modifiers & shiftBit);
    return QKeyCombination(flags, Qt::Key(keyCode));
}

} // namespace tovan
