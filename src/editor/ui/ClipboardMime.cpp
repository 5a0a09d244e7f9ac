/*
 * Converts clipboard text to and from QMimeData in three forms: readable text for other programs,
 * the exact bytes, and the serialized line states.
 */
#include "ClipboardMime.h"

#include <QStringDecoder>

namespace tovan {

namespace {

QString textForOtherPrograms(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    // Bytes that are not valid UTF-8 go to other programs as Latin-1, so each byte still maps to
    // one character.
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

std::unique_ptr<QMimeData> toMimeData(const ClipboardText &clipboard)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(textForOtherPrograms(clipboard.text));
    mime->setData(QString::fromLatin1(kLineBytesMimeType), clipboard.text);
    mime->setData(QString::fromLatin1(kLineStateMimeType), clipboard.states.serialize());
    return mime;
}

ClipboardText fromMimeData(const QMimeData &mime)
{
    ClipboardText clipboard;
    const QString bytesFormat = QString::fromLatin1(kLineBytesMimeType);
    // The exact bytes win when present; otherwise the plain text is converted to UTF-8. Line
    // states that are absent or fail to deserialize leave the default.
    clipboard.text = mime.hasFormat(bytesFormat) ? mime.data(bytesFormat) : mime.text().toUtf8();
    const QString statesFormat = QString::fromLatin1(kLineStateMimeType);
    if (mime.hasFormat(statesFormat)) {
        if (std::optional<LineStateList> states = LineStateList::deserialize(mime.data(statesFormat)))
            clipboard.states = std::move(*states);
    }
    return clipboard;
}

} // namespace tovan
