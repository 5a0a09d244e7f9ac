/*
 * Builds the Qt dialogs that scripts open through Host. Each constructor lays out its widgets from
 * a request and leaves exec() to the caller; a reader such as text(), chosen() or values() then
 * turns the widgets' final state into the answer. Shared helpers give every dialog the same OK and
 * Cancel buttons and the same browse row. Callbacks carried in a request, such as an option, aux,
 * help, edit, changed or action function, run while the dialog stays open, and what they return is
 * written back into the widgets.
 */
#include "ScriptDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tovan {

namespace {

// Wires OK to accept and Cancel to reject, so OK is the only button here that makes exec() return
// Accepted.
QDialogButtonBox *okCancel(QDialog &dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

QString filterText(const ScriptFileFilter &filter)
{
    // No patterns means an empty filter string, so the file dialog is given no filter.
    if (filter.patterns.isEmpty())
        return QString();
    QString patterns = filter.patterns;
    patterns.replace(u';', u' ');
    // Semicolons become spaces for Qt's filter syntax: name "Text" with patterns "*.txt;*.log"
    // gives "Text (*.txt *.log)", and with no name the raw patterns stand as the label, giving
    // "*.txt;*.log (*.txt *.log)".
    return (filter.name.isEmpty() ? filter.patterns : filter.name) + QStringLiteral(" (") + patterns + u')';
}

// A line edit with a "Browse..." button beside it that fills it from a file or folder dialog.
QHBoxLayout *browsingRow(QLineEdit *edit, QDialog &dialog, const QString &caption, const ScriptFileFilter &filter,
                         bool directoriesOnly)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto *browse = new QPushButton(QObject::tr("Browse..."), &dialog);
    row->addWidget(browse);
    // Caption and filter are copied into the lambda because it outlives this call; the edit is
    // held by pointer, and the connection's context is the dialog, so the lambda is dropped when
    // the dialog goes.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [edit, &dialog, caption, filter, directoriesOnly] {
        // Browsing starts from whatever the edit holds now, and Qt's own file dialog is used
        // rather than the platform's.
        const QString chosen = directoriesOnly
            ? QFileDialog::getExistingDirectory(&dialog, caption, edit->text(), QFileDialog::DontUseNativeDialog)
            : QFileDialog::getOpenFileName(&dialog, caption, edit->text(), filterText(filter), nullptr,
                                           QFileDialog::DontUseNativeDialog);
        // A cancelled browse returns an empty string and leaves the edit as it was.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    return row;
}

} // namespace

PromptDialog::PromptDialog(const QString &message, const QString &initialValue, QWidget *parent)
    : QDialog(parent), m_edit(new QLineEdit(initialValue, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(message, this));
    layout->addWidget(m_edit);
    layout->addWidget(okCancel(*this));
    // Selected so that typing replaces the initial value instead of adding to it.
    m_edit->selectAll();
}

QString PromptDialog::text() const
{
    return m_edit->text();
}

PathEditDialog::PathEditDialog(const PathEditRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request), m_path(new QLineEdit(request.path, this))
{
    setWindowTitle(request.title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.message, this));
    layout->addLayout(browsingRow(m_path, *this, request.browseMessage, request.filter, request.directoriesOnly));
    layout->addWidget(okCancel(*this));
}

QString PathEditDialog::path() const
{
    return m_path->text();
}

ApplicationDialog::ApplicationDialog(const ApplicationRequest &request, QWidget *parent)
    : QDialog(parent), m_program(new QLineEdit(request.program, this)), m_parameters(new QComboBox(this))
{
    setWindowTitle(request.title);
    // Editable so that parameters not in the history can be typed.
    m_parameters->setEditable(true);
    m_parameters->addItems(request.history);
    // Set after the history is added, so the request's parameters show even when they match no
    // history entry.
    m_parameters->setEditText(request.parameters);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.message, this));
    layout->addLayout(browsingRow(m_program, *this, request.browseMessage, request.filter, false));
    layout->addWidget(new QLabel(request.parameterMessage, this));
    layout->addWidget(m_parameters);
    QDialogButtonBox *buttons = okCancel(*this);
    if (request.option) {
        // An ActionRole button neither accepts nor rejects, so the option runs with the dialog
        // still open.
        QPushButton *option = buttons->addButton(request.optionLabel, QDialogButtonBox::ActionRole);
        // The action is copied into the lambda, so it stays valid after the request is gone.
        connect(option, &QPushButton::clicked, this, [action = request.option] { action(); });
    }
    layout->addWidget(buttons);
}

