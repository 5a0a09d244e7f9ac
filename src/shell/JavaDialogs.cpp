/*
 * Builds the two Java dialogs and parses their scripted answers. Each dialog keeps its request by
 * reference, so the request must outlive the dialog. Every edit of a field runs update(), which
 * recomputes the choice, enables Create only for a Java identifier and refreshes the path shown.
 * Package positions in a choice count from the request's own lists. The answer parsers match item
 * text against the same lists and give no choice when a part is missing or unknown.
 */
#include "shell/JavaDialogs.h"

#include "java/JavaClassPath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tovan {

namespace {

// The first combo entry and the answer text for a file without package; it is not one of the
// request's packages, so every package sits one row below its index.
const QString kNoPackage = QStringLiteral("<no package>");

} // namespace

NewJavaFileDialog::NewJavaFileDialog(const NewJavaFileRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request), m_package(new QComboBox), m_className(new QLineEdit),
      m_fullPath(new QLineEdit), m_browse(new QPushButton(QStringLiteral("..."))),
      m_create(new QPushButton(QStringLiteral("Create File")))
{
    setWindowTitle(QStringLiteral("New Java File"));
    // The folder starts as the request's directory; chooseFolder replaces it, and the full path of
    // a file without package is built from it.
    m_choice.directory = request.directory;
    m_package->addItem(kNoPackage);
    for (const JavaPackageItem &item : request.packages)
        m_package->addItem(item.text);
    // With packages disabled the combo stays on its first row, "<no package>", so the file goes
    // under the chosen directory.
    m_package->setEnabled(request.packagesEnabled);
    m_fullPath->setReadOnly(true);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_fullPath);
    pathRow->addWidget(m_browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Package:"), m_package);
    form->addRow(QStringLiteral("Class name:"), m_className);
    form->addRow(QStringLiteral("Full path:"), pathRow);
    auto *buttons = new QDialogButtonBox;
    m_create->setDefault(true);
    buttons->addButton(m_create, QDialogButtonBox::AcceptRole);
    // Create Untitled has its own handler that marks the choice untitled before accepting,
    // whatever the class name holds.
    QPushButton *untitled = buttons->addButton(QStringLiteral("Create Untitled"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(m_className, &QLineEdit::textChanged, this, &NewJavaFileDialog::update);
    // After a package is picked the focus returns to the class name, the field typed next.
    connect(m_package, &QComboBox::currentIndexChanged, this, [this] {
        update();
        m_className->setFocus();
    });
    connect(m_browse, &QPushButton::clicked, this, &NewJavaFileDialog::chooseFolder);
    connect(untitled, &QPushButton::clicked, this, [this] {
        m_choice.untitled = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first update makes the choice, the buttons and the path agree with the initial combo row
    // and the empty name before the dialog shows.
    update();
}

void NewJavaFileDialog::update()
{
    // Row 0 is "<no package>", so it gives -1 and row n gives index n-1 in request.packages; e.g.
    // the second package, row 2, gives 1.
    m_choice.package = m_package->currentIndex() - 1;
    m_choice.className = m_className->text().trimmed();
    m_create->setEnabled(isJavaIdentifier(m_choice.className));
    // Browsing only applies to a file without package, since a package fixes the folder.
    m_browse->setEnabled(m_choice.package < 0);
    m_fullPath->setText(m_choice.fullPath(m_request));
}

void NewJavaFileDialog::chooseFolder()
{
    // Opens at the current folder; cancelling returns an empty string, which keeps the old folder.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select a folder for your new Java file"), m_choice.directory,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (folder.isEmpty())
        return;
    m_choice.directory = folder;
    update();
}

NewSubpackageDialog::NewSubpackageDialog(const NewSubpackageRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request), m_parent(new QComboBox), m_name(new QLineEdit), m_path(new QLineEdit),
      m_create(new QPushButton(QStringLiteral("Create")))
{
    setWindowTitle(QStringLiteral("Create Directory for Sub-Package"));
    for (const JavaPackageItem &item : request.parents)
        m_parent->addItem(item.text);
    m_path->setReadOnly(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name of parent package:"), m_parent);
    form->addRow(QStringLiteral("Package name:"), m_name);
    form->addRow(QStringLiteral("Package source path:"), m_path);
    auto *buttons = new QDialogButtonBox;
    m_create->setDefault(true);
    buttons->addButton(m_create, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(m_name, &QLineEdit::textChanged, this, &NewSubpackageDialog::update);
    connect(m_parent, &QComboBox::currentIndexChanged, this, &NewSubpackageDialog::update);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    update();
}

NewSubpackageChoice NewSubpackageDialog::choice() const
{
    // The parent is the combo row itself, with no extra entry, so it indexes request.parents
    // directly; an empty list gives -1.
    return {m_parent->currentIndex(), m_name->text().trimmed()};
}

void NewSubpackageDialog::update()
{
    const NewSubpackageChoice chosen = choice();
    // Create needs both an identifier and a parent; without a parent the path is left blank rather
    // than computed.
    m_create->setEnabled(isJavaIdentifier(chosen.name) && chosen.parent >= 0);
    m_path->setText(chosen.parent < 0 ? QString() : chosen.folder(m_request));
}

std::optional<NewJavaFileChoice> newJavaFileFromAnswer(const NewJavaFileRequest &request, const QString &value)
{
    NewJavaFileChoice choice;
    choice.directory = request.directory;
    // The whole value "untitled", in any case, asks for an untitled file; the directory is still
    // taken from the request.
    if (value.compare(QLatin1StringView("untitled"), Qt::CaseInsensitive) == 0) {
        choice.untitled = true;
        return choice;
    }
    // E.g. "<no package>;Main" splits into two items, leaves the package unset and gives class
    // name "Main"; "a;b;c" or a value without ';' gives no choice.
    const QStringList items = value.split(u';');
    if (items.size() != 2)
        return std::nullopt;
    // A package text must equal an item's text exactly; if texts repeat, the first match wins.
    if (items[0] != kNoPackage) {
        const auto found = std::find_if(request.packages.begin(), request.packages.end(),
                                        [&](const JavaPackageItem &item) { return item.text == items[0]; });
        if (found == request.packages.end())
            return std::nullopt;
        choice.package = int(found - request.packages.begin());
    }
    // Only the class name is trimmed; the package part must match including any spaces.
    choice.className = items[1].trimmed();
    return choice;
}

std::optional<NewSubpackageChoice> subpackageFromAnswer(const NewSubpackageRequest &request, const QString &value)
{
    const QStringList items = value.split(u';');
    if (items.size() != 2)
        return std::nullopt;
    // There is no "none" entry here: the parent must be one of the request's parents.
    const auto found = std::find_if(request.parents.begin(), request.parents.end(),
                                    [&](const JavaPackageItem &item) { return item.text == items[0]; });
    if (found == request.parents.end())
        return std::nullopt;
    return NewSubpackageChoice{int(found - request.parents.begin()), items[1].trimmed()};
}

} // namespace tovan
