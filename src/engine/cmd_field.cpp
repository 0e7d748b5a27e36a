// Field commands.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdFirstLetter(int) {}
void TScriptEngine::CmdLastLetter(int) {}
void TScriptEngine::CmdGetString(int, int) {}
void TScriptEngine::CmdBackString(int) {}
void TScriptEngine::CmdDelString() {}
void TScriptEngine::CmdToken(int) {}
void TScriptEngine::CmdLineString(int) {}
void TScriptEngine::CmdArea(int) {}
void TScriptEngine::CmdChar(int) {}

}  // namespace engine
