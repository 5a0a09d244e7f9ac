#pragma once

#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxStyleTable.h"

#include <QColor>
#include <QFont>
#include <QObject>

namespace tovan {

// What every editor view colours with: the style table and keyword tables of the process, and the switches that
// change how views draw (`StyleOn`, the overlay marker). Views repaint when it reports a change.
class SyntaxSetup : public QObject
{
    Q_OBJECT

public:
    SyntaxSetup(SyntaxStyleTable &styles, SyntaxKeywords &keywords, QObject *parent = nullptr);

    SyntaxStyleTable &styles() const { return m_styles; }
    SyntaxKeywords &keywords() const { return m_keywords; }

    // With colouring off, text draws in the window-text colour on the window colour; runs are still kept.
    bool isStyleOn() const { return m_styleOn; }
    void setStyleOn(bool on);
    // The overlay marker: a line at a column, drawn while "Show Overlay" is on.
    bool showsOverlay() const { return m_showOverlay; }
    int overlayCharOffset() const { return m_overlayCharOffset; }
    void setOverlay(bool show, int charOffset);

    // The editor font of the table, or `fallback` in its size when the table's face is not a fixed-pitch font here.
    QFont editorFont(const QFont &fallback) const;
    // The output panel's font, made the same way.
    QFont outputFont(const QFont &fallback) const;

    // Tells the views that colours, fonts or switches changed.
    void notifyChanged() { emit changed(); }

    static QColor toColor(ColorRef colour);
    static ColorRef toColorRef(const QColor &colour);
    // The desktop's window and window-text colours, which defaults follow (light or dark scheme).
    static SystemColours systemColours(const QPalette &palette);

signals:
    void changed();

private:
    // A fixed-pitch font from a stored slot, `fallback` when the slot names none.
    static QFont fixedFont(const FontSlot &slot, const QFont &fallback);

    SyntaxStyleTable &m_styles;
    SyntaxKeywords &m_keywords;
    bool m_styleOn = true;
    bool m_showOverlay = false;
    int m_overlayCharOffset = 80;
};

} // namespace tovan
