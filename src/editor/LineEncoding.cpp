#include "LineEncoding.h"

#include <QStringDecoder>

#include <algorithm>

namespace tovan {

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool isUtf8Line(QByteArrayView line)
{
    if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(line);
    return !decoder.hasError();
}

int utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return 2;
}

int nextCharacterStart(QByteArrayView line, int at)
{
    const int size = int(line.size());
    if (at >= size)
        return size;
    const int step = isUtf8Line(line) ? utf8SequenceLength(static_cast<unsigned char>(line[at])) : 1;
    return std::min(at + step, size);
}

int previousCharacterStart(QByteArrayView line, int at)
{
    at = std::min(at, int(line.size()));
    if (at <= 0)
        return 0;
    int start = at - 1;
    if (isUtf8Line(line))
        while (start > 0 && isContinuationByte(line[start]))
            --start;
    return start;
}

} // namespace tovan
