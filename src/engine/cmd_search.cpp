// Search across lines.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdSearch(int) {}
void TScriptEngine::CmdSearchLine(int) {}
void TScriptEngine::CmdFindLine(int) {}
void TScriptEngine::CmdFindReverse(int) {}
void TScriptEngine::CmdBegin(int) {}
void TScriptEngine::CmdEnd(int) {}

}  // namespace engine
