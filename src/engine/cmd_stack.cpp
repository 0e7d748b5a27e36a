// The three value stacks (line positions, strings, numbers), their trace and the frame dump.
#include <string>

#include "engine/engine.h"
#include "platform/format.h"

namespace engine {

namespace {

constexpr int32_t kStackSize = 100;  // entries per value stack

// Frame type names of the dump, by StackType.
const char* FrameTypeName(int32_t type) {
    switch (type) {
        case kFrameCall: return "Call";
        case kFrameFor: return "For";
        case kFrameDispatch: return "reserve";
        case kFrameFunc: return "Func";
        case kFrameBlock: return "Block";
        default: return "nil";
    }
}

}  // namespace

void TScriptEngine::CmdPushLine() {
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    if (Stores.LineStackPtr >= kStackSize) {
        ErrorLine("Stack Over Error >");
        return;
    }
    TTextPos pos;
    if (!Stores.LineVars.GetValue(name, index, pos)) {
        ErrorLine("Line Variable Undef Error >");
        return;
    }
    Stores.LineStack[static_cast<size_t>(Stores.LineStackPtr++)] = pos;
    TraceLineStack(false);
}

void TScriptEngine::CmdPopLine() {
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    if (--Stores.LineStackPtr < 0) {
        Stores.LineStackPtr = 0;
        ErrorLine("Line Stack Error >");
        return;
    }
    Stores.LineVars.SetValue(name, index, Stores.LineStack[static_cast<size_t>(Stores.LineStackPtr)]);
    TraceLineStack(true);
}

void TScriptEngine::CmdPushString() {
    std::string value;
    if (!ExpectOpen() || !ArgString(value) || !ExpectClose()) return;
    if (Stores.StringStackPtr >= kStackSize) {
        ErrorLine("Stack Over Error >");
        return;
    }
    Stores.StringStack[static_cast<size_t>(Stores.StringStackPtr++)] = std::move(value);
    TraceStringStack(false);
}

void TScriptEngine::CmdPopString() {
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    if (--Stores.StringStackPtr < 0) {
        Stores.StringStackPtr = 0;
        ErrorLine("String Stack Error >");
        return;
    }
    Stores.StrEval.SetValue(name, index, Stores.StringStack[static_cast<size_t>(Stores.StringStackPtr)]);
    TraceStringStack(true);
}

void TScriptEngine::CmdPushNum() {
    int32_t value = 0;
    if (!ExpectOpen() || !ArgNum(value) || !ExpectClose()) return;
    if (Stores.NumStackPtr >= kStackSize) {
        ErrorLine("Stack Over Error >");
        return;
    }
    Stores.NumStack[static_cast<size_t>(Stores.NumStackPtr++)] = value;
    TraceNumStack(false);
}

// PopNum takes the entry before it reads its variable, and stores it before it looks for the ")":
// scripts see the count lowered, and the variable written, even when the command then fails.
void TScriptEngine::CmdPopNum() {
    if (!ExpectOpen()) return;
    if (--Stores.NumStackPtr < 0) {
        Stores.NumStackPtr = 0;
        ErrorLine("Numerical Stack Error >");
        return;
    }
    const int32_t value = Stores.NumStack[static_cast<size_t>(Stores.NumStackPtr)];
    std::string name;
    int32_t index = 0;
    if (!ArgVar(name, index)) return;
    Stores.NumEval.SetVariable(name, index, value);
    if (!ExpectClose()) return;
    TraceNumStack(true);
}

void TScriptEngine::TraceLineStack(bool pop) {
    if (Settings.ShowLineStack == 0) return;
    const char* format = pop ? "Pop Stk:%3d Line:%10d Pos:%10d" : "Push Stk:%3d Line:%10d Pos:%10d";
    for (int32_t i = 0; i < Stores.LineStackPtr; ++i) {
        const TTextPos& p = Stores.LineStack[static_cast<size_t>(i)];
        TraceAdd(platform::Format(format, i, p.Line, p.Column));
    }
}

void TScriptEngine::TraceStringStack(bool pop) {
    if (Settings.ShowStringStack == 0) return;
    const char* format = pop ? "Pop Stk:%3d String:%20s" : "Push Stk:%3d String:%20s";
    for (int32_t i = 0; i < Stores.StringStackPtr; ++i) {
        TraceAdd(platform::Format(format, i, Stores.StringStack[static_cast<size_t>(i)]));
    }
}

void TScriptEngine::TraceNumStack(bool pop) {
    if (Settings.ShowNumStack == 0) return;
    const char* format = pop ? "Pop Stk:%3d Num:%10d" : "Push Stk:%3d Num:%10d";
    for (int32_t i = 0; i < Stores.NumStackPtr; ++i) {
        TraceAdd(platform::Format(format, i, Stores.NumStack[static_cast<size_t>(i)]));
    }
}

void TScriptEngine::CmdStackDump() {
    TraceAdd("-------- Stack Dump  --------");
    TraceAdd("Stack Pointer : " + std::to_string(Run.StackPointer));
    for (int32_t i = 0; i < Run.StackPointer; ++i) {
        const TStack& f = Run.Frames[static_cast<size_t>(i)];
        TraceAdd("--- Stack " + std::to_string(i));
        TraceAdd(std::string("StackType ->") + FrameTypeName(f.StackType));
        TraceAdd("ScriptFile->" + f.ScriptFile);
        TraceAdd("ScriptLine->" + f.ScriptLine);
        TraceAdd("LinePtr   ->" + std::to_string(f.LinePtr));
        TraceAdd("TextPtr   ->" + std::to_string(f.TextPtr));
        TraceAdd("RootPath  ->" + f.RootPath);
        TraceAdd("RefPath   ->" + f.RefPath);
    }
    TraceAdd("-----------------------------");
}

}  // namespace engine