ApplicationChoice ApplicationDialog::choice() const
{
    // currentText of the editable combo is the typed text, not only a history entry.
    return {m_program->text(), m_parameters->currentText()};
}

ListChoiceDialog::ListChoiceDialog(const ListChoiceRequest &request, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(request.title);
    m_list->setSelectionMode(request.multiple ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    for (int index = 0; index < request.lines.size(); ++index) {
        auto *item = new QListWidgetItem(request.lines[index], m_list);
        // Each item keeps its index in the request's lines, so answers still point at the script's
        // lines after sorting reorders the rows.
        item->setData(Qt::UserRole, index);
    }
    if (request.sorted)
        m_list->sortItems();
    // request.selected is an index into the request's lines, matched through the stored index
    // because sorting can make row and index differ; a negative value selects nothing.
    if (request.selected >= 0)
        for (int row = 0; row < m_list->count(); ++row)
            if (m_list->item(row)->data(Qt::UserRole).toInt() == request.selected)
                m_list->setCurrentRow(row);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.message, this));
    layout->addWidget(m_list);
    QDialogButtonBox *buttons = okCancel(*this);
    layout->addWidget(buttons);
    if (!request.multiple) {
        // One item must be chosen before OK means anything.
        QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
        // Recomputed on every selection change and once now, so OK starts disabled when nothing is
        // preselected.
        auto update = [this, ok] { ok->setEnabled(!m_list->selectedItems().isEmpty()); };
        connect(m_list, &QListWidget::itemSelectionChanged, this, update);
        update();
    }
    // A double-click accepts at once, in single and multiple mode alike.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QList<int> ListChoiceDialog::chosen() const
{
    QList<int> positions;
    // Walking the rows keeps display order: lines B, A, C sorted to A, B, C, with A and C
    // selected, give [1, 2].
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            positions << m_list->item(row)->data(Qt::UserRole).toInt();
    return positions;
}

ChooseOptionsDialog::ChooseOptionsDialog(const OptionsRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request), m_list(new QListWidget(this))
{
    setWindowTitle(request.title.isEmpty() ? tr("Choose Options") : request.title);
    for (int line = 0; line < request.lines.size(); ++line) {
        auto *item = new QListWidgetItem(request.lines[line], m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Lines past the end of request.checked start unchecked; the marks are set before
        // itemChanged is connected, so they do not run markChanged.
        item->setCheckState(line < request.checked.size() && request.checked[line] ? Qt::Checked : Qt::Unchecked);
    }
    // Every check change, by click or by setChecked, goes through markChanged; m_updating drops
    // the itemChanged signals that markChanged itself causes.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_updating)
            markChanged(m_list->row(item));
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.message, this));
    layout->addWidget(m_list);
    QDialogButtonBox *buttons = okCancel(*this);
    if (request.aux) {
        // ActionRole keeps the dialog open while the Aux action runs.
        QPushButton *aux = buttons->addButton(request.auxLabel, QDialogButtonBox::ActionRole);
        connect(aux, &QPushButton::clicked, this, [action = request.aux] { action(); });
    }
    layout->addWidget(buttons);
}

QList<bool> ChooseOptionsDialog::checked() const
{
    QList<bool> marks;
    for (int row = 0; row < m_list->count(); ++row)
        marks << (m_list->item(row)->checkState() == Qt::Checked);
    return marks;
}

