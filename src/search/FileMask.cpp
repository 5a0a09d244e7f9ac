#include "search/FileMask.h"

#include "search/ByteSet.h"

#include <QFile>

namespace tovan {

FileMask::FileMask(const QString &mask) : m_mask(QFile::encodeName(mask.trimmed()))
{
    if (m_mask == "*.*")
        m_mask = "*";
}

bool FileMask::matches(QByteArrayView name) const
{
    const auto same = [](char maskByte, char nameByte) {
        return maskByte == '?' || foldAscii(uint8_t(maskByte)) == foldAscii(uint8_t(nameByte));
    };
    qsizetype m = 0;
    qsizetype n = 0;
    // Where the last star stood and the name position it has swallowed up to: a mismatch lets that star take one
    // more character instead of trying every split again.
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (m < m_mask.size() && m_mask[m] == '*') {
            starAt = m++;
            resumeAt = n;
        } else if (m < m_mask.size() && same(m_mask[m], name[n])) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (m < m_mask.size() && m_mask[m] == '*')
        ++m;
    return m == m_mask.size();
}

} // namespace tovan
