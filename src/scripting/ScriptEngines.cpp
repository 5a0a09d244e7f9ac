#include "ScriptEngine.h"

#include "scripting/JsEngine.h"
#include "scripting/VbsEngine.h"

namespace tovan {

ScriptLanguage scriptLanguageOf(const QString &language)
{
    const auto is = [&](QStringView name) { return language.compare(name, Qt::CaseInsensitive) == 0; };
    if (language.isEmpty() || is(u"javascript") || is(u"jscript"))
        return ScriptLanguage::JavaScript;
    if (is(u"vbscript"))
        return ScriptLanguage::VBScript;
    if (is(u"python"))
        return ScriptLanguage::Python;
    if (is(u"perl"))
        return ScriptLanguage::Perl;
    return ScriptLanguage::Unknown;
}

bool scriptLanguageBuiltIn(ScriptLanguage language)
{
    return language == ScriptLanguage::JavaScript || language == ScriptLanguage::VBScript;
}

std::unique_ptr<ScriptEngine> createScriptEngine(ScriptLanguage language, const ScriptDispatcher &dispatcher)
{
    switch (language) {
    case ScriptLanguage::JavaScript:
        return std::make_unique<JsEngine>(dispatcher);
    case ScriptLanguage::VBScript:
        return std::make_unique<VbsEngine>(dispatcher);
    case ScriptLanguage::Python:
    case ScriptLanguage::Perl:
    case ScriptLanguage::Unknown:
        break;
    }
    return nullptr;
}

} // namespace tovan
