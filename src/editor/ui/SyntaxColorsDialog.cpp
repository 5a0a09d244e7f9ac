/*
 * Edits the style table of a SyntaxSetup: each style's colour and Scriptable flag, the two
 * selection colours and the editor, output and printer fonts. The constructor copies every style's
 * committed colour and flag into its working fields, lists the styles, and wires each button to a
 * chooser. Colour and flag edits touch only the working fields of the style selected in the list,
 * and fonts go into m_fonts. accept copies all of these back and calls notifyChanged. Selection
 * colours are the exception: they are written straight into the table and announced at once.
 */
#include "SyntaxColorsDialog.h"

#include "editor/SyntaxStyleTable.h"
#include "editor/ui/SyntaxSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovan {

namespace {

const QString kSampleText = QStringLiteral("aAbBcC...xXyYzZ");

// Auto-fill is needed because a QLabel paints no background of its own, so without it the Window
// colour set below would not show.
void showColours(QLabel &label, const QString &text, const QColor &foreground, const QColor &background)
{
    label.setText(text);
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::Window, background);
    label.setPalette(palette);
}

// The character format the font chooser's answer stands for (height in twips).
CharacterFormat formatOf(const QFont &font, const CharacterFormat &previous)
{
    // Starting from the previous format keeps any fields that the font does not describe.
    CharacterFormat format = previous;
    format.faceName = font.family();
    // Points to twips, rounded: 10 pt gives 200, and 10.03 pt gives 200.6 + 0.5, which truncates
    // to 201.
    format.height = int(font.pointSizeF() * 20 + 0.5);
    // Effect bits: 1 bold, 2 italic, 4 underline, 8 strikeout.
    format.effects = (font.bold() ? 1u : 0u) | (font.italic() ? 2u : 0u) | (font.underline() ? 4u : 0u)
                   | (font.strikeOut() ? 8u : 0u);
    return format;
}

QFont fontOf(const CharacterFormat &format)
{
    QFont font(format.faceName);
    // Twips back to points, so 200 gives 10 pt; a height of zero or less falls back to 9 pt.
    font.setPointSizeF(format.height > 0 ? format.height / 20.0 : 9);
    font.setBold(format.effects & 1);
    font.setItalic(format.effects & 2);
    return font;
}

} // namespace

