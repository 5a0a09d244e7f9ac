/*
 * Builds a JavaScript engine with the collection classes registered and a CollectionMaker
 * published as New, so collection tests can run script bodies and read the answer as text. The
 * fixture's members are declared in the order they depend on each other. The dispatcher takes the
 * class registry and output, the maker takes the scratch folder's path and output, and the engine
 * takes the dispatcher, so reordering them would hand over members not yet constructed. PrintTo
 * lets gtest print QString values in quotes.
 */
#pragma once

#include "app/MapFile.h"
#include "objects/Array.h"
#include "objects/Association.h"
#include "objects/Collections.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "scripting/JsEngine.h"
#include "scripting/ScriptDispatcher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tovan::test {

// Makes collections for test scripts, as Host's factories do: `New.list()`, `New.map()`, `New.array()`,
// `New.association(key, value)`, `New.globalMap()` (a view of `globals`) and `New.indexFile(name, create)` (in
// the index folder).
class CollectionMaker final : public ScriptObject
{
public:
    CollectionMaker(QString indexDirectory, OutputSink &output) : m_indexDirectory(std::move(indexDirectory)), m_output(output) {}
    QString typeName() const override { return QStringLiteral("Maker"); }

    static const ScriptClass &scriptClass()
    {
        using namespace param;
        using M = CollectionMaker;
        const auto made = [](std::shared_ptr<ScriptObject> object) { return ScriptValue(ScriptObjectPtr(std::move(object))); };
        // Built once and shared by every CollectionMaker. Each method receives the maker it is
        // called on.
        static const ScriptClass makerClass({
            method<M>(QStringLiteral("list"), QStringLiteral("New.list()"), [=](M &) { return made(std::make_shared<CXList>()); }),
            method<M>(QStringLiteral("map"), QStringLiteral("New.map()"), [=](M &) { return made(std::make_shared<CXMap>()); }),
            method<M>(QStringLiteral("array"), QStringLiteral("New.array()"), [=](M &) { return made(std::make_shared<CXArray>()); }),
            method<M>(QStringLiteral("association"), QStringLiteral("New.association()"),
                      [=](M &, const ScriptValue &key, const ScriptValue &value) {
                          return made(std::make_shared<CXAssociation>(key, value));
                      },
                      Value{}, Value{}),
            method<M>(QStringLiteral("globalMap"), QStringLiteral("New.globalMap()"),
                      [=](M &maker) { return made(std::make_shared<CXMap>(maker.globals)); }),
            method<M>(QStringLiteral("indexFile"), QStringLiteral("New.indexFile()"),
                      [=](M &maker, const QString &name, bool create) {
                          // An index file that cannot be opened gives undefined. create defaults
                          // to true when the script omits it.
                          auto file = CXIndexFile::open(name, create, maker.m_indexDirectory, maker.m_output);
                          return file ? made(file) : ScriptValue();
                      },
                      RequiredString{}, OptionalBool{true}),
        });
        return makerClass;
    }

    // Owned by the maker and shared with every map from globalMap. Tests read and write it
    // directly from C++.
    const std::shared_ptr<ValueMap> globals = std::make_shared<ValueMap>();

private:
    const QString m_indexDirectory;
    OutputSink &m_output;
};

// One engine with the collection classes and a maker published as `New`. `run` runs a function body and answers
// its result as text; `error(f)` inside a script answers the description of what `f` raised.
class CollectionFixture : public ::testing::Test
{
protected:
    CollectionFixture()
    {
        registerCollectionClasses(classes, objectRecords);
        classes.add<CollectionMaker>(CollectionMaker::scriptClass());
        engine.addNamedItem(QStringLiteral("New"), maker, false);
        // Defines error and valuesOf once for every run. valuesOf walks a list from its head
        // position while the position stays valid, and joins the values with commas.
        engine.evaluate(QStringLiteral("function error(f) { try { f(); return 'no error'; } catch (e) { return e.description; } }\n"
                                       "function valuesOf(list) { var out = [], p = list.getHeadPosition();\n"
                                       "  while (p.valid) out.push(list.getNext(p)); return out.join(','); }\n"),
                        QStringLiteral("prelude.js"), 1);
    }

    QString run(const QString &body)
    {
        // The body becomes function test. A compile failure answers "rejected: ", a thrown error
        // answers "failed: ", and a result with no text form answers "<object>", while a test
        // returning 0 gets "0".
        if (auto failure = engine.evaluate(QStringLiteral("function test() {\n") + body + QStringLiteral("\n}"),
                                           QStringLiteral("test.js"), 1))
            return QStringLiteral("rejected: ") + failure->description;
        const JsEngine::CallOutcome outcome = engine.call(QStringLiteral("test"), {});
        if (outcome.failure)
            return QStringLiteral("failed: ") + outcome.failure->description;
        return ScriptArguments::toText(outcome.result).value_or(QStringLiteral("<object>"));
    }

    ScratchDir scratch;
    RecordingOutput output;
    ScriptClassRegistry classes;
    ObjectRecordRegistry objectRecords;
    ScriptDispatcher dispatcher{classes, output};
    std::shared_ptr<CollectionMaker> maker = std::make_shared<CollectionMaker>(scratch.path(), output);
    JsEngine engine{dispatcher};
};

} // namespace tovan::test

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
