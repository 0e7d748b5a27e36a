// Cursor commands.
#include "engine/engine.h"

namespace engine {

void TScriptEngine::CmdPosBegin(int) {}
void TScriptEngine::CmdPosEnd(int) {}
void TScriptEngine::CmdPos(int) {}
void TScriptEngine::CmdRelPos(int) {}
void TScriptEngine::CmdNextChar(int) {}
void TScriptEngine::CmdSkip(int) {}
void TScriptEngine::CmdBackSkip(int) {}
void TScriptEngine::CmdSkipLetter(int) {}
void TScriptEngine::CmdNext(int) {}
void TScriptEngine::CmdPrior(int) {}
void TScriptEngine::CmdEol(int) {}
void TScriptEngine::CmdEof(int) {}
void TScriptEngine::CmdDone(int) {}
void TScriptEngine::CmdNeglect(int) {}
void TScriptEngine::CmdSetLine(int) {}
void TScriptEngine::CmdGetLine(int) {}
void TScriptEngine::CmdGetPos(int) {}

}  // namespace engine
