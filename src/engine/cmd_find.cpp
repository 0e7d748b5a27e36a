// Search within a line.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdFind(int) {}
void TScriptEngine::CmdFindAnd(int) {}
void TScriptEngine::CmdFindSkip(int) {}
void TScriptEngine::CmdFindEnd(int) {}
void TScriptEngine::CmdMatching() {}

}  // namespace engine
