#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tovan {

// A file name mask with the wild cards "*" (any run of characters) and "?" (any one character); letters are
// compared without regard to case. "*.*", the usual way to say "all files", takes names without a dot too.
class FileMask
{
public:
    explicit FileMask(const QString &mask);

    bool isEmpty() const { return m_mask.isEmpty(); }
    // Linear in the name for each star, so a mask of many stars cannot stall a folder walk.
    bool matches(QByteArrayView name) const;

private:
    QByteArray m_mask;
};

} // namespace tovan
