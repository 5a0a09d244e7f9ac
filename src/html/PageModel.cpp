/*
 * Keeps the object model that a page's scripts are resolved against. It is a tree of arena-made
 * nodes rooted at the page, preset with the built-in window, document, history, location, Math,
 * Date and navigator objects; forms, controls, functions and statements are added as the page is
 * read. A node keeps properties in members, methods and nested definitions in children, and
 * indexed entries in elements, and one node may sit in several lists. A stack of open nodes,
 * starting as page then window, is searched innermost first by nearestOpen and findByName.
 * Statements go either to a top-level list or, while an event is set, into handler nodes sorted by
 * event, and listing walks the tree for the report.
 */
#include "PageModel.h"

#include "html/ReportWriter.h"

#include <initializer_list>
#include <unordered_set>

namespace tovan::html {

namespace {

// These descriptions are shared by every built-in node and are what the listing prints after the
// name.
const QString builtInProperty = QStringLiteral("built-in property");
const QString builtInFunction = QStringLiteral("built-in function");

// One member of a built-in object: a property, or a method with its parameters ("message: string").
struct BuiltInMember
{
    const char *name;
    bool method;
    const char *signature = "";
};

// Indentation stops growing past this depth, so any deeper node is listed at 65 levels.
constexpr int maxListingLevels = 65;

// Each entry becomes a new arena node: a property goes into members and a method into children. A
// method keeps its parameter text in text, which stays empty when the table gives none.
void addMembers(PageModel &model, PageNode &object, std::initializer_list<BuiltInMember> table)
{
    for (const BuiltInMember &entry : table) {
        const QString name = QLatin1StringView(entry.name);
        if (entry.method) {
            PageNode *method = model.arena().make(NodeKind::BuiltInFunction, name, builtInFunction);
            method->text = entry.signature;
            object.children.push_back(method);
        } else {
            object.members.push_back(model.arena().make(NodeKind::Property, name, builtInProperty));
        }
    }
}

// Only these kinds let a bare name reach their members in findByName; any other open node matches
// only by its own name.
bool membersVisibleByName(const PageNode &node)
{
    return node.kind == NodeKind::Window || node.kind == NodeKind::Page || node.kind == NodeKind::This;
}

} // namespace

PageModel::PageModel(QString pagePath, ReportWriter &report)
    : m_pagePath(std::move(pagePath)), m_report(report),
      m_page(m_arena.make(NodeKind::Page, QStringLiteral("HTML Page")))
{
    addBuiltIns();
    // addBuiltIns has set m_window by now, so the stack starts as page then window, with the
    // window innermost.
    m_stack = {m_page, m_window};
}

void PageModel::addBuiltIns()
{
    // The document is pushed first, so it leads the window's members in the listing, ahead of
    // frames, status, history and location.
    m_window = m_arena.make(NodeKind::Window, QStringLiteral("Top Window"), QStringLiteral("window"));
    m_document = m_arena.make(NodeKind::Document, QStringLiteral("document"), QStringLiteral("document"));
    m_window->members.push_back(m_document);
    m_window->members.push_back(makeArray(QStringLiteral("frames")));
    addMembers(*this, *m_window, {{"status", false}, {"defaultStatus", false}});
    PageNode *history = m_arena.make(NodeKind::History, QStringLiteral("history"), builtInProperty);
    addMembers(*this, *history, {{"length", false}, {"back", true}, {"forward", true}, {"go", true, "number: number"}});
    PageNode *location = m_arena.make(NodeKind::Location, QStringLiteral("location"), builtInProperty);
    addMembers(*this, *location, {{"href", false}, {"hash", false}, {"host", false}, {"hostname", false},
                                  {"pathname", false}, {"port", false}, {"protocol", false}, {"search", false}});
    m_window->members.push_back(history);
    m_window->members.push_back(location);
    addMembers(*this, *m_window,
               {{"alert", true, "message: string"},
                {"confirm", true, "message: string; returns boolean"},
                {"prompt", true, "message: string, defaultReply: string; returns string"},
                {"open", true, "URL: string, windowName: string; returns window"},
                {"close", true},
                {"setTimeout", true, "expression: string, millisecondsDelay: number; returns number"},
                {"clearTimeout", true, "timeoutIDnumber: number"}});

    for (const char *array : {"forms", "anchors", "links"})
        m_document->members.push_back(makeArray(QLatin1StringView(array)));
    addMembers(*this, *m_document,
               {{"location", false}, {"title", false}, {"alinkColor", false}, {"vlinkColor", false},
                {"bgColor", false}, {"fgColor", false}, {"linkColor", false}, {"lastModified", false},
                {"referrer", false}, {"cookie", false}, {"write", true, "string: string"},
                {"writeln", true, "string: string"}, {"open", true, "mimeType: string"}, {"close", true},
                {"clear", true}});

    // Math, Date and navigator hang off the page, not the window. findByName still reaches them,
    // because the page is on the stack and exposes its members by name.
    PageNode *math = m_arena.make(NodeKind::Math, QStringLiteral("Math"), builtInProperty);
    for (const char *constant : {"E", "LN2", "LN10", "LOG2E", "LOG10E", "PI", "SQRT1_2", "SQRT2"})
        math->members.push_back(m_arena.make(NodeKind::ConstantProperty, QLatin1StringView(constant),
                                             QStringLiteral("built-in constant property")));
    // Each one-argument function gets the same parameter text, "number: number".
    for (const char *function : {"abs", "acos", "asin", "atan", "ceil", "cos", "exp", "floor", "round", "sin", "sqrt",
                                 "tan"})
        addMembers(*this, *math, {{function, true, "number: number"}});
    addMembers(*this, *math, {{"max", true, "number1: number, number2: number"},
                              {"min", true, "number1: number, number2: number"},
                              {"pow", true, "base: number, exponent: number"},
                              {"random", true}});
    PageNode *date = m_arena.make(NodeKind::Date, QStringLiteral("Date"), builtInProperty);
    addMembers(*this, *date, {{"parse", true, "dateString: string"},
                              {"UTC", true, "year: number, month: number, day: number"}});
    PageNode *navigator = m_arena.make(NodeKind::Navigator, QStringLiteral("navigator"), builtInProperty);
    addMembers(*this, *navigator,
               {{"appName", false}, {"appVersion", false}, {"appCodeName", false}, {"userAgent", false}});
    // This assignment sets the page's member list to exactly these four, in listing order.
    m_page->members = {m_window, math, date, navigator};
}

PageNode *PageModel::makeElement(NodeKind kind, const QString &name, const QString &description, int line,
                                 int column)
{
    return m_arena.make(kind, name, description, line, column);
}

// Each array gets its own length property in members. Its entries are added later into elements by
// appendToArray, and the listing numbers any unnamed entry by its position there.
PageNode *PageModel::makeArray(const QString &name)
{
    PageNode *array = m_arena.make(NodeKind::Array, name, builtInProperty);
    array->members.push_back(m_arena.make(NodeKind::ArrayLength, QStringLiteral("length"), builtInProperty));
    return array;
}

void PageModel::appendToArray(PageNode &array, PageNode *element)
{
    array.elements.push_back(element);
}

// A form carries an elements array for its controls plus its form properties; submit is its only
// method.
PageNode *PageModel::makeForm(const QString &name, int line, int column)
{
    PageNode *form = makeElement(NodeKind::Form, name, QStringLiteral("form"), line, column);
    form->members.push_back(makeArray(QStringLiteral("elements")));
    addMembers(*this, *form, {{"length", false}, {"action", false}, {"method", false}, {"target", false},
                              {"encoding", false}, {"submit", true}});
    return form;
}

// The kind picks the description and the member set. Any kind without its own case, including
// Password and TextArea, gets the text-field members and is described as "password", "textarea" or
// "text".
PageNode *PageModel::makeControl(NodeKind kind, const QString &name, int line, int column)
{
    switch (kind) {
    case NodeKind::Checkbox: {
        PageNode *node = makeElement(kind, name, QStringLiteral("checkbox"), line, column);
        addMembers(*this, *node, {{"checked", false}, {"name", false}, {"defaultChecked", false}, {"click", true}});
        return node;
    }
    case NodeKind::Hidden: {
        PageNode *node = makeElement(kind, name, QStringLiteral("hidden"), line, column);
        addMembers(*this, *node, {{"value", false}, {"name", false}, {"defaultValue", false}});
        return node;
    }
    case NodeKind::Radio: {
        PageNode *node = makeElement(kind, name, QStringLiteral("radio button"), line, column);
        addMembers(*this, *node, {{"checked", false}, {"name", false}, {"value", false}, {"length", false},
                                  {"defaultChecked", false}, {"onClick", false}});
        return node;
    }
    case NodeKind::Button: {
        PageNode *node = makeElement(kind, name, QStringLiteral("button"), line, column);
        addMembers(*this, *node, {{"value", false}, {"name", false}, {"click", true}});
        return node;
    }
    case NodeKind::Select: {
        PageNode *node = makeElement(kind, name, QStringLiteral("select"), line, column);
        addMembers(*this, *node, {{"selectedIndex", false}, {"length", false}, {"name", false}});
        node->members.push_back(makeArray(QStringLiteral("options")));
        return node;
    }
    default: {
        const QString description = kind == NodeKind::Password   ? QStringLiteral("password")
                                    : kind == NodeKind::TextArea ? QStringLiteral("textarea")
                                                                 : QStringLiteral("text");
        PageNode *node = makeElement(kind, name, description, line, column);
        addMembers(*this, *node, {{"value", false}, {"name", false}, {"defaultValue", false}, {"select", true},
                                  {"focus", true}, {"blur", true}});
        return node;
    }
    }
}

// Searches from the innermost open node outward, and an empty description matches any node of the
// kind. Returns null when no such node is open.
PageNode *PageModel::nearestOpen(NodeKind kind, const QString &description) const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if ((*it)->kind == kind && (description.isEmpty() || (*it)->description == description))
            return *it;
    return nullptr;
}

