/*
 * Answers the host's dialog requests in one of two ways. When a ScriptedPrompt is given, each
 * request is answered from it and no window opens; otherwise the matching modal dialog is built
 * under the parent the callback returns and is run through run. Scripted answers come either as
 * proposals, where a lambda turns the answer into the result type, or as raw answers of kind
 * Value, Accept or Cancel that the method reads itself. Every method returns nullopt for a
 * rejected dialog and the dialog's result otherwise.
 */
#include "ShellHostDialogs.h"

#include "platform/ScriptedPrompt.h"
#include "shell/MessageBoxPrompt.h"
#include "shell/ProjectDialogs.h"
#include "shell/JavaDialogs.h"
#include "shell/ScriptDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTextBrowser>

#include <algorithm>

namespace tovan {

namespace {

using Answer = ScriptedPrompt::DialogAnswer;

// Runs a dialog modally; afterwards pending window messages run before the answer goes back.
bool run(QDialog &dialog)
{
    // Only QDialog::Accepted counts as true; any other result is a cancel.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QCoreApplication::processEvents();
    return accepted;
}

// Scripted positions: the numbers among the items that lie inside 0 .. count - 1.
QList<int> positionsOf(const Answer &answer, qsizetype count)
{
    // Non-numbers and out-of-range numbers are dropped, while order and duplicates are kept.
    // Example: items " 2", "x", "5", "0" with count 3 give [2, 0].
    QList<int> positions;
    for (const QString &item : answer.items()) {
        bool ok = false;
        const int position = item.trimmed().toInt(&ok);
        if (ok && position >= 0 && position < count)
            positions << position;
    }
    return positions;
}

} // namespace

ShellHostDialogs::ShellHostDialogs(std::function<QWidget *()> parent, ScriptedPrompt *scripted)
    : m_parent(std::move(parent)), m_scripted(scripted)
{
}

std::optional<QString> ShellHostDialogs::prompt(const QString &message, const QString &initialValue)
{
    if (m_scripted)
        return m_scripted->answerProposal(message, initialValue, [](const Answer &answer) { return answer.value; });
    // The dialog is titled with the application's name.
    PromptDialog dialog(message, initialValue, m_parent());
    dialog.setWindowTitle(QCoreApplication::applicationName());
    if (!run(dialog))
        return std::nullopt;
    return dialog.text();
}

std::optional<NewJavaFileChoice> ShellHostDialogs::newJavaFile(const NewJavaFileRequest &request)
{
    // Only a Value answer yields a choice, converted by newJavaFileFromAnswer; Accept and Cancel
    // both give nullopt.
    if (m_scripted) {
        const Answer answer = m_scripted->answerDialog(QStringLiteral("New Java File"));
        return answer.kind == Answer::Kind::Value ? newJavaFileFromAnswer(request, answer.value) : std::nullopt;
    }
    NewJavaFileDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.choice();
}

std::optional<NewSubpackageChoice> ShellHostDialogs::newSubpackage(const NewSubpackageRequest &request)
{
    if (m_scripted) {
        const Answer answer = m_scripted->answerDialog(QStringLiteral("Create Directory for Sub-Package"));
        return answer.kind == Answer::Kind::Value ? subpackageFromAnswer(request, answer.value) : std::nullopt;
    }
    NewSubpackageDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.choice();
}

std::optional<QStringList> ShellHostDialogs::chooseFiles(const ScriptFileRequest &request)
{
    using Mode = ScriptFileRequest::Mode;
    // A Value answer is split into items only for OpenMany; other modes take the whole value as
    // one path. Accept returns the start path, or nullopt when there is none.
    if (m_scripted) {
        const Answer answer = m_scripted->answerDialog(request.title);
        if (answer.kind == Answer::Kind::Value)
            return request.mode == Mode::OpenMany ? answer.items() : QStringList{answer.value};
        if (answer.kind == Answer::Kind::Accept && !request.startPath.isEmpty())
            return QStringList{request.startPath};
        return std::nullopt;
    }
    QFileDialog dialog(m_parent(), request.title, request.startPath);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Semicolons between patterns become spaces: name "Java files" with "*.java;*.class" gives
    // "Java files (*.java *.class)".
    if (!request.filter.patterns.isEmpty())
        dialog.setNameFilter(request.filter.name + QStringLiteral(" (")
                             + QString(request.filter.patterns).replace(u';', u' ') + u')');
    switch (request.mode) {
    case Mode::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Mode::OpenMany:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case Mode::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case Mode::Directory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // An accepted dialog with no selected file counts as cancelled.
    if (!run(dialog) || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> ShellHostDialogs::editPath(const PathEditRequest &request)
{
    if (m_scripted) {
        return m_scripted->answerProposal(request.message, request.path,
                                          [](const Answer &answer) { return answer.value; });
    }
    PathEditDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.path();
}

std::optional<ApplicationChoice> ShellHostDialogs::chooseApplication(const ApplicationRequest &request)
{
    if (m_scripted) {
        // "=program;parameters"
        return m_scripted->answerProposal(
            request.message, ApplicationChoice{request.program, request.parameters}, [&request](const Answer &answer) {
                // Splits at the first ';', so later semicolons stay in the parameters. "tool;-v"
                // gives program "tool" and parameters "-v"; "tool" alone keeps the request's
                // parameters.
                const qsizetype split = answer.value.indexOf(u';');
                return split < 0 ? ApplicationChoice{answer.value, request.parameters}
                                 : ApplicationChoice{answer.value.left(split), answer.value.mid(split + 1)};
            });
    }
    ApplicationDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.choice();
}

std::optional<QList<int>> ShellHostDialogs::chooseFromList(const ListChoiceRequest &request)
{
    if (m_scripted) {
        // The proposal holds the preselected line, or nothing when selected is negative; a
        // single-choice list keeps only the first valid position.
        const QList<int> proposal = request.selected >= 0 ? QList<int>{request.selected} : QList<int>{};
        return m_scripted->answerProposal(request.message, proposal, [&request](const Answer &answer) {
            QList<int> positions = positionsOf(answer, request.lines.size());
            if (!request.multiple && positions.size() > 1)
                positions.resize(1);
            return positions;
        });
    }
    ListChoiceDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.chosen();
}

std::optional<QList<bool>> ShellHostDialogs::chooseOptions(const OptionsRequest &request)
{
    if (m_scripted) {
        // The dialog is built without a parent and never shown. Accept keeps its initial marks,
        // and a Value answer changes only the lines whose mark differs from the wanted set, in
        // ascending line order.
        const Answer answer = m_scripted->answerDialog(request.message);
        if (answer.kind == Answer::Kind::Cancel)
            return std::nullopt;
        // The scripted marks are set one by one as clicks would, so the single-choice rule and the actions apply.
        ChooseOptionsDialog dialog(request, nullptr);
        if (answer.kind == Answer::Kind::Value) {
            const QList<int> wanted = positionsOf(answer, request.lines.size());
            for (int line = 0; line < request.lines.size(); ++line)
                if (dialog.checked().value(line) != wanted.contains(line))
                    dialog.setChecked(line, wanted.contains(line));
        }
        return dialog.checked();
    }
    ChooseOptionsDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.checked();
}

std::optional<QList<EditedLine>> ShellHostDialogs::editList(const ListEditRequest &request)
{
    if (m_scripted) {
        // Accept returns the dialog's initial lines unchanged.
        const Answer answer = m_scripted->answerDialog(request.message);
        if (answer.kind == Answer::Kind::Cancel)
            return std::nullopt;
        if (answer.kind == Answer::Kind::Accept)
            return ListManagerDialog(request, nullptr).lines();
        QList<EditedLine> lines;
        if (request.reorderOnly) {
            // "=2;0;1": the positions of the lines in their new order.
            for (int position : positionsOf(answer, request.lines.size()))
                lines << EditedLine{request.lines[position], position};
            return lines;
        }
        // "=a;b;c": the final texts; a text of the original list keeps its line.
        for (const QString &text : answer.items())
            if (!text.isEmpty())
                lines << EditedLine{text, int(request.lines.indexOf(text))};
        if (request.autosort)
            std::stable_sort(lines.begin(), lines.end(),
                             [](const EditedLine &a, const EditedLine &b) { return a.text < b.text; });
        return lines;
    }
    ListManagerDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.lines();
}

std::optional<QStringList> ShellHostDialogs::editProperties(const PropertiesRequest &request)
{
    if (m_scripted) {
        return m_scripted->answerProposal(request.message, request.values, [&request](const Answer &answer) {
            // Padded with empty strings or cut to the number of properties: three properties and
            // the answer "x" give "x", "", "".
            QStringList values = answer.items();
            values.resize(request.properties.size());
            return values;
        });
    }
    PropertyListDialog dialog(request, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.values();
}

std::optional<FindChoice> ShellHostDialogs::chooseFind(const FindChoice &preset, bool replace)
{
    if (m_scripted) {
        // "=text" finds that text; "=text;replacement" also replaces with it.
        return m_scripted->answerProposal(preset.title, preset, [&preset, replace](const Answer &answer) {
            FindChoice choice = preset;
            const QStringList items = answer.items();
            choice.findWhat = items.value(0);
            if (replace && items.size() > 1)
                choice.replaceWith = items.value(1);
            return choice;
        });
    }
    FindChoiceDialog dialog(preset, replace, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.choice();
}

std::optional<QString> ShellHostDialogs::showHtml(const QString &source, const QString &initialValues,
                                                  const QString &features)
{
    // initialValues is used by neither path, and the scripted proposal is an empty string.
    Q_UNUSED(initialValues)
    if (m_scripted)
        return m_scripted->answerProposal(source, QString(), [](const Answer &answer) { return answer.value; });
    HtmlDialog dialog(source, features, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.returnValue();
}

std::optional<PackageChoice> ShellHostDialogs::choosePackage(const PackageRequest &request)
{
    if (m_scripted)
        return m_scripted->answerProposal(request.title, request.preset, [&request](const Answer &answer) {
            return packageChoiceFromAnswer(request.preset, answer.value);
        });
    // The message-box prompt carries the request's title and is declared before the dialog, so it
    // outlives the dialog.
    MessageBoxPrompt prompt(request.title);
    PackageDialog dialog(request, prompt, m_parent());
    if (!run(dialog))
        return std::nullopt;
    return dialog.choice();
}

} // namespace tovan
