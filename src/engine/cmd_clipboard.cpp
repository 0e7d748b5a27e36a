// Clipboard, range and file commands.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdCopy(int) {}
void TScriptEngine::CmdCut() {}
void TScriptEngine::CmdPaste() {}
void TScriptEngine::CmdLoad() {}
void TScriptEngine::CmdSave() {}

}  // namespace engine
