/*
 * Runs the HTML and script syntax checker on a page or script window and edits which findings it
 * lists. Check Syntax and Compile (F6) start the same check, from the menu or through the command
 * router, and do nothing for windows of other editor classes. The check passes the document's
 * text, joined with CR LF, to the checker together with the tag table and the output service.
 * Configure reads seven flags from the start-up settings through member pointers and shows them as
 * check boxes or takes a scripted answer. It writes them back only on OK.
 */
#include "HtmlCheckCommands.h"

#include "app/StartupSettings.h"
#include "editor/SourceDoc.h"
#include "html/HtmlChecker.h"
#include "platform/ScriptedPrompt.h"
#include "shell/BrowserCommand.h"
#include "shell/CommandRouter.h"
#include "shell/EditorWindow.h"
#include "shell/FileCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace tovan {

namespace {

const QString configureTitle = QStringLiteral("Configure");

// The dialog's boxes in their order, with the setting each one stands for.
struct OptionBox
{
    const char *label;
    // The bool member of StartupSettings this box reads and writes; configure applies it to the
    // live settings object.
    bool StartupSettings::*setting;
};
// This table's order is the order of the boxes and of the items in a scripted answer. OptionValues
// index i always belongs to entry i.
constexpr std::array<OptionBox, 7> optionBoxes = {{
    {"Function calls", &StartupSettings::htmlCheckFunctionCalls},
    {"Explicit variable creation", &StartupSettings::htmlCheckExplicitVariableCreation},
    {"Implicit variable creation", &StartupSettings::htmlCheckImplicitVariableCreation},
    {"Variable redefiniation", &StartupSettings::htmlCheckVariableRedefinition},
    {"Property creation", &StartupSettings::htmlCheckPropertyCreation},
    {"Object model", &StartupSettings::htmlCheckObjectModel},
    {"Classic scripts only", &StartupSettings::htmlCheckClassicScriptsOnly},
}};
using OptionValues = std::array<bool, optionBoxes.size()>;

// The wait cursor for as long as the check runs, however it ends.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Restoring in the destructor puts the cursor back even when the checker returns early or
    // throws.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for one set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The window's text with CR LF between lines, as a file of it would hold.
QByteArray documentText(const CSourceDoc &document)
{
    const LineStore &lines = document.lines();
    QByteArray text;
    // Lines are joined, not terminated: lines "a" and "b" give "a\r\nb", with no line end after
    // the last. An empty store gives an empty array.
    for (int index = 0; index < lines.lineCount(); ++index) {
        if (index > 0)
            text += "\r\n";
        text.append(lines.lineAt(index)->text());
    }
    return text;
}

std::optional<OptionValues> askOptions(const OptionValues &current, ScriptedPrompt *scripted, QWidget *parent)
{
    // With a scripted prompt no dialog is shown, and the current values go out as the proposal.
    if (scripted) {
        // A scripted answer gives the boxes as "0" and "1" items, in the dialog's order.
        return scripted->answerProposal(configureTitle, current, [](const auto &answer) {
            const QStringList items = answer.items();
            OptionValues values{};
            for (std::size_t i = 0; i < values.size(); ++i)
                values[i] = items.value(qsizetype(i)) == QLatin1StringView("1");
            return values;
        });
    }
    QDialog dialog(parent);
    dialog.setWindowTitle(configureTitle);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("List the following when doing a Syntax Check"), &dialog));
    std::array<QCheckBox *, optionBoxes.size()> boxes{};
    for (std::size_t i = 0; i < optionBoxes.size(); ++i) {
        boxes[i] = new QCheckBox(QLatin1StringView(optionBoxes[i].label), &dialog);
        boxes[i]->setChecked(current[i]);
        layout->addWidget(boxes[i]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancelling or closing the dialog gives no values, so configure changes nothing.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    OptionValues chosen{};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        chosen[i] = boxes[i]->isChecked();
    return chosen;
}

} // namespace

HtmlCheckCommands::HtmlCheckCommands(FileCommands &files, StartupSettings &settings, const html::HtmlTagTable &tags,
                                     Services services, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_settings(settings)
    , m_tags(tags)
    , m_services(std::move(services))
    , m_check(new QAction(QStringLiteral("Check S&yntax"), this))
    , m_compile(new QAction(QStringLiteral("&Compile"), this))
    , m_configure(new QAction(QStringLiteral("Con&figure..."), this))
{
    m_check->setStatusTip(QStringLiteral("Check the syntax of the active HTML page or script"));
    m_compile->setShortcut(QKeySequence(Qt::Key_F6));
    m_configure->setStatusTip(QStringLiteral("Choose what a syntax check lists"));
    const auto checkActive = [this] { check(m_files.activeEditor()); };
    connect(m_check, &QAction::triggered, this, checkActive);
    connect(m_compile, &QAction::triggered, this, checkActive);
    connect(m_configure, &QAction::triggered, this, &HtmlCheckCommands::configure);
}

void HtmlCheckCommands::addTo(QMenu &tools)
{
    tools.addSeparator();
    tools.addAction(m_check);
    tools.addAction(m_compile);
    tools.addAction(m_configure);
}

void HtmlCheckCommands::registerWith(CommandRouter &router)
{
    router.add(checkSyntaxId, [this](EditorWindow *window) { check(window); });
    router.add(compileId, [this](EditorWindow *window) { check(window); });
    router.add(configureId, [this](EditorWindow *) { configure(); });
}

bool HtmlCheckCommands::isJavaScriptEditor(EditorWindow *window)
{
    return window && window->document().editorClass() == QLatin1StringView("CJScriptEdit");
}

void HtmlCheckCommands::check(EditorWindow *window)
{
    const bool page = BrowserCommand::isHtmlEditor(window);
    // Only HTML and script editor classes are checked; any other window returns before the wait
    // cursor is set.
    if (!page && !isJavaScriptEditor(window))
        return;
    const WaitCursor busy;
    const CSourceDoc &document = window->document();
    // An untitled document is reported under its title.
    const QString path = document.path().isEmpty() ? document.title() : document.path();
    // The object-model flag and tab size are read from the settings at check time, so a Configure
    // between checks affects the next check.
    html::HtmlChecker checker(m_tags, m_services.output,
                              html::HtmlCheckOptions{m_settings.htmlCheckObjectModel, m_settings.tabSize});
    if (page)
        checker.checkPage(path, documentText(document));
    else
        checker.checkScript(path, documentText(document));
}

void HtmlCheckCommands::configure()
{
    OptionValues current{};
    for (std::size_t i = 0; i < optionBoxes.size(); ++i)
        current[i] = m_settings.*optionBoxes[i].setting;
    // Without a parent service the dialog has no parent widget.
    const auto chosen = askOptions(current, m_services.scripted,
                                   m_services.dialogParent ? m_services.dialogParent() : nullptr);
    if (!chosen)
        return;
    // Each flag is written back through the same member pointer it was read from.
    for (std::size_t i = 0; i < optionBoxes.size(); ++i)
        m_settings.*optionBoxes[i].setting = (*chosen)[i];
}

} // namespace tovan
