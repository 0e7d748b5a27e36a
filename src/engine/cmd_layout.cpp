// Blank and column layout.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdSpacePack() {}
void TScriptEngine::CmdSpace() {}
void TScriptEngine::CmdTab() {}

}  // namespace engine
