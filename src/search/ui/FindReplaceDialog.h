#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace tovan {

class FindParameters;

// The modeless Find or Replace dialog over the process's find parameters. Each button first writes the dialog's
// texts and options into the parameters and updates the histories, then asks its owner to act on the active editor.
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Find, Replace };

    // `initialFindText` is offered instead of the stored find text (the editor's one-line selection) and becomes
    // the stored find text.
    FindReplaceDialog(Mode mode, FindParameters &parameters, const QString &initialFindText,
                      QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }

    QComboBox &findText() const { return *m_findWhat; }
    QComboBox &replaceText() const { return *m_replaceWith; } // Replace mode only
    QCheckBox &wholeWord() const { return *m_wholeWord; }
    QCheckBox &matchCase() const { return *m_matchCase; }
    QCheckBox &regularExpression() const { return *m_regularExpression; }
    QRadioButton &up() const { return *m_up; } // Find mode only
    QPushButton &findNextButton() const { return *m_findNext; }
    QPushButton &replaceButton() const { return *m_replace; }       // Replace mode only
    QPushButton &replaceAllButton() const { return *m_replaceAll; } // Replace mode only

signals:
    // Find Next: forward from the selection end, or backward from the selection start when "Up" is chosen.
    void findNextRequested(bool backward);
    void replaceRequested();
    void replaceAllRequested();

private:
    void applyToParameters();
    void updateButtons();

    const Mode m_mode;
    FindParameters &m_parameters;
    QComboBox *m_findWhat;
    QComboBox *m_replaceWith = nullptr;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
    QCheckBox *m_regularExpression;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QPushButton *m_findNext;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
};

} // namespace tovan
