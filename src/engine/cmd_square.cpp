// Rectangle commands.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdSqCopy(int) {}
void TScriptEngine::CmdSquare(int) {}
void TScriptEngine::CmdSqPaste(int) {}

}  // namespace engine
