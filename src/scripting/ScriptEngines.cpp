/*
 * Maps a language name to a ScriptLanguage, reports whether this build can run that language, and
 * makes an engine for it that is bound to the given dispatcher. Python and Perl exist only when
 * built with TOVAN_WITH_PYTHON or TOVAN_WITH_PERL; otherwise they count as not built in and no
 * engine is made for them. finalizeScriptEngines ends the process-wide interpreters of just those
 * two.
 */
#include "ScriptEngines.h"

#include "scripting/ScriptEngine.h"

#include "scripting/JsEngine.h"
#ifdef TOVAN_WITH_PYTHON
#include "scripting/PythonEngine.h"
#endif
#ifdef TOVAN_WITH_PERL
#include "scripting/PerlEngine.h"
#endif
#include "scripting/VbsEngine.h"

namespace tovan {

ScriptLanguage scriptLanguageOf(const QString &language)
{
    const auto is = [&](QStringView name) { return language.compare(name, Qt::CaseInsensitive) == 0; };
    // An empty name counts as JavaScript, so a script that states no language runs as JavaScript;
    // "JScript" names the same language. Case is ignored, so "VBScript" and "vbscript" agree.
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
    switch (language) {
    case ScriptLanguage::JavaScript:
        return true;
    case ScriptLanguage::Python:
#ifdef TOVAN_WITH_PYTHON
        return true;
#else
        return false;
#endif
    case ScriptLanguage::Perl:
#ifdef TOVAN_WITH_PERL
        return true;
#else
        return false;
#endif
    case ScriptLanguage::VBScript:
        return true;
    case ScriptLanguage::Unknown:
        break;
    }
    return false;
}

// Returns null for Unknown and for a language left out of this build, so callers must check the
// result before using it.
std::unique_ptr<ScriptEngine> createScriptEngine(ScriptLanguage language, const ScriptDispatcher &dispatcher)
{
    switch (language) {
    case ScriptLanguage::JavaScript:
        return std::make_unique<JsEngine>(dispatcher);
    case ScriptLanguage::VBScript:
        return std::make_unique<VbsEngine>(dispatcher);
    case ScriptLanguage::Python:
#ifdef TOVAN_WITH_PYTHON
        return PythonEngine::create(dispatcher);
#else
        break;
#endif
    case ScriptLanguage::Perl:
#ifdef TOVAN_WITH_PERL
        return PerlEngine::create(dispatcher);
#else
        break;
#endif
    case ScriptLanguage::Unknown:
        break;
    }
    return nullptr;
}

void finalizeScriptEngines()
{
#ifdef TOVAN_WITH_PYTHON
    PythonEngine::finalizeInterpreter();
#endif
#ifdef TOVAN_WITH_PERL
    PerlEngine::finalizeRuntime();
#endif
}

} // namespace tovan
