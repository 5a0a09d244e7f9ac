#pragma once

#include "html/PageNode.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tovan::html {

class ReportWriter;

// The model of one page while it is checked: the page object with the browser's built-in objects, the stack of
// open elements that end tags are matched against, and what the script readers hand over. Every node lives in the
// model's arena and goes with the model.
class PageModel
{
public:
    // `report` takes the plain lines the model writes ("Finished parsing function").
    PageModel(QString pagePath, ReportWriter &report);
    PageModel(const PageModel &) = delete;
    PageModel &operator=(const PageModel &) = delete;

    const QString &pagePath() const { return m_pagePath; }
    PageArena &arena() { return m_arena; }
    PageNode &page() { return *m_page; }
    PageNode &window() { return *m_window; }
    PageNode &document() { return *m_document; }

    // Element and built-in nodes in the page's arena.
    PageNode *makeElement(NodeKind kind, const QString &name, const QString &description, int line, int column);
    PageNode *makeForm(const QString &name, int line, int column);
    PageNode *makeControl(NodeKind kind, const QString &name, int line, int column);
    PageNode *makeArray(const QString &name);
    void appendToArray(PageNode &array, PageNode *element);

    // The element stack, top last. The page and the window are at its bottom.
    std::vector<PageNode *> &elementStack() { return m_stack; }
    PageNode *top() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The nearest open element of the kind (and, for plain elements, description); null when none is open.
    PageNode *nearestOpen(NodeKind kind, const QString &description = {}) const;

    // What `this` means and which event is parsed while a reader runs.
    PageNode *currentOwner() const { return m_owner; }
    void setCurrentOwner(PageNode *owner) { m_owner = owner; }
    const QString &currentEvent() const { return m_event; }
    void setCurrentEvent(const QString &event) { m_event = event; }

    // A finished top-level statement: page code, or an event handler of the current owner while an event is parsed.
    void addStatement(PageNode *statement);
    // A finished function: a child of the nearest window on the stack.
    void addFunction(PageNode *function);

    const std::vector<PageNode *> &statements() const { return m_statements; }
    const std::vector<PageNode *> &loadHandlers() const { return m_loadHandlers; }
    const std::vector<PageNode *> &unloadHandlers() const { return m_unloadHandlers; }
    const std::vector<PageNode *> &eventHandlers() const { return m_eventHandlers; }

    // The node a name means at the current point: stack entries top first (their own name, then the members of
    // the window, page or this-node), then the members of each window on the stack.
    PageNode *findByName(const QString &name) const;

    // The tree from the page down, one line per node (no line ends), with " (Reference)" for a node met again.
    QStringList listing() const;

private:
    void addBuiltIns();
    PageNode *lookupMember(const PageNode &node, const QString &name) const;

    QString m_pagePath;
    ReportWriter &m_report;
    PageArena m_arena;
    PageNode *m_page;
    PageNode *m_window = nullptr;
    PageNode *m_document = nullptr;
    std::vector<PageNode *> m_stack;
    PageNode *m_owner = nullptr;
    QString m_event;
    std::vector<PageNode *> m_statements;
    std::vector<PageNode *> m_loadHandlers;
    std::vector<PageNode *> m_unloadHandlers;
    std::vector<PageNode *> m_eventHandlers;
};

} // namespace tovan::html