void ChooseOptionsDialog::setChecked(int line, bool checked)
{
    // A line outside the list is ignored; setCheckState emits itemChanged, which runs markChanged
    // just as a click would.
    if (QListWidgetItem *item = m_list->item(line))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ChooseOptionsDialog::markChanged(int line)
{
    // Held while this method unchecks other lines or rewrites a label, since each of those emits
    // itemChanged again.
    m_updating = true;
    // Single-choice mode: checking a line unchecks every other line, while unchecking a line
    // leaves the rest alone, so no line at all may end up checked.
    if (!m_request.multiple && m_list->item(line)->checkState() == Qt::Checked)
        for (int row = 0; row < m_list->count(); ++row)
            if (row != line)
                m_list->item(row)->setCheckState(Qt::Unchecked);
    // The changed callback is asked only for lines after the first; when it returns a text, that
    // text replaces the line's label.
    if (m_request.changed && line > 0)
        if (std::optional<QString> text = m_request.changed(line))
            m_list->item(line)->setText(*text);
    m_updating = false;
}

ListManagerDialog::ListManagerDialog(const ListEditRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request), m_list(new QListWidget(this))
{
    setWindowTitle(request.title.isEmpty() ? tr("List Manager") : request.title);
    // Autosort has no effect in reorder-only mode.
    const bool sorted = request.autosort && !request.reorderOnly;
    m_list->setSortingEnabled(sorted);
    // Each line keeps its index in the request as its origin, while lines added later carry -1, so
    // lines() can tell the script where each line came from.
    for (int index = 0; index < request.lines.size(); ++index)
        addLine(request.lines[index], index);

    auto *buttons = new QVBoxLayout;
    // Stacks each new button in the side column in the order the buttons are created.
    auto button = [&](const QString &label) {
        auto *pushButton = new QPushButton(label, this);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    // Without an edit callback there is no Add button, and a double-click does nothing.
    if (request.edit) {
        connect(button(tr("Add...")), &QPushButton::clicked, this, &ListManagerDialog::add);
        connect(m_list, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem *item) { editLine(m_list->row(item)); });
    }
    m_remove = button(tr("Remove"));
    // Reorder-only mode hides Remove; the button still exists, so updateButtons can always set it.
    m_remove->setVisible(!request.reorderOnly);
    connect(m_remove, &QPushButton::clicked, this, &ListManagerDialog::removeSelected);
    m_up = button(tr("Move up"));
    m_down = button(tr("Move down"));
    // Up and Down are hidden while the list sorts itself.
    m_up->setVisible(!sorted);
    m_down->setVisible(!sorted);
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });
    if (request.help && !request.reorderOnly)
        connect(button(tr("Help")), &QPushButton::clicked, this, [help = request.help] { help(); });
    buttons->addStretch();
    // Buttons follow the current row; add and removeSelected also call updateButtons, and move
    // relies on the currentRowChanged from its setCurrentRow.
    connect(m_list, &QListWidget::currentRowChanged, this, &ListManagerDialog::updateButtons);

    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.message, this));
    layout->addLayout(row);
    layout->addWidget(okCancel(*this));
    updateButtons();
}

void ListManagerDialog::addLine(const QString &text, int origin)
{
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, origin);
    m_list->addItem(item);
}

void ListManagerDialog::add()
{
    if (!m_request.edit)
        return;
    // The callback is given an empty string for a new line and may return several texts; empty
    // ones are dropped and the rest are appended with origin -1.
    for (const QString &text : m_request.edit(QString()))
        if (!text.isEmpty())
            addLine(text, -1);
    updateButtons();
}

void ListManagerDialog::editLine(int row)
{
    QListWidgetItem *item = m_list->item(row);
    if (!item || !m_request.edit)
        return;
    // Only the first returned text is used, and an empty answer leaves the line unchanged.
    const QStringList result = m_request.edit(item->text());
    if (!result.isEmpty() && !result.first().isEmpty())
        item->setText(result.first());
}

void ListManagerDialog::removeSelected()
{
    // takeItem hands the item to the caller, so it is deleted here.
    delete m_list->takeItem(m_list->currentRow());
    updateButtons();
}

