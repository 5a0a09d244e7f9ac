#pragma once

namespace tovan {

// At exit, once every script has ended: ends the interpreters that live for the whole process, once each.
void finalizeScriptEngines();

} // namespace tovan
