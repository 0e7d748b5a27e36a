// The three value stacks (line positions, strings, numbers), their trace and the frame dump.
#include <string>

#include "engine/engine.h"
#include "platform/format.h"

namespace engine {

namespace {

// Each stack pointer counts its entries and is also the index of the next free slot. A push is
// therefore refused once the pointer is 100, and the highest slot ever written is 99. The stack
// arrays must hold at least this many entries.
constexpr int32_t kStackSize = 100;  // entries per value stack

// Frame type names of the dump, by StackType.
const char* FrameTypeName(int32_t type) {
    // The value comes straight from a frame, so an unlisted type still has to give printable text:
    // it shows as "nil".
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

// ---------------------------------------------------------------------------------------------
// The commands: arguments, the error path and the trace switches

void TScriptEngine::CmdPushLine() {
    // The arguments are read in full, closing parenthesis included, before the store is touched,
    // so a syntax error leaves the stack as it was. The store returns its error text, or null on
    // success, and the trace runs only after a successful push.
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    if (const char* error = Stores.PushLine(name, index)) return ErrorLine(error);
    if (Settings.ShowLineStack != 0) Stores.TraceLineStack(host_.Trace(), false);
}

// Tracing happens after the entry is gone, so the listing shows what remains on the stack, not the
// position just popped.
void TScriptEngine::CmdPopLine() {
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    if (const char* error = Stores.PopLine(name, index)) return ErrorLine(error);
    if (Settings.ShowLineStack != 0) Stores.TraceLineStack(host_.Trace(), true);
}

// Unlike PushLine, which takes a variable name, this accepts a whole string expression. Its value
// is moved into the store because nothing here needs it afterwards.
void TScriptEngine::CmdPushString() {
    std::string value;
    if (!ExpectOpen() || !ArgString(value) || !ExpectClose()) return;
    if (const char* error = Stores.PushString(std::move(value))) return ErrorLine(error);
    if (Settings.ShowStringStack != 0) Stores.TraceStringStack(host_.Trace(), false);
}

// The variable is parsed completely before PopString runs, so a malformed command does not cost
// the script an entry; PopNum differs in this.
void TScriptEngine::CmdPopString() {
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    if (const char* error = Stores.PopString(name, index)) return ErrorLine(error);
    if (Settings.ShowStringStack != 0) Stores.TraceStringStack(host_.Trace(), true);
}

void TScriptEngine::CmdPushNum() {
    int32_t value = 0;
    if (!ExpectOpen() || !ArgNum(value) || !ExpectClose()) return;
    if (const char* error = Stores.PushNum(value)) return ErrorLine(error);
    if (Settings.ShowNumStack != 0) Stores.TraceNumStack(host_.Trace(), false);
}

// PopNum takes the entry before it reads its variable, and stores it before it looks for the ")":
// scripts see the count lowered, and the variable written, even when the command then fails.
void TScriptEngine::CmdPopNum() {
    if (!ExpectOpen()) return;
    int32_t value = 0;
    // An empty stack is reported here, before the variable is even parsed, so that error wins over
    // a faulty variable name.
    if (const char* error = Stores.TakeNum(value)) return ErrorLine(error);
    std::string name;
    int32_t index = 0;
    if (!ArgVar(name, index)) return;
    Stores.NumEval.SetVariable(name, index, value);
    if (!ExpectClose()) return;
    if (Settings.ShowNumStack != 0) Stores.TraceNumStack(host_.Trace(), true);
}

// ---------------------------------------------------------------------------------------------
// The stacks, on the value stores alone

const char* TValueStores::PushLine(std::string_view name, int32_t index) {
    // Fullness is tested before the variable is looked up, so a full stack hides an undefined
    // variable. Both tests come before the pointer moves, which leaves the stack unchanged on
    // failure.
    if (LineStackPtr >= kStackSize) return "Stack Over Error >";
    TTextPos pos;
    if (!LineVars.GetValue(name, index, pos)) return "Line Variable Undef Error >";
    LineStack[static_cast<size_t>(LineStackPtr++)] = pos;
    return nullptr;
}

const char* TValueStores::PopLine(std::string_view name, int32_t index) {
    if (LineStackPtr == 0) return "Line Stack Error >";
    // The pointer is lowered first, as it stands one past the top: with 3 entries it becomes 2 and
    // slot 2 is read. Nothing here erases the slot; the next push overwrites it.
    LineVars.SetValue(name, index, LineStack[static_cast<size_t>(--LineStackPtr)]);
    return nullptr;
}

const char* TValueStores::PushString(std::string value) {
    // These functions return the message instead of reporting it, since they work on the stores
    // alone; the calling command passes it to ErrorLine.
    if (StringStackPtr >= kStackSize) return "Stack Over Error >";
    StringStack[static_cast<size_t>(StringStackPtr++)] = std::move(value);
    return nullptr;
}

const char* TValueStores::PopString(std::string_view name, int32_t index) {
    if (StringStackPtr == 0) return "String Stack Error >";
    // The emptiness test above is what keeps the lowered pointer from becoming -1 and then a huge
    // index in the cast to size_t.
    StrEval.SetValue(name, index, StringStack[static_cast<size_t>(--StringStackPtr)]);
    return nullptr;
}

const char* TValueStores::PushNum(int32_t value) {
    if (NumStackPtr >= kStackSize) return "Stack Over Error >";
    NumStack[static_cast<size_t>(NumStackPtr++)] = value;
    return nullptr;
}

// Hands the number back through `value` instead of storing it in a variable, because CmdPopNum
// takes the entry before it knows the variable's name. On an empty stack `value` is left
// untouched.
const char* TValueStores::TakeNum(int32_t& value) {
    if (NumStackPtr == 0) return "Numerical Stack Error >";
    value = NumStack[static_cast<size_t>(--NumStackPtr)];
    return nullptr;
}

// Lists the whole stack from the oldest entry to the newest, one trace line each. `pop` changes
// only the leading word, and an empty stack adds no lines.
void TValueStores::TraceLineStack(platform::TextModel& trace, bool pop) const {
    const char* format = pop ? "Pop Stk:%3d Line:%10d Pos:%10d" : "Push Stk:%3d Line:%10d Pos:%10d";
    for (int32_t i = 0; i < LineStackPtr; ++i) {
        const TTextPos& p = LineStack[static_cast<size_t>(i)];
        trace.Add(platform::Format(format, i, p.Line, p.Column));
    }
}

void TValueStores::TraceStringStack(platform::TextModel& trace, bool pop) const {
    const char* format = pop ? "Pop Stk:%3d String:%20s" : "Push Stk:%3d String:%20s";
    for (int32_t i = 0; i < StringStackPtr; ++i) {
        trace.Add(platform::Format(format, i, StringStack[static_cast<size_t>(i)]));
    }
}

void TValueStores::TraceNumStack(platform::TextModel& trace, bool pop) const {
    const char* format = pop ? "Pop Stk:%3d Num:%10d" : "Push Stk:%3d Num:%10d";
    // The bound is the pointer, not the array's size: slots from the pointer up may still hold
    // numbers that were popped earlier.
    for (int32_t i = 0; i < NumStackPtr; ++i) {
        trace.Add(platform::Format(format, i, NumStack[static_cast<size_t>(i)]));
    }
}

// ---------------------------------------------------------------------------------------------
// The frame dump, on the run alone

void TRun::DumpFrames(platform::TextModel& trace) const {
    trace.Add("-------- Stack Dump  --------");
    trace.Add("Stack Pointer : " + std::to_string(StackPointer));
    // Only frames below the pointer are live, so the dump stops there and runs from the outermost
    // to the newest. With a pointer of 0 just the heading, the pointer and the closing rule are
    // written.
    for (int32_t i = 0; i < StackPointer; ++i) {
        const TStack& f = Frames[static_cast<size_t>(i)];
        trace.Add("--- Stack " + std::to_string(i));
        trace.Add(std::string("StackType ->") + FrameTypeName(f.StackType));
        trace.Add("ScriptFile->" + f.ScriptFile);
        trace.Add(std::string("ScriptLine->").append(f.ScriptLine));
        trace.Add("LinePtr   ->" + std::to_string(f.LinePtr));
        trace.Add("TextPtr   ->" + std::to_string(f.TextPtr));
        trace.Add("RootPath  ->" + f.RootPath);
        trace.Add("RefPath   ->" + f.RefPath);
    }
    trace.Add("-----------------------------");
}

}  // namespace engine