void ListManagerDialog::move(int by)
{
    // Example: with row 2 current, a move by -1 takes the item and reinserts it at row 1; a move
    // from row 0 upward, or from the last row downward, returns without change.
    const int row = m_list->currentRow();
    const int target = row + by;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    // Keeping the moved line current lets repeated clicks carry it further.
    m_list->setCurrentRow(target);
}

void ListManagerDialog::updateButtons()
{
    const int row = m_list->currentRow();
    m_remove->setEnabled(row >= 0);
    // Up needs a row above and Down a row below; with three lines and row 2 current, only Remove
    // and Up are enabled.
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_list->count() - 1);
}

QList<EditedLine> ListManagerDialog::lines() const
{
    QList<EditedLine> lines;
    for (int row = 0; row < m_list->count(); ++row)
        lines << EditedLine{m_list->item(row)->text(), m_list->item(row)->data(Qt::UserRole).toInt()};
    return lines;
}

PropertyListDialog::PropertyListDialog(const PropertiesRequest &request, QWidget *parent)
    : QDialog(parent), m_request(request), m_table(new QTableWidget(int(request.properties.size()), 2, this))
{
    setWindowTitle(request.title.isEmpty() ? tr("Property List") : request.title);
    m_table->setHorizontalHeaderLabels({request.propertyLabel, request.valueLabel});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Any trigger starts editing a plain value cell; the property column is made read-only per
    // item below.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    for (int row = 0; row < request.properties.size(); ++row) {
        auto *property = new QTableWidgetItem(request.properties[row]);
        property->setFlags(property->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(row, 0, property);
        // values, choices and hasAction may be shorter than properties: a missing value is empty
        // and a missing entry counts as no choices and no action.
        const QString value = row < request.values.size() ? request.values[row] : QString();
        // The value cell takes one of three forms, checked in this order: an editable drop-down
        // when the row has choices, a line edit with a "..." button when it has an action,
        // otherwise a plain editable item; values() reads each form back.
        if (row < request.choices.size() && !request.choices[row].isEmpty()) {
            auto *choices = new QComboBox(m_table);
            choices->setEditable(true);
            choices->addItems(request.choices[row]);
            choices->setEditText(value);
            m_table->setCellWidget(row, 1, choices);
        } else if (row < request.hasAction.size() && request.hasAction[row]) {
            auto *cell = new QWidget(m_table);
            auto *cellLayout = new QHBoxLayout(cell);
            cellLayout->setContentsMargins(0, 0, 0, 0);
            auto *edit = new QLineEdit(value, cell);
            auto *more = new QPushButton(QStringLiteral("..."), cell);
            more->setMaximumWidth(28);
            cellLayout->addWidget(edit, 1);
            cellLayout->addWidget(more);
            // The row is captured by value, so each button runs the action for its own row.
            connect(more, &QPushButton::clicked, this, [this, row] { runAction(row); });
            m_table->setCellWidget(row, 1, cell);
        } else {
            m_table->setItem(row, 1, new QTableWidgetItem(value));
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.message, this));
    layout->addWidget(m_table);
    layout->addWidget(okCancel(*this));
}

void PropertyListDialog::runAction(int row)
{
    // The line edit sits inside the composite cell widget built in the constructor.
    auto *edit = m_table->cellWidget(row, 1)->findChild<QLineEdit *>();
    if (!edit || !m_request.action)
        return;
    // The action gets the row and the current text; a returned value replaces the text, and none
    // leaves it.
    if (std::optional<QString> value = m_request.action(row, edit->text()))
        edit->setText(*value);
}

QStringList PropertyListDialog::values() const
{
    QStringList values;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // The drop-down is checked before looking for a line edit among the cell's children.
        if (QWidget *cell = m_table->cellWidget(row, 1)) {
            if (auto *choices = qobject_cast<QComboBox *>(cell))
                values << choices->currentText();
            else
                values << cell->findChild<QLineEdit *>()->text();
        } else {
            // Rows with no cell widget hold the plain item set in the constructor.
            values << m_table->item(row, 1)->text();
        }
    }
    return values;
}

