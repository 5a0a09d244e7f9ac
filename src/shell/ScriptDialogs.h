#pragma once

#include "objects/HostDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace tovan {

// The dialogs scripts open through Host, each filled from its request and read back into its answer after exec().

// A message and a one-line text.
class PromptDialog final : public QDialog
{
    Q_OBJECT
public:
    PromptDialog(const QString &message, const QString &initialValue, QWidget *parent);
    QString text() const;

private:
    QLineEdit *m_edit;
};

// A message and a path in an edit field, with a button that browses for it.
class PathEditDialog final : public QDialog
{
    Q_OBJECT
public:
    PathEditDialog(const PathEditRequest &request, QWidget *parent);
    QString path() const;

private:
    PathEditRequest m_request;
    QLineEdit *m_path;
};

// A program with a browse button and its parameters, with earlier choices and an optional action button.
class ApplicationDialog final : public QDialog
{
    Q_OBJECT
public:
    ApplicationDialog(const ApplicationRequest &request, QWidget *parent);
    ApplicationChoice choice() const;

private:
    QLineEdit *m_program;
    QComboBox *m_parameters;
};

// Lines to pick one or several of, sorted or in their order.
class ListChoiceDialog final : public QDialog
{
    Q_OBJECT
public:
    ListChoiceDialog(const ListChoiceRequest &request, QWidget *parent);
    // Positions in the request's lines, in the order shown.
    QList<int> chosen() const;

private:
    QListWidget *m_list;
};

// "Choose Options": a check-list with an optional "Aux" button.
class ChooseOptionsDialog final : public QDialog
{
    Q_OBJECT
public:
    ChooseOptionsDialog(const OptionsRequest &request, QWidget *parent);
    QList<bool> checked() const;
    // Sets one line's mark as a click does, with the single-choice rule and the line's action.
    void setChecked(int line, bool checked);

private:
    void markChanged(int line);

    OptionsRequest m_request;
    QListWidget *m_list;
    bool m_updating = false;
};

// "List Manager": lines to add, remove, edit and move.
class ListManagerDialog final : public QDialog
{
    Q_OBJECT
public:
    ListManagerDialog(const ListEditRequest &request, QWidget *parent);
    QList<EditedLine> lines() const;

    void add();
    void removeSelected();
    void move(int by);

private:
    void addLine(const QString &text, int origin);
    void editLine(int row);
    void updateButtons();

    ListEditRequest m_request;
    QListWidget *m_list;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
};

// "Property List": properties with values edited in place, from a drop-down or through an action.
class PropertyListDialog final : public QDialog
{
    Q_OBJECT
public:
    PropertyListDialog(const PropertiesRequest &request, QWidget *parent);
    QStringList values() const;

private:
    void runAction(int row);

    PropertiesRequest m_request;
    QTableWidget *m_table;
};

// The find or replace dialog a script presets: texts, case, whole word, regular expression and direction.
class FindChoiceDialog final : public QDialog
{
    Q_OBJECT
public:
    FindChoiceDialog(const FindChoice &preset, bool replace, QWidget *parent);
    FindChoice choice() const;

private:
    FindChoice m_preset;
    QLineEdit *m_findWhat;
    QLineEdit *m_replaceWith = nullptr;
    QCheckBox *m_caseSensitive;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regularExpression;
    QCheckBox *m_up = nullptr;
};

// A page shown as a dialog. A link whose address begins with "return:" closes it with the rest of the address as
// its answer; other links are followed inside the dialog.
class HtmlDialog final : public QDialog
{
    Q_OBJECT
public:
    HtmlDialog(const QString &source, const QString &features, QWidget *parent);
    const QString &returnValue() const { return m_returnValue; }
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    QString m_returnValue;
};

} // namespace tovan
