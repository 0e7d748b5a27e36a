// Trace and test commands.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdTrace() {}
void TScriptEngine::CmdDispBool() {}
void TScriptEngine::CmdDump() {}
void TScriptEngine::CmdExp() {}
void TScriptEngine::CmdStatus() {}
void TScriptEngine::CmdCompare() {}

}  // namespace engine
