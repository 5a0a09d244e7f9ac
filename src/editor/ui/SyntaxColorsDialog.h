#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;

namespace tovan {

class SyntaxSetup;
struct FontSlot;
struct SyntaxStyle;

// The Syntax Colors dialog: the colour and the "Scriptable" flag of every style in use, the selection colours and
// the three fonts. Colours and flags are edited in the styles' working copies and copied back on OK; Cancel keeps
// the styles as they were (selection colours already chosen stay). Styles not in use this session are left in
// the table untouched, so colours set in an earlier session for files not opened since are never lost.
class SyntaxColorsDialog : public QDialog
{
    Q_OBJECT

public:
    // `customColors` are the colour chooser's sixteen custom colours (0x00BBGGRR), read and kept by the chooser;
    // `openKeywordFile` opens a keyword file in an editor.
    SyntaxColorsDialog(SyntaxSetup &setup, std::array<int, 16> &customColors,
                       std::function<void(const QString &path)> openKeywordFile, QWidget *parent = nullptr);

    // The listed style names, in list order.
    QStringList listedStyles() const;
    void selectStyle(const QString &name);
    // What "Color..." does once the chooser has given a colour.
    void setWorkingColour(const QColor &colour);
    void setWorkingScriptable(bool scriptable);

    void accept() override;

private:
    SyntaxStyle *selectedStyle() const;
    void showSample();
    void chooseColour();
    void chooseSelectionColour(bool background);
    void chooseFont(FontSlot &slot, const QString &title);
    void openSelectedKeywordFile();
    QColor askColour(const QColor &initial, const QString &title);

    SyntaxSetup &m_setup;
    std::array<int, 16> &m_customColors;
    std::function<void(const QString &)> m_openKeywordFile;
    QListWidget *m_list;
    QLabel *m_sample;
    QLabel *m_selectionSample;
    QCheckBox *m_scriptable;
    // Fonts chosen so far, applied on OK.
    std::unique_ptr<FontSlot> m_fonts[3];
};

} // namespace tovan
