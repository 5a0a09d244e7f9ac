// The Find, Replace and Find In Files dialogs over real find parameters: what they offer, and what their buttons
// write back before they ask for the search.
#include "search/FindParameters.h"
#include "search/ui/FindInFilesDialog.h"
#include "search/ui/FindReplaceDialog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// What a dialog asked for, in order: "next", "previous", "replace", "all".
struct Requests
{
    // Appends one word per emitted request so tests can compare the exact order. The lambdas
    // capture this, so the object must stay alive while the dialog can still emit.
    explicit Requests(FindReplaceDialog &dialog)
    {
        QObject::connect(&dialog, &FindReplaceDialog::findNextRequested, [this](bool backward) {
            asked << (backward ? QStringLiteral("previous") : QStringLiteral("next"));
        });
        QObject::connect(&dialog, &FindReplaceDialog::replaceRequested, [this] { asked << QStringLiteral("replace"); });
        QObject::connect(&dialog, &FindReplaceDialog::replaceAllRequested, [this] { asked << QStringLiteral("all"); });
    }
    QStringList asked;
};

// Collects only the list entries, not the edit text, which lets the tests tell history apart from
// the offered text.
QStringList items(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

TEST(FindReplaceDialogTest, OffersTheStoredParametersOrTheSelection)
{
    FindParameters parameters;
    // Putting older into history before the current text changes leaves stored as the current text
    // only.
    parameters.setFindWhat(QStringLiteral("older"));
    parameters.updateHistory();
    parameters.setFindWhat(QStringLiteral("stored"));
    parameters.setWholeWord(true);
    parameters.setCaseSensitive(false);
    parameters.setSearchDown(false);

    // An empty selection means the stored find text is offered.
    FindReplaceDialog stored(FindReplaceDialog::Mode::Find, parameters, {});
    EXPECT_EQ(stored.findText().currentText(), QStringLiteral("stored"));
    // The history list leaves out the current text, so only older is listed.
    EXPECT_EQ(items(stored.findText()), QStringList{QStringLiteral("older")});
    EXPECT_TRUE(stored.wholeWord().isChecked());
    EXPECT_FALSE(stored.matchCase().isChecked());
    EXPECT_FALSE(stored.regularExpression().isChecked());
    // A searchDown of false shows as the Up radio button checked.
    EXPECT_TRUE(stored.up().isChecked());

    // A one-line selection is offered and becomes the stored find text at once.
    FindReplaceDialog selected(FindReplaceDialog::Mode::Replace, parameters, QStringLiteral("picked"));
    EXPECT_EQ(selected.findText().currentText(), QStringLiteral("picked"));
    EXPECT_EQ(parameters.findWhat(), QStringLiteral("picked"));
}

TEST(FindReplaceDialogTest, FindNextWritesTextsOptionsAndHistoryBeforeAsking)
{
    FindParameters parameters;
    FindReplaceDialog dialog(FindReplaceDialog::Mode::Find, parameters, {});
    Requests requests(dialog);

    EXPECT_FALSE(dialog.findNextButton().isEnabled()) << "nothing to find yet";
    dialog.findText().setEditText(QStringLiteral("(a+)b"));
    dialog.regularExpression().setChecked(true);
    dialog.matchCase().setChecked(false);
    dialog.up().setChecked(true);
    ASSERT_TRUE(dialog.findNextButton().isEnabled());
    // The click copies the widget state into the parameters; the checks below read the parameters,
    // not the widgets.
    dialog.findNextButton().click();

    EXPECT_EQ(requests.asked, QStringList{QStringLiteral("previous")}) << "Up searches backward";
    EXPECT_EQ(parameters.findWhat(), QStringLiteral("(a+)b"));
    EXPECT_TRUE(parameters.options().regularExpression);
    EXPECT_FALSE(parameters.options().caseSensitive);
    EXPECT_FALSE(parameters.searchDown());
    // The text enters history on the click, and the combo's items are refilled from that history.
    EXPECT_EQ(parameters.history(FindParameters::History::Find), QStringList{QStringLiteral("(a+)b")});
    EXPECT_EQ(items(dialog.findText()), QStringList{QStringLiteral("(a+)b")});
    // The stored regex compiles with the regex option on, so matcher() holds a value.
    ASSERT_TRUE(parameters.matcher().matcher.has_value());
}

TEST(FindReplaceDialogTest, ReplaceButtonsTakeTheReplaceTextToo)
{
    FindParameters parameters;
    // A find text set beforehand keeps the replace buttons enabled until it is cleared below.
    parameters.setFindWhat(QStringLiteral("x"));
    FindReplaceDialog dialog(FindReplaceDialog::Mode::Replace, parameters, {});
    Requests requests(dialog);

    dialog.replaceText().setEditText(QStringLiteral("\\1-y"));
    dialog.replaceButton().click();
    EXPECT_EQ(parameters.replaceWith(), QStringLiteral("\\1-y"));
    dialog.replaceText().setEditText(QString());
    dialog.replaceAllButton().click();
    EXPECT_EQ(parameters.replaceWith(), QString()) << "an empty replacement deletes the matches";
    // The newest entry comes first, and an empty replacement is kept as its own history entry.
    EXPECT_EQ(parameters.history(FindParameters::History::Replace), (QStringList{QString(), QStringLiteral("\\1-y")}));
    dialog.findNextButton().click();
    // The Replace dialog always searches forward.
    EXPECT_EQ(requests.asked, (QStringList{QStringLiteral("replace"), QStringLiteral("all"), QStringLiteral("next")}));

    dialog.findText().setEditText(QString());
    EXPECT_FALSE(dialog.replaceButton().isEnabled());
    EXPECT_FALSE(dialog.replaceAllButton().isEnabled());
}

TEST(FindInFilesDialogTest, OkNeedsAllThreeTextsAndStoresEverything)
{
    ScratchDir scratch;
    FindParameters parameters;
    // The search path gives the folder box its initial text.
    parameters.setSearchPath(scratch.path());
    FindInFilesDialog dialog(parameters);
    EXPECT_EQ(dialog.fileTypes().currentText(), QStringLiteral("*")) << "files without an extension count too";
    EXPECT_EQ(dialog.folder().currentText(), scratch.path());
    EXPECT_FALSE(dialog.okButton().isEnabled()) << "no find text yet";

    dialog.findText().setEditText(QStringLiteral("needle"));
    EXPECT_TRUE(dialog.okButton().isEnabled());
    // Clearing the file types disables OK again, so every one of the three boxes must hold text.
    dialog.fileTypes().setEditText(QString());
    EXPECT_FALSE(dialog.okButton().isEnabled());
    // accept() is called directly, around the disabled button, to show that the dialog itself
    // refuses.
    dialog.accept();
    EXPECT_EQ(parameters.findWhat(), QString()) << "refused while a text is missing";

    // Writing sub/x.txt creates the sub folder; section(u'/', 0, -2) drops the file name, leaving
    // that folder's path.
    const QString chosen = scratch.write(QStringLiteral("sub/x.txt"), "x").section(u'/', 0, -2);
    // Stands in for the native folder dialog: it gets the current folder as its start and returns
    // the chosen one.
    dialog.setFolderQuestion([&](QWidget *, const QString &start) {
        EXPECT_EQ(start, scratch.path());
        return chosen;
    });
    dialog.browseButton().click();
    dialog.fileTypes().setEditText(QStringLiteral("*.java;*.txt"));
    dialog.matchCase().setChecked(false);
    dialog.wholeWord().setChecked(true);
    dialog.subFolders().setChecked(false);
    dialog.regularExpression().setChecked(true);
    dialog.accept();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(parameters.findWhat(), QStringLiteral("needle"));
    EXPECT_EQ(parameters.fileTypes(), QStringLiteral("*.java;*.txt"));
    EXPECT_EQ(parameters.searchPath(), chosen);
    // caseSensitive comes first, so false is the cleared Match case, and the two trues are the
    // checked whole word and regex.
    EXPECT_EQ(parameters.options(), (FindOptions{false, true, true}));
    EXPECT_FALSE(parameters.searchSubFolders());
    // The refused first accept left nothing behind, so the chosen folder is the only history
    // entry.
    EXPECT_EQ(parameters.history(FindParameters::History::SearchPath), QStringList{chosen});
    EXPECT_EQ(parameters.history(FindParameters::History::FileTypes), QStringList{QStringLiteral("*.java;*.txt")});
}

// Types text into a widget as key presses delivered by the event loop.
void typeInto(QWidget *target, const QString &text)
{
    // Each character is posted as a press and a release carrying its text, with the upper-case
    // code point as the key code.
    for (QChar c : text) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, c));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, c));
    }
    // Delivers the posted keys now, so the caller can check the box right after this returns.
    QCoreApplication::processEvents();
}