SyntaxColorsDialog::SyntaxColorsDialog(SyntaxSetup &setup, std::array<int, 16> &customColors,
                                       std::function<void(const QString &)> openKeywordFile, QWidget *parent)
    : QDialog(parent)
    , m_setup(setup)
    , m_customColors(customColors)
    , m_openKeywordFile(std::move(openKeywordFile))
    , m_list(new QListWidget(this))
    , m_sample(new QLabel(this))
    , m_selectionSample(new QLabel(this))
    , m_scriptable(new QCheckBox(QStringLiteral("Scriptable"), this))
{
    // The working fields are reset from the committed values for every style, listed or not. This
    // way, edits abandoned in an earlier dialog do not carry over, and accept's copy-back leaves
    // unlisted styles as they are.
    setWindowTitle(QStringLiteral("Syntax Colors"));
    SyntaxStyleTable &styles = m_setup.styles();
    for (SyntaxStyle *style : styles.styles()) {
        style->workingColour = style->colour;
        style->workingScriptable = style->scriptable;
        // Only styles in use whose name does not contain "background" (case-sensitive) are listed.
        if (style->inUse && !style->name.contains(QStringLiteral("background")))
            m_list->addItem(style->name);
    }

    auto *colour = new QPushButton(QStringLiteral("Color..."), this);
    auto *highlight = new QPushButton(QStringLiteral("Hilight Color..."), this);
    auto *selectionText = new QPushButton(QStringLiteral("Text Color..."), this);
    auto *editorFont = new QPushButton(QStringLiteral("Editor Font..."), this);
    auto *outputFont = new QPushButton(QStringLiteral("Output Font..."), this);
    auto *printerFont = new QPushButton(QStringLiteral("Printer Font..."), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *grid = new QGridLayout;
    // The list spans rows 0 to 5 of column 0; the style buttons sit beside it in column 1.
    grid->addWidget(m_list, 0, 0, 6, 1);
    grid->addWidget(colour, 0, 1);
    grid->addWidget(m_scriptable, 1, 1);
    grid->addWidget(editorFont, 2, 1);
    grid->addWidget(outputFont, 3, 1);
    grid->addWidget(printerFont, 4, 1);
    grid->addWidget(m_sample, 6, 0, 1, 2);
    grid->addWidget(m_selectionSample, 7, 0);
    auto *selectionButtons = new QVBoxLayout;
    selectionButtons->addWidget(highlight);
    selectionButtons->addWidget(selectionText);
    grid->addLayout(selectionButtons, 7, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // The row number is dropped; showSample reads the current item itself.
    connect(m_list, &QListWidget::currentRowChanged, this, &SyntaxColorsDialog::showSample);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &SyntaxColorsDialog::openSelectedKeywordFile);
    connect(colour, &QPushButton::clicked, this, &SyntaxColorsDialog::chooseColour);
    connect(m_scriptable, &QCheckBox::toggled, this, &SyntaxColorsDialog::setWorkingScriptable);
    connect(highlight, &QPushButton::clicked, this, [this] { chooseSelectionColour(true); });
    connect(selectionText, &QPushButton::clicked, this, [this] { chooseSelectionColour(false); });
    connect(editorFont, &QPushButton::clicked, this,
            [this] { chooseFont(m_setup.styles().editorFont, QStringLiteral("Editor Font")); });
    connect(outputFont, &QPushButton::clicked, this,
            [this] { chooseFont(m_setup.styles().outputFont, QStringLiteral("Output Font")); });
    connect(printerFont, &QPushButton::clicked, this,
            [this] { chooseFont(m_setup.styles().printerFont, QStringLiteral("Printer Font")); });
    connect(buttons, &QDialogButtonBox::accepted, this, &SyntaxColorsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SyntaxColorsDialog::reject);

    // If plain text is listed, selecting it already fires showSample. The explicit call still
    // paints the selection sample when nothing ends up selected.
    selectStyle(SyntaxStyleTable::kPlainText);
    showSample();
}

QStringList SyntaxColorsDialog::listedStyles() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row)
        names << m_list->item(row)->text();
    return names;
}

void SyntaxColorsDialog::selectStyle(const QString &name)
{
    // A name with no exact match leaves the current selection unchanged.
    const QList<QListWidgetItem *> found = m_list->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
}

SyntaxStyle *SyntaxColorsDialog::selectedStyle() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // Styles are found by their displayed name; with nothing selected the result is null, and
    // every caller then does nothing.
    return item ? m_setup.styles().find(item->text()) : nullptr;
}

void SyntaxColorsDialog::showSample()
{
    const SyntaxStyleTable &styles = m_setup.styles();
    const QColor window = SyntaxSetup::toColor(styles.systemColours().window);
    if (const SyntaxStyle *style = selectedStyle()) {
        // A background style is shown behind plain-text-coloured text. Any other style shows the
        // sample text in its colour over the system window colour.
        if (style->isBackground())
            showColours(*m_sample, QStringLiteral("Background Color"), SyntaxSetup::toColor(styles.plainText().colour),
                        SyntaxSetup::toColor(style->workingColour));
        else
            showColours(*m_sample, kSampleText, SyntaxSetup::toColor(style->workingColour), window);
        // Blocking the signal keeps this programmatic check from reaching setWorkingScriptable as
        // though the user had clicked.
        const QSignalBlocker blocker(m_scriptable);
        m_scriptable->setChecked(style->workingScriptable);
    }
    showColours(*m_selectionSample, QStringLiteral("Selected Text"), SyntaxSetup::toColor(styles.selectionTextColour),
                SyntaxSetup::toColor(styles.selectionBackgroundColour));
}

void SyntaxColorsDialog::setWorkingColour(const QColor &colour)
{
    if (SyntaxStyle *style = selectedStyle()) {
        // Only the working colour changes; the committed colour is set by accept.
        style->workingColour = SyntaxSetup::toColorRef(colour);
        showSample();
    }
}

void SyntaxColorsDialog::setWorkingScriptable(bool scriptable)
{
    if (SyntaxStyle *style = selectedStyle())
        style->workingScriptable = scriptable;
}

