#include "TipsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace tovan {

namespace {

bool isTip(const QByteArray &line)
{
    return !line.isEmpty() && !QByteArrayView("\t\n\r ;").contains(line[0]);
}

} // namespace

std::optional<TipsFile::Tip> TipsFile::next(qint64 position) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (position < 0 || position > file.size())
        position = 0;
    // Once from the position to the end, then once from the start up to the position: one pass over the file.
    for (const bool wrapped : {false, true}) {
        if (!file.seek(wrapped ? 0 : position))
            return std::nullopt;
        // A position inside a line (a stale one) goes on from the next line.
        if (!wrapped && position > 0) {
            char before = '\n';
            if (!file.seek(position - 1) || !file.getChar(&before))
                return std::nullopt;
            if (before != '\n')
                file.readLine(maxTipLength + 2);
        }
        while (!file.atEnd() && (!wrapped || file.pos() < position || position == 0)) {
            const QByteArray line = file.readLine(maxTipLength + 2);
            if (isTip(line))
                return Tip{QString::fromUtf8(line).trimmed().left(maxTipLength), file.pos()};
        }
        if (position == 0)
            break;
    }
    return std::nullopt;
}

bool TipsFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString TipsFile::timeStamp() const
{
    return QFileInfo(m_path).lastModified().toString(Qt::ISODateWithMs);
}

} // namespace tovan
