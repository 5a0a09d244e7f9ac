#pragma once

#include <QByteArray>
#include <QString>

namespace tovan {

// The head of a compiled class file, read as far as its this_class field: the class's internal name
// ("com/acme/util/Parser"). Every count and index is checked against the bytes, so damaged files read as invalid
// or nameless, never past their end. The class-file version is not checked.
class ClassFileView
{
public:
    // Reads the file's head; an unreadable file gives an invalid view.
    static ClassFileView ofFile(const QString &path);
    static ClassFileView ofBytes(QByteArrayView bytes);

    // A class file whose head was read whole: right magic, a pool of known entries, the class fields present.
    bool isValid() const { return m_valid; }
    // Empty when invalid, or when this_class does not name a Class entry with a Utf8 name.
    const QByteArray &internalName() const { return m_internalName; }
    // The dotted name ("com.acme.util.Parser") and its package ("com.acme.util"; empty in the unnamed package).
    QString className() const;
    QString packageName() const;

private:
    bool m_valid = false;
    QByteArray m_internalName;
};

} // namespace tovan