void PageModel::addStatement(PageNode *statement)
{
    // With no current event, the statement joins the top-level list. Otherwise each statement gets
    // its own handler node, named after the event, owned by m_owner and holding the statement as
    // its only operand.
    if (m_event.isEmpty()) {
        m_statements.push_back(statement);
        return;
    }
    PageNode *handler = m_arena.make(NodeKind::EventHandler, m_event, QStringLiteral("user defined event"),
                                     statement->line, statement->column);
    handler->owner = m_owner;
    handler->operands.push_back(statement);
    // onLoad and onUnload are matched in any letter case, so "ONLOAD" is also filed as a load
    // handler; every other event goes to m_eventHandlers.
    if (m_event.compare(QLatin1StringView("onLoad"), Qt::CaseInsensitive) == 0)
        m_loadHandlers.push_back(handler);
    else if (m_event.compare(QLatin1StringView("onUnload"), Qt::CaseInsensitive) == 0)
        m_unloadHandlers.push_back(handler);
    else
        m_eventHandlers.push_back(handler);
}

void PageModel::addFunction(PageNode *function)
{
    // The function is filed under the innermost open window, or the top window when none is open,
    // and a progress line goes to the report.
    PageNode *window = nearestOpen(NodeKind::Window);
    (window ? window : m_window)->children.push_back(function);
    m_report.plain(QStringLiteral("Finished parsing function \"%1\"").arg(function->name));
}

