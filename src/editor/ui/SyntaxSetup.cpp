/*
 * Holds the shared colouring switches and turns stored font slots and packed colour values into Qt
 * fonts and colours. Both setters emit changed() only when a value really differs, so views
 * repaint once for each real change.
 */
#include "SyntaxSetup.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPalette>

#include <cmath>

namespace tovan {

SyntaxSetup::SyntaxSetup(SyntaxStyleTable &styles, SyntaxKeywords &keywords, QObject *parent)
    : QObject(parent)
    , m_styles(styles)
    , m_keywords(keywords)
{
}

void SyntaxSetup::setStyleOn(bool on)
{
    if (on == m_styleOn)
        return;
    m_styleOn = on;
    emit changed();
}

void SyntaxSetup::setOverlay(bool show, int charOffset)
{
    // Either field changing is enough, so moving the column while the marker is hidden still
    // notifies.
    if (show == m_showOverlay && charOffset == m_overlayCharOffset)
        return;
    m_showOverlay = show;
    m_overlayCharOffset = charOffset;
    emit changed();
}

QFont SyntaxSetup::editorFont(const QFont &fallback) const
{
    return fixedFont(m_styles.editorFont, fallback);
}

QFont SyntaxSetup::outputFont(const QFont &fallback) const
{
    return fixedFont(m_styles.outputFont, fallback);
}

QFont SyntaxSetup::fixedFont(const FontSlot &slot, const QFont &fallback)
{
    const CharacterFormat &format = slot.format;
    // The height counts twentieths of a point: 200 gives 10 pt, and zero or less keeps the
    // fallback's size.
    const qreal points = format.height > 0 ? format.height / 20.0 : fallback.pointSizeF();
    QFont font(format.faceName);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    // The lowest bit of effects sets bold and the next bit sets italic.
    font.setBold(format.effects & 1);
    font.setItalic(format.effects & 2);
    // The caret, columns and selection assume every character is one column wide.
    if (!QFontInfo(font).fixedPitch()) {
        font = fallback;
        font.setPointSizeF(points);
    }
    // Columns are whole pixels apart; a fractional advance would let runs drawn one by one drift off their columns.
    const qreal advance = QFontMetricsF(font).horizontalAdvance(u'M');
    // An advance of 7.6 px gets 0.4 px added and 8.3 px gets 0.3 px taken away, so every cell is a
    // whole number of pixels.
    font.setLetterSpacing(QFont::AbsoluteSpacing, std::round(advance) - advance);
    return font;
}

QColor SyntaxSetup::toColor(ColorRef colour)
{
    // Red sits in the low byte, green in the next and blue in the third, and higher bits are
    // ignored; toColorRef drops alpha in the same way.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

ColorRef SyntaxSetup::toColorRef(const QColor &colour)
{
    return ColorRef(colour.red()) | ColorRef(colour.green()) << 8 | ColorRef(colour.blue()) << 16;
}

SystemColours SyntaxSetup::systemColours(const QPalette &palette)
{
    return {toColorRef(palette.color(QPalette::Base)), toColorRef(palette.color(QPalette::Text))};
}

} // namespace tovan
