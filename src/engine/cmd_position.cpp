// Line-variable position commands.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdPosition() {}
void TScriptEngine::CmdStart(int) {}
void TScriptEngine::CmdFinal(int) {}
void TScriptEngine::CmdBeforeLine(int) {}
void TScriptEngine::CmdNextLine(int) {}
void TScriptEngine::CmdLineStartEnd(int, int) {}
void TScriptEngine::CmdLine() {}

}  // namespace engine
