/*
 * Asks each question in a modal message box titled with the prompt's title, mapping the requested
 * button set to standard buttons and the pressed button back to an answer. The Ok-only set shows a
 * warning icon, every other set a question icon.
 */
#include "MessageBoxPrompt.h"

#include <QApplication>
#include <QMessageBox>

namespace tovan {

MessageBoxPrompt::MessageBoxPrompt(QString title)
    : m_title(std::move(title))
{
}

PromptAnswer MessageBoxPrompt::ask(const QString &text, PromptButtons buttons)
{
    QMessageBox::StandardButtons shown;
    QMessageBox::Icon icon = QMessageBox::Question;
    switch (buttons) {
    case PromptButtons::Ok:
        shown = QMessageBox::Ok;
        icon = QMessageBox::Warning;
        break;
    case PromptButtons::OkCancel:
        shown = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case PromptButtons::YesNo:
        shown = QMessageBox::Yes | QMessageBox::No;
        break;
    case PromptButtons::YesNoCancel:
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    // The parent is whatever window is active at the moment of asking, null when none is.
    QMessageBox box(icon, m_title, text, shown, QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    // Cancel and any other result come back as Cancel.
    default:
        return PromptAnswer::Cancel;
    }
}

} // namespace tovan