QColor SyntaxColorsDialog::askColour(const QColor &initial, const QString &title)
{
    // The caller's sixteen custom colours are loaded into the chooser before it opens. They are
    // read back afterwards even when the chooser is cancelled, so edits to the custom colours are
    // kept either way.
    for (int i = 0; i < int(m_customColors.size()); ++i)
        QColorDialog::setCustomColor(i, SyntaxSetup::toColor(ColorRef(m_customColors[size_t(i)])));
    const QColor chosen = QColorDialog::getColor(initial, this, title);
    for (int i = 0; i < int(m_customColors.size()); ++i)
        m_customColors[size_t(i)] = int(SyntaxSetup::toColorRef(QColorDialog::customColor(i)));
    return chosen;
}

void SyntaxColorsDialog::chooseColour()
{
    if (const SyntaxStyle *style = selectedStyle()) {
        const QColor chosen = askColour(SyntaxSetup::toColor(style->workingColour), style->name);
        // An invalid colour means the chooser was cancelled.
        if (chosen.isValid())
            setWorkingColour(chosen);
    }
}

void SyntaxColorsDialog::chooseSelectionColour(bool background)
{
    SyntaxStyleTable &styles = m_setup.styles();
    ColorRef &colour = background ? styles.selectionBackgroundColour : styles.selectionTextColour;
    const QColor chosen = askColour(SyntaxSetup::toColor(colour), background ? QStringLiteral("Hilight Color")
                                                                              : QStringLiteral("Text Color"));
    if (!chosen.isValid())
        return;
    // This is written straight into the table and announced at once, not staged, so Cancel does
    // not undo it.
    colour = SyntaxSetup::toColorRef(chosen);
    showSample();
    m_setup.notifyChanged();
}

void SyntaxColorsDialog::chooseFont(FontSlot &slot, const QString &title)
{
    // The slot is identified by its address: the editor font is 0, the output font is 1, and any
    // other slot is 2.
    const size_t index = &slot == &m_setup.styles().editorFont ? 0 : &slot == &m_setup.styles().outputFont ? 1 : 2;
    // A font already picked in this dialog is the starting point, so a second pick builds on the
    // first rather than on the table.
    const FontSlot &current = m_fonts[index] ? *m_fonts[index] : slot;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, fontOf(current.format), this, title,
                                            index == 0 ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions());
    if (!ok)
        return;
    // The copy keeps the slot's other fields; the format is replaced and its description rebuilt
    // from it.
    auto chosen = std::make_unique<FontSlot>(current);
    chosen->format = formatOf(font, current.format);
    chosen->font = FontSlot::describe(chosen->format);
    m_fonts[index] = std::move(chosen);
}

void SyntaxColorsDialog::openSelectedKeywordFile()
{
    const SyntaxStyle *style = selectedStyle();
    // The path is root, slash, keyword file, ".data"; a root "/k" and file "c" give "/k/c.data".
    // The keyword-file part is empty when nothing is selected.
    const QString path = m_setup.keywords().keywordRoot() + u'/' + (style ? style->keywordFile : QString()) + QStringLiteral(".data");
    // A beep answers a missing style, an empty keyword file name or a file that does not exist.
    if (!style || style->keywordFile.isEmpty() || !QFile::exists(path)) {
        QApplication::beep();
        return;
    }
    m_openKeywordFile(path);
}

void SyntaxColorsDialog::accept()
{
    SyntaxStyleTable &styles = m_setup.styles();
    // Unlisted styles are copied back too; their working fields still equal their committed values
    // from the constructor.
    for (SyntaxStyle *style : styles.styles()) {
        style->colour = style->workingColour;
        style->scriptable = style->workingScriptable;
    }
    FontSlot *fontSlots[] = {&styles.editorFont, &styles.outputFont, &styles.printerFont};
    // Only the fonts picked in this dialog replace the table's slots.
    for (size_t i = 0; i < 3; ++i)
        if (m_fonts[i])
            *fontSlots[i] = *m_fonts[i];
    // Listeners are told of the change before the dialog closes.
    m_setup.notifyChanged();
    QDialog::accept();
}

} // namespace tovan
