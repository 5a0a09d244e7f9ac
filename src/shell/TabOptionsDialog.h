#pragma once

#include "app/StartupSettings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace tovan {

// Tab Options: the profile's TabInfo choices. A tab size outside 1 to 36 becomes 4.
class TabOptionsDialog : public QDialog
{
public:
    TabOptionsDialog(const StartupSettings &settings, QWidget *parent = nullptr);

    // The settings given, with the TabInfo choices as the dialog now says.
    StartupSettings chosen() const;
    static int validTabSize(int size) { return size >= 1 && size <= 36 ? size : 4; }

    QLineEdit &tabSize() const { return *m_tabSize; }
    QButtonGroup &autoIndent() const { return *m_autoIndent; }

private:
    StartupSettings m_settings;
    QLineEdit *m_tabSize;
    QButtonGroup *m_autoIndent;
    QCheckBox *m_openBrace;
    QCheckBox *m_closeBrace;
    QCheckBox *m_comment;
    QCheckBox *m_tabCharacters;
    QCheckBox *m_entireLine;
};

} // namespace tovan
