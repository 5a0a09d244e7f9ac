/*
 * Drives the script engine adapter the way scripts do: each body is written to a script file,
 * loaded, prepared and then run by calling its functions by name. The tests cover Host members
 * reached in any letter case with or without the `Host.` prefix, host errors that surface as
 * script exceptions carrying a number and a description, objects that cross as proxies and come
 * back as the same object, the release of host objects after a call, and default values for
 * left-out arguments. The last test hands a MapFile to a script as an argument and works it
 * through its member table.
 */
#include "ScriptFixture.h"

#include "app/MapFile.h"

using namespace tovan;
using namespace tovan::test;

namespace {

// The engine adapter, driven the way scripts drive it: through a loaded instance and its Host.
class JsEngineTest : public ScriptFixture
{
protected:
    // Loads and prepares the body from `test.script`; failures are non-fatal expectations, so the
    // script is returned even when loading fails and later checks report the fault.
    std::shared_ptr<CXScript> prepared(const QByteArray &body)
    {
        auto script = CXScript::create(environment);
        EXPECT_TRUE(script->load(writeScript("test.script", body)));
        EXPECT_TRUE(script->prepare());
        return script;
    }
    // The value of `result` after running the body.
    ScriptValue resultOf(const QByteArray &body)
    {
        // Declaring `result` before the body makes the body's assignment land in a script global,
        // and the appended `get()` lets the test read it back through an ordinary call.
        auto script = prepared("var result;\n" + body + "\nfunction get() { return result; }\n");
        return script->call(QStringLiteral("get"), {}).result;
    }
};

TEST_F(JsEngineTest, HostMembersAnswerInAnyCaseWithAndWithoutThePrefix)
{
    // `Title` and `type` are read without the prefix; had either thrown, the engine would have
    // written to `output`, which the last check requires to stay empty.
    prepared("Host.alert('1'); Host.ALERT('2'); alert('3'); Alert('4'); aLeRt('5');\n"
             "Host.title = 'T'; HOST_TITLE = Host.TITLE + Title + type;\n");
    EXPECT_EQ(host()->alerts(), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(host()->title(), "T");
    EXPECT_TRUE(output.lines().isEmpty()) << output.joined().toStdString();
}

TEST_F(JsEngineTest, GlobalsOfTheScriptStillWinAndUnknownNamesAreReferenceErrors)
{
    // The script's own `alert` shadows the Host member, so no alert is recorded. An unknown name
    // is `undefined` under `typeof` and as a Host member, but a bare read throws ReferenceError,
    // and assigning to an undeclared name creates a global.
    EXPECT_EQ(resultOf("function alert(m) { return 'own ' + m; }\n"
                       "result = alert('x') + '|' + typeof nothingHere + '|' + Host.nothingHere + '|';\n"
                       "try { nothingHere; } catch (e) { result += e.name; }\n"
                       "assigned = 2; result += assigned;")
                  .stringPayload(),
              "own x|undefined|undefined|ReferenceError2");
    EXPECT_TRUE(host()->alerts().isEmpty());
}

TEST_F(JsEngineTest, ObjectErrorsBecomeExceptionsWithCodeAndDescription)
{
    // Argument conversion failures carry code 1000; writing a read-only property carries 61837.
    EXPECT_EQ(resultOf("try { Host.getEditor('x'); } catch (e) { result = e.number + ' ' + e.description; }").stringPayload(),
              "1000 Cannot comvert parameter 1 in call to Host.getEditor() to an integer");
    EXPECT_EQ(resultOf("try { Host.count = 3; } catch (e) { result = e.number + ' ' + e.description; }").stringPayload(),
              "61837 Unable to write read-only property.");
}

TEST_F(JsEngineTest, ObjectsTravelAsProxiesAndComeBackAsThemselves)
{
    // Passing `e` back to `Host.editorName` yields "first", so the proxy unwraps to the Editor it
    // came from. Index 1 has no editor and arrives as `undefined`, and `in` answers for both Host
    // and Editor members.
    EXPECT_EQ(resultOf("var e = Host.getEditor(0);\n"
                       "result = [e.type, e.TYPE, Host.editorName(e), Host.getEditor(1) === undefined,\n"
                       "          'type' in e, 'alert' in Host, 'nothing' in Host].join(',');")
                  .stringPayload(),
              "Editor,Editor,first,true,true,true,false");
    // Plain script values keep their kinds.
    EXPECT_EQ(resultOf("result = 42;"), ScriptValue(42));
    EXPECT_EQ(resultOf("result = 2.5;"), ScriptValue(2.5));
    EXPECT_EQ(resultOf("result = 'text';"), ScriptValue(QStringLiteral("text")));
    EXPECT_EQ(resultOf("result = false;"), ScriptValue(false));
    EXPECT_TRUE(resultOf("result = null;").isNull());
}

TEST_F(JsEngineTest, ObjectsThatHoldResourcesAreReleasedAfterTheCall)
{
    // `TestMarker::live` counts live markers. `drop` keeps no reference, so its markers must be
    // gone once the call returns, while `keep` holds one in a global until `release` clears it.
    auto script = prepared("function drop() { Host.newMarker(); Host.newMarker(); }\n"
                           "var kept;\nfunction keep() { kept = Host.newMarker(); }\n"
                           "function release() { kept = undefined; }\n");
    ASSERT_TRUE(script->call(QStringLiteral("drop"), {}).succeeded);
    EXPECT_EQ(TestMarker::live, 0);
    script->call(QStringLiteral("keep"), {});
    EXPECT_EQ(TestMarker::live, 1);
    script->call(QStringLiteral("release"), {});
    script->call(QStringLiteral("drop"), {});
    EXPECT_EQ(TestMarker::live, 0);
}

TEST_F(JsEngineTest, ArgumentsAndResultsOfCallsCrossAsScriptValues)
{
    auto script = prepared("function join(a, b, c) { return [typeof a, b, c.type].join(','); }\n");
    // An empty ScriptValue reaches the script as `undefined`, and the host object arrives as an
    // object whose `type` is "Host".
    const ScriptValue arguments[] = {ScriptValue(), ScriptValue(7), ScriptValue(ScriptObjectPtr(host()))};
    const ScriptCall call = script->call(QStringLiteral("join"), arguments);
    EXPECT_TRUE(call.made && call.succeeded);
    EXPECT_EQ(call.result.stringPayload(), "undefined,7,Host");
    // A function the script lacks makes the call report `made` as false.
    EXPECT_FALSE(script->call(QStringLiteral("missingFunction"), {}).made);
}

TEST_F(JsEngineTest, MembersTakeAnyNumberOfArgumentsAndLeftOutOnesFallBackToDefaults)
{
    // The defaults are 7, yes and none. `undefined` takes the default for its position, so
    // `(undefined, undefined, 'N')` gives 7/yes/N; a passed 0 reads as false ("no"), and arguments
    // past the third are ignored.
    EXPECT_EQ(resultOf("result = [Host.describe(), describe(1), Host.describe(2, false), Host.describe(3, false, 'L'),\n"
                       "          Host.describe(4, undefined, 'M'), Host.describe(undefined, undefined, 'N'),\n"
                       "          Host.describe(5, false, undefined), Host.describe(6, 0, 'O', 'extra', 9)].join(' ');")
                  .stringPayload(),
              "7/yes/none 1/yes/none 2/no/none 3/no/L 4/yes/M 7/yes/N 5/no/none 6/no/O");
}

TEST_F(JsEngineTest, MapFilesAnswerThroughTheirMemberTable)
{
    ObjectRecordRegistry records;
    auto map = std::make_shared<MapFile>(tools.file("values.map"), records, output);
    // Member names resolve in any case (`Add`, `setvalue`, `DEFINE`). Because `lookup('a')` later
    // gives 1, `DEFINE('a', 3)` leaves an existing key unchanged; `lookup` returns its second
    // argument for a missing key, `remove` returns true for a present one, and the count drops
    // from 2 to 1.
    auto script = prepared("function use(map) {\n"
                           "    map.Add('a', 1); map.setvalue('b', 'two'); map.DEFINE('a', 3);\n"
                           "    map.name = 'Named';\n"
                           "    var readOnly;\n"
                           "    try { map.count = 9; } catch (e) { readOnly = e.number; }\n"
                           "    return [map.type, map.Count, map.lookup('a'), map.lookup('b'), map.lookup('c', 'none'),\n"
                           "            map.remove('a'), map.count, map.name, readOnly].join(',');\n"
                           "}\n");
    const ScriptValue argument{ScriptObjectPtr(map)};
    // The single argument is passed as a one-element span.
    const ScriptCall call = script->call(QStringLiteral("use"), std::span(&argument, 1));
    ASSERT_TRUE(call.succeeded) << output.joined().toStdString();
    EXPECT_EQ(call.result.stringPayload(), "MapFile,2,1,two,none,true,1,Named,61837");
    // Setting `name` from the script leaves the map's file name as it was.
    EXPECT_EQ(map->fileName(), tools.file("values.map"));
}

} // namespace
