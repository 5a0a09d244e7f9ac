#pragma once

#include "vbscript/Interpreter.h"

#include <QStringList>

namespace tovan::vbs::testing {

// A collection the IDE could hand a script: For Each walks its values.
class TestCollection final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("List"); }
    std::vector<ScriptValue> values;
};

// The one named item of the conformance tables: `Print` (a global member) collects what the script prints,
// `Items` answers a collection, every other member is unknown.
class PrintItem final : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Printer"); }
};

class TestBridge final : public ObjectBridge
{
public:
    QStringList printed;
    std::shared_ptr<TestCollection> items = std::make_shared<TestCollection>();

    ScriptResult<ScriptValue> invoke(ScriptObject &object, const QString &name, Access,
                                     std::span<const ScriptValue> arguments) override
    {
        if (dynamic_cast<TestCollection *>(&object)) {
            if (name.compare(u"count", Qt::CaseInsensitive) == 0)
                return ScriptValue(int(items->values.size()));
            return ScriptError{438, QStringLiteral("Object doesn't support this property or method")};
        }
        if (name.compare(u"print", Qt::CaseInsensitive) == 0) {
            QStringList parts;
            for (const ScriptValue &argument : arguments)
                parts << Variant::fromScriptValue(argument).displayText();
            printed << parts.join(u' ');
            return ScriptValue();
        }
        if (name.compare(u"items", Qt::CaseInsensitive) == 0)
            return ScriptValue(ScriptObjectPtr(items));
        if (name.compare(u"fail", Qt::CaseInsensitive) == 0)
            return ScriptError{1000, QStringLiteral("Invalid parameter 1 in call to Out.fail()")};
        return ScriptError{438, QStringLiteral("Object doesn't support this property or method")};
    }
    bool hasMember(ScriptObject &, const QString &name) override
    {
        return name.compare(u"print", Qt::CaseInsensitive) == 0 || name.compare(u"items", Qt::CaseInsensitive) == 0 ||
               name.compare(u"fail", Qt::CaseInsensitive) == 0;
    }
    std::optional<std::vector<ScriptValue>> elements(ScriptObject &object) override
    {
        if (auto *collection = dynamic_cast<TestCollection *>(&object))
            return collection->values;
        return std::nullopt;
    }
};

class TestDialogs final : public DialogHost
{
public:
    QStringList shown;
    int button = 1;
    QString typed;
    int messageBox(const QString &prompt, int buttons, const QString &title) override
    {
        shown << QStringLiteral("%1|%2|%3").arg(prompt).arg(buttons).arg(title);
        return button;
    }
    QString inputBox(const QString &prompt, const QString &, const QString &initial) override
    {
        shown << prompt + u'|' + initial;
        return typed;
    }
};

// Runs a snippet in a fresh interpreter with `Out` (Print global) and answers what it printed joined by "|",
// or "#<number>" when it ended in an error.
struct Harness
{
    TestBridge bridge;
    TestDialogs dialogs;
    Interpreter vm;
    std::optional<Failure> failure;

    Harness()
    {
        vm.setBridge(&bridge);
        vm.setDialogs(&dialogs);
        vm.addNamedItem(QStringLiteral("Out"), std::make_shared<PrintItem>(), true);
    }

    QString run(const QString &code)
    {
        failure = vm.addCode(code, QStringLiteral("test.script"), 1);
        if (failure)
            return QStringLiteral("#%1").arg(failure->number);
        return bridge.printed.join(u'|');
    }
};

} // namespace tovan::vbs::testing
