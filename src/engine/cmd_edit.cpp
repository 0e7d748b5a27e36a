// Output line editing.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdInsert() {}
void TScriptEngine::CmdDelete() {}
void TScriptEngine::CmdConcatenate() {}
void TScriptEngine::CmdCRLF() {}
void TScriptEngine::CmdClear() {}
void TScriptEngine::CmdAppend() {}
void TScriptEngine::CmdChange() {}
void TScriptEngine::CmdModify() {}
void TScriptEngine::CmdEdit() {}
void TScriptEngine::CmdExchange() {}

}  // namespace engine
