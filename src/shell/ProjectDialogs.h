#pragma once

#include "objects/HostDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tovan {

class Prompt;

// The package dialog ("Create Package", or "Update" for an edit): type, folders, file types, name and the four
// switches. Create asks before it accepts a source folder that does not exist.
class PackageDialog final : public QDialog
{
    Q_OBJECT
public:
    PackageDialog(const PackageRequest &request, Prompt &prompt, QWidget *parent = nullptr);
    PackageChoice choice() const;

    void accept() override;

private:
    Prompt &m_prompt;
    QComboBox *m_type;
    QLineEdit *m_source;
    QLineEdit *m_destination;
    QLineEdit *m_sourceType;
    QLineEdit *m_destinationType;
    QLineEdit *m_name;
    QCheckBox *m_autoInclude;
    QCheckBox *m_subdirectories;
    QCheckBox *m_incremental;
    QCheckBox *m_build;
};

// A scripted answer to the package dialog: "type;source;destination;name;source type;destination type", parts
// left empty keeping the preset.
PackageChoice packageChoiceFromAnswer(const PackageChoice &preset, const QString &answer);

// "New Project": a folder and a name.
class NewProjectDialog final : public QDialog
{
    Q_OBJECT
public:
    NewProjectDialog(const QString &directory, QWidget *parent = nullptr);
    // The project file the answer names: folder/name.pxv.
    QString projectPath() const;

private:
    QLineEdit *m_directory;
    QLineEdit *m_name;
};

} // namespace tovan