FindChoiceDialog::FindChoiceDialog(const FindChoice &preset, bool replace, QWidget *parent)
    : QDialog(parent),
      m_preset(preset),
      m_findWhat(new QLineEdit(preset.findWhat, this)),
      m_caseSensitive(new QCheckBox(tr("Match &case"), this)),
      m_wholeWord(new QCheckBox(tr("Match &whole word only"), this)),
      m_regularExpression(new QCheckBox(tr("Regular &expression"), this))
{
    // With no preset title, the title is Find or Replace by mode.
    setWindowTitle(preset.title.isEmpty() ? (replace ? tr("Replace") : tr("Find")) : preset.title);
    auto *form = new QFormLayout;
    form->addRow(tr("Fi&nd what:"), m_findWhat);
    // Replace mode adds a replacement field and has no direction box; find mode is the reverse,
    // and the unused pointer stays null.
    if (replace) {
        m_replaceWith = new QLineEdit(preset.replaceWith, this);
        form->addRow(tr("Re&place with:"), m_replaceWith);
    }
    m_caseSensitive->setChecked(preset.caseSensitive);
    m_wholeWord->setChecked(preset.wholeWord);
    m_regularExpression->setChecked(preset.regularExpression);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_caseSensitive);
    layout->addWidget(m_wholeWord);
    layout->addWidget(m_regularExpression);
    if (!replace) {
        m_up = new QCheckBox(tr("Search &up"), this);
        // The box shows the opposite of preset.down.
        m_up->setChecked(!preset.down);
        layout->addWidget(m_up);
    }
    layout->addWidget(okCancel(*this));
}

FindChoice FindChoiceDialog::choice() const
{
    // Starting from the preset keeps any fields the dialog does not show.
    FindChoice choice = m_preset;
    choice.findWhat = m_findWhat->text();
    // In find mode replaceWith keeps the preset's value.
    if (m_replaceWith)
        choice.replaceWith = m_replaceWith->text();
    choice.caseSensitive = m_caseSensitive->isChecked();
    choice.wholeWord = m_wholeWord->isChecked();
    choice.regularExpression = m_regularExpression->isChecked();
    // Replace mode has no direction box and always answers down.
    choice.down = m_up ? !m_up->isChecked() : true;
    return choice;
}

HtmlDialog::HtmlDialog(const QString &source, const QString &features, QWidget *parent)
    : QDialog(parent), m_browser(new QTextBrowser(this))
{
    // The browser does not follow links itself, so anchorClicked sees "return:" links before any
    // navigation.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.scheme() == QLatin1StringView("return")) {
            // RemoveScheme drops "return:", so "return:yes" gives "yes" as the answer before
            // accept() closes the dialog.
            m_returnValue = url.toString(QUrl::RemoveScheme);
            accept();
        } else {
            m_browser->setSource(url);
        }
    });
    // The title follows the page on each navigation.
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(m_browser->documentTitle()); });
    // AssumeLocalFile reads a plain path as a local file rather than a web address.
    const QUrl url = QUrl::fromUserInput(source, QString(), QUrl::AssumeLocalFile);
    m_browser->setSource(url);
    setWindowTitle(m_browser->documentTitle());

    // The size features of the feature string, such as "dialogWidth:400px; dialogHeight:300px".
    QSize size(480, 360);
    // Each entry is split at its first colon: "dialogWidth:400px" gives name dialogWidth and value
    // 400. An entry with no colon, or whose value is not positive once "px" is removed, is
    // skipped, and unknown names are ignored, so the 480 by 360 default stands for whatever is not
    // given.
    for (const QString &entry : features.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = entry.indexOf(u':');
        const QString name = entry.left(colon).trimmed();
        const int value = QString(entry.mid(colon + 1).trimmed()).remove(QStringLiteral("px")).toInt();
        if (colon < 0 || value <= 0)
            continue;
        if (name.compare(u"dialogWidth", Qt::CaseInsensitive) == 0)
            size.setWidth(value);
        else if (name.compare(u"dialogHeight", Qt::CaseInsensitive) == 0)
            size.setHeight(value);
    }
    resize(size);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close only rejects, so returnValue stays empty unless a "return:" link was clicked.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace tovan