// What a dialog offers is selected when it opens, so typing replaces it; every label's mnemonic leads to its box.
TEST(FindDialogsTest, OfferedTextsAreSelectedAndLabelsLeadToTheirBoxes)
{
    ScratchDir scratch;
    FindParameters parameters;
    parameters.setFindWhat(QStringLiteral("offered"));
    parameters.setSearchPath(scratch.path());
    FindReplaceDialog find(FindReplaceDialog::Mode::Find, parameters, {});
    FindReplaceDialog replace(FindReplaceDialog::Mode::Replace, parameters, {});
    FindInFilesDialog inFiles(parameters);
    // Pairs each dialog with its find box so the same checks run over all three.
    const std::pair<QDialog *, QComboBox *> dialogs[] = {
        {&find, &find.findText()}, {&replace, &replace.findText()}, {&inFiles, &inFiles.findText()}};
    for (const auto &[dialog, findText] : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        // Shown and activated so the dialog opens as a user sees it, with its offered text
        // selected before typing.
        dialog->show();
        dialog->activateWindow();
        QCoreApplication::processEvents();
        typeInto(findText->lineEdit(), QStringLiteral("typed"));
        // The result is typed, not offeredtyped, only if the offered text was selected and so
        // replaced.
        EXPECT_EQ(findText->currentText(), QStringLiteral("typed"));
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            // Only labels with a mnemonic ampersand need a buddy.
            if (label->text().contains(u'&')) {
                EXPECT_TRUE(label->buddy()) << label->text().toStdString();
            }
        }
        // Hidden before the next dialog opens so only one is active at a time.
        dialog->hide();
    }
}

} // namespace
} // namespace tovan::test
