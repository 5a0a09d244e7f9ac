/*
 * Builds the package and new-project dialogs on a form layout whose folder rows carry a browse
 * button, and parses a scripted package answer into the same PackageChoice the dialog returns.
 * PackageDialog fills its widgets from the request's preset and reads them back in choice. Its
 * accept checks the source folder before closing. NewProjectDialog turns a folder and a name into
 * the project file path.
 */
#include "ProjectDialogs.h"

#include "platform/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovan {

namespace {

// Adds a labelled row with a line edit and a "..." button. The button opens a folder picker at the
// edit's text, and a cancelled picker leaves the text as it was.
QLineEdit *withBrowse(QFormLayout *form, const QString &label, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    auto *browse = new QPushButton(QStringLiteral("..."), parent);
    // The connection has parent as its context, so it ends with the dialog.
    QObject::connect(browse, &QPushButton::clicked, parent, [edit, parent] {
        const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), edit->text());
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(browse);
    form->addRow(label, row);
    return edit;
}

// The form above its buttons, which accept and reject the dialog.
void layOut(QDialog *dialog, QFormLayout *form, QDialogButtonBox *buttons)
{
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

} // namespace

PackageDialog::PackageDialog(const PackageRequest &request, Prompt &prompt, QWidget *parent)
    : QDialog(parent), m_prompt(prompt)
{
    setWindowTitle(request.title);
    const PackageChoice &p = request.preset;
    auto *form = new QFormLayout;
    m_type = new QComboBox(this);
    m_type->setEditable(true);
    m_type->addItems({QStringLiteral("Java"), QStringLiteral("HTML"), QStringLiteral("Custom"),
                      QStringLiteral("Generic")});
    // The combo box is editable, so a preset type outside the four items still shows as given.
    m_type->setCurrentText(p.packageType);
    form->addRow(QStringLiteral("Package type:"), m_type);
    m_source = withBrowse(form, QStringLiteral("Package source path:"), p.sourcePath, this);
    // An empty preset destination shows "$(Source Path)", which choice returns as typed.
    m_destination = withBrowse(form, QStringLiteral("Package destination path:"),
                               p.destinationPath.isEmpty() ? QStringLiteral("$(Source Path)") : p.destinationPath,
                               this);
    m_sourceType = new QLineEdit(p.sourceFileType, this);
    form->addRow(QStringLiteral("Source file type:"), m_sourceType);
    m_destinationType = new QLineEdit(p.destinationFileType, this);
    form->addRow(QStringLiteral("Destination file type:"), m_destinationType);
    m_name = new QLineEdit(p.name, this);
    form->addRow(QStringLiteral("Package name*"), m_name);
    form->addRow(new QLabel(QStringLiteral("* For Java use the formal package name\nrelative to the source path"), this));
    const auto check = [this, form](const QString &text, bool on) {
        auto *box = new QCheckBox(text, this);
        box->setChecked(on);
        form->addRow(box);
        return box;
    };
    m_autoInclude = check(QStringLiteral("Auto include files"), p.autoInclude);
    m_subdirectories = check(QStringLiteral("Include Subdirectories"), p.includeSubdirectories);
    m_incremental = check(QStringLiteral("Parse Content View Incrementally"), p.incrementalParse);
    m_build = check(QStringLiteral("Include in build"), p.includeInBuild);
    // The added button has AcceptRole, so it emits accepted, which layOut routes to the overridden
    // accept.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(request.editing ? QStringLiteral("Update") : QStringLiteral("Create"),
                       QDialogButtonBox::AcceptRole);
    layOut(this, form, buttons);
}

PackageChoice PackageDialog::choice() const
{
    PackageChoice c;
    c.packageType = m_type->currentText();
    // Separators become slashes, and one trailing slash is dropped unless the path is just "/":
    // "C:\src\" becomes "C:/src".
    c.sourcePath = QDir::fromNativeSeparators(m_source->text());
    if (c.sourcePath.size() > 1 && c.sourcePath.endsWith(u'/'))
        c.sourcePath.chop(1);
    c.destinationPath = m_destination->text();
    c.sourceFileType = m_sourceType->text();
    c.destinationFileType = m_destinationType->text();
    c.name = m_name->text();
    c.autoInclude = m_autoInclude->isChecked();
    c.includeSubdirectories = m_subdirectories->isChecked();
    c.incrementalParse = m_incremental->isChecked();
    c.includeInBuild = m_build->isChecked();
    return c;
}

void PackageDialog::accept()
{
    const QString source = choice().sourcePath;
    // A source that is not an existing folder needs a Yes before the dialog closes, in both create
    // and update mode.
    if (!QFileInfo(source).isDir()
        && m_prompt.ask(QStringLiteral("Warning: source directory \"") + source
                            + QStringLiteral("\"\ndoes not exist. \nDo you want to create this Package?"),
                        PromptButtons::YesNo)
            != PromptAnswer::Yes)
        return; // back to the dialog
    QDialog::accept();
}

PackageChoice packageChoiceFromAnswer(const PackageChoice &preset, const QString &answer)
{
    PackageChoice choice = preset;
    const QStringList parts = answer.split(u';');
    // This order sets the order of the answer's parts; name comes before the two file types,
    // unlike the dialog's rows.
    QString *fields[] = {&choice.packageType, &choice.sourcePath,     &choice.destinationPath,
                         &choice.name,        &choice.sourceFileType, &choice.destinationFileType};
    // Parts beyond six are ignored and empty parts keep the preset: "HTML;;out" changes only the
    // type and the destination.
    for (qsizetype index = 0; index < parts.size() && index < qsizetype(std::size(fields)); ++index)
        if (!parts[index].isEmpty())
            *fields[index] = parts[index];
    return choice;
}

NewProjectDialog::NewProjectDialog(const QString &directory, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Project"));
    auto *form = new QFormLayout;
    m_directory = withBrowse(form, QStringLiteral("Directory:"), directory, this);
    m_name = new QLineEdit(this);
    form->addRow(QStringLiteral("Name:"), m_name);
    layOut(this, form, new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
}

QString NewProjectDialog::projectPath() const
{
    // A name of only spaces gives an empty path, which newProject treats as no answer.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return QString();
    // The folder is neither trimmed nor checked: "C:\Work" and " Demo " give "C:/Work/Demo.pxv".
    return QDir::fromNativeSeparators(m_directory->text()) + u'/' + name + QStringLiteral(".pxv");
}

} // namespace tovan
