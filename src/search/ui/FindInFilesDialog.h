#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tovan {

class FindParameters;

// The "Find In Files" dialog: find text, file types and folder from their histories, and the four options. OK is
// offered only while all three texts are filled in; accepting writes them into the parameters and updates the
// histories.
class FindInFilesDialog : public QDialog
{
    Q_OBJECT

public:
    // Asks for a folder, starting at the given one; empty when cancelled.
    using FolderQuestion = std::function<QString(QWidget *parent, const QString &start)>;

    explicit FindInFilesDialog(FindParameters &parameters, QWidget *parent = nullptr);

    void setFolderQuestion(FolderQuestion question) { m_askFolder = std::move(question); }

    QComboBox &findText() const { return *m_findWhat; }
    QComboBox &fileTypes() const { return *m_fileTypes; }
    QComboBox &folder() const { return *m_folder; }
    QCheckBox &matchCase() const { return *m_matchCase; }
    QCheckBox &wholeWord() const { return *m_wholeWord; }
    QCheckBox &subFolders() const { return *m_subFolders; }
    QCheckBox &regularExpression() const { return *m_regularExpression; }
    QPushButton &okButton() const { return *m_ok; }
    QPushButton &browseButton() const { return *m_browse; }

    void accept() override;

private:
    void updateOk();
    void chooseFolder();

    FindParameters &m_parameters;
    FolderQuestion m_askFolder;
    QComboBox *m_findWhat;
    QComboBox *m_fileTypes;
    QComboBox *m_folder;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_subFolders;
    QCheckBox *m_regularExpression;
    QPushButton *m_browse;
    QPushButton *m_ok;
};

} // namespace tovan