// On a window, the names parent, self and top give the window itself. On a This node, the name is
// looked up in the owner's members, and the result is null when there is no owner. Any other node
// searches its own members.
PageNode *PageModel::lookupMember(const PageNode &node, const QString &name) const
{
    if (node.kind == NodeKind::Window
        && (name == QLatin1StringView("parent") || name == QLatin1StringView("self")
            || name == QLatin1StringView("top")))
        return const_cast<PageNode *>(&node);
    if (node.kind == NodeKind::This)
        return node.owner ? node.owner->member(name) : nullptr;
    return node.member(name);
}

// Walks the open stack innermost first, matching a node by its own name or, for window, page and
// This nodes, by one of their members. With the starting stack {page, window}, "document" is found
// as a window member, and "Math" as a page member because the window has no member of that name.
PageNode *PageModel::findByName(const QString &name) const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
        if ((*it)->name == name)
            return *it;
        if (membersVisibleByName(**it))
            if (PageNode *found = lookupMember(**it, name))
                return found;
    }
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if ((*it)->kind == NodeKind::Window)
            if (PageNode *found = lookupMember(**it, name))
                return found;
    return nullptr;
}

// Walks the tree depth-first with an explicit stack instead of recursion, one line per node,
// indented by ".   " per level.
QStringList PageModel::listing() const
{
    struct Entry
    {
        const PageNode *node;
        int level;
        // The entry's position in its parent's elements or members list; every child gets 0.
        qsizetype index;
    };
    QStringList lines;
    std::unordered_set<const PageNode *> written;
    std::vector<Entry> pending{{m_page, 0, 0}};
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        const PageNode &node = *entry.node;
        // A hidden node is skipped together with everything below it, since its lists are never
        // pushed.
        if (node.hidden)
            continue;
        QString line;
        for (int level = 0; level < qMin(entry.level, maxListingLevels); ++level)
            line += QStringLiteral(".   ");
        if (!node.name.isEmpty()) {
            line += node.name;
            if (!node.description.isEmpty())
                line += QStringLiteral(" - ") + node.description;
        } else {
            // An unnamed node shows its description and index, so an unnamed form that is third in
            // an array's elements reads "form 2".
            line += node.description + u' ' + QString::number(entry.index);
        }
        // A node reached a second time through a shared list is written again with " (Reference)"
        // and not expanded, which also stops a cycle from looping forever.
        if (!written.insert(&node).second) {
            lines << line + QStringLiteral(" (Reference)");
            continue;
        }
        lines << line;
        // Pushed in reverse so members come out first, then children, then an array's elements.
        for (qsizetype i = qsizetype(node.elements.size()) - 1; i >= 0; --i)
            pending.push_back({node.elements[std::size_t(i)], entry.level + 1, i});
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            pending.push_back({*it, entry.level + 1, 0});
        for (qsizetype i = qsizetype(node.members.size()) - 1; i >= 0; --i)
            pending.push_back({node.members[std::size_t(i)], entry.level + 1, i});
    }
    return lines;
}

} // namespace tovan::html
