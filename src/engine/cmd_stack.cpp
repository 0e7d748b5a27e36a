// Value stacks and the stack dump.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdPushLine() {}
void TScriptEngine::CmdPopLine() {}
void TScriptEngine::CmdPushString() {}
void TScriptEngine::CmdPopString() {}
void TScriptEngine::CmdPushNum() {}
void TScriptEngine::CmdPopNum() {}
void TScriptEngine::CmdStackDump() {}

}  // namespace engine
