// Context frames: push and pop, script files, Call, Func, Dispatch, For loops, blocks, and the plain
// control commands Stop, Exit, OK and Yes.
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/script_files.h"
#include "platform/paths.h"

namespace engine {

namespace {
// Moves the running script between lines, loops, blocks, functions and files by copying Ctx to and
// from the slots of Run.Frames. A command that enters something sets Ctx.StackType, calls
// PushFrame so that the slot carries that type and the present position, tests Run.RunState, and
// only then moves on. LinePtr counts lines from 0, while TextPtr counts bytes from 1. StackPointer
// is the number of live frames, so the top one is at StackPointer - 1.
constexpr int32_t kFrameLimit = 38;  // the push that makes the count 39 overflows
}

void TScriptEngine::SaveContext(TStack& f) const {
    f.StackType = Ctx.StackType;
    // Equal versions mean the slot already holds these four strings, so a loop that reuses its
    // slot copies none of them. Code that changes one of them has to call PathsChanged, as CmdCall
    // does, or both saving and restoring would skip the change.
    if (f.PathsVersion != pathsVersion_) {
        f.ScriptFile = Ctx.ScriptFile;
        f.ScriptNative = Ctx.ScriptNative;
        f.RootPath = Ctx.RootPath;
        f.RefPath = Ctx.RefPath;
        f.PathsVersion = pathsVersion_;
    }
    // The line is a view into text that LineOwner keeps alive, so the two must be saved and
    // restored together.
    f.ScriptLine = Ctx.ScriptLine;
    // (the owner changes only when another script has been loaded: a loop shares no count)
    if (f.LineOwner != Ctx.LineOwner) f.LineOwner = Ctx.LineOwner;
    f.LinePtr = Ctx.LinePtr;
    f.TextPtr = Ctx.TextPtr;
    f.CondPos = Ctx.CondPos;
    f.CondSense = Ctx.CondSense;
    f.IfResult = Ctx.IfResult;
    f.LoopEndLine = Ctx.LoopEndLine;
    f.LoopEndColumn = Ctx.LoopEndColumn;
    f.Compiled = line_;
}

void TScriptEngine::RestoreContext(const TStack& f, bool position) {
    Ctx.StackType = f.StackType;
    if (f.PathsVersion != pathsVersion_) {
        Ctx.ScriptFile = f.ScriptFile;
        Ctx.ScriptNative = f.ScriptNative;
        Ctx.RootPath = f.RootPath;
        Ctx.RefPath = f.RefPath;
        pathsVersion_ = f.PathsVersion;
    }
    if (position) {
        Ctx.ScriptLine = f.ScriptLine;
        if (Ctx.LineOwner != f.LineOwner) Ctx.LineOwner = f.LineOwner;
        Ctx.LinePtr = f.LinePtr;
        Ctx.TextPtr = f.TextPtr;
        line_ = f.Compiled;
    }
    Ctx.CondPos = f.CondPos;
    Ctx.CondSense = f.CondSense;
    Ctx.IfResult = f.IfResult;
    Ctx.LoopEndLine = f.LoopEndLine;
    Ctx.LoopEndColumn = f.LoopEndColumn;
}

void TScriptEngine::PushFrame() {
    // The slot is written before the limit is tested; slots beyond the 39th are never touched.
    SaveContext(Run.Frames[static_cast<size_t>(Run.StackPointer)]);
    ++Run.StackPointer;
    if (Run.StackPointer > kFrameLimit) ErrorLineBare("Stack OverFlow Error >");
}

void TScriptEngine::PopFrame() {
    --Run.StackPointer;
    if (Run.StackPointer >= 0) {
        RestoreContext(Run.Frames[static_cast<size_t>(Run.StackPointer)]);
    } else {
        Run.StackPointer = 0;
    }
}

void TScriptEngine::LoadScript(const std::string& native_path) {
    std::string bytes;
    std::string error;
    // Thrown before Run.Script changes, so a failed read leaves the old text in place. After a
    // successful one, saved frames still hold the former text through LineOwner.
    if (!ReadNativeFileBytes(native_path, bytes, error)) throw ScriptFileError{error};
    Run.Script = std::make_shared<const ScriptText>(SplitScriptLines(bytes));
    image_ = nullptr;
    if (Settings.CompileLines) {
        image_ = images_.Load(native_path, std::move(bytes), Run.Lines(),
                              [this](const ScriptImage* image) { return ImageInUse(image); });
    }
}

bool TScriptEngine::ForLoopStops() const {
    // A plain For goes on while its condition leaves ResultFlag nonzero; with "!" (CondSense 0) it
    // stops at 1. A flag of 0 thus ends the first kind and runs the body of the second.
    return (Ctx.CondSense == 1 && Run.ResultFlag == 0) || (Ctx.CondSense == 0 && Run.ResultFlag == 1);
}

// Returns 0 when no For frame is left on top, 1 when another pass of the body is set up, and 2
// when the run state has gone past kReturned.
int TScriptEngine::CheckLoopEnd() {
    // A finished inner loop may be the whole body of an outer one-line loop ("For a Do For b Do
    // ..."), so the test repeats while a For frame is on top.
    while (Run.StackPointer > 0 && Run.Frames[static_cast<size_t>(Run.StackPointer) - 1].StackType == kFrameFor) {
        PopFrame();
        AttachCompiledLine();
        // The pop has put the position at the start of the body. The condition is a command
        // executed again from CondPos, which moves TextPtr, so the body's column is kept aside and
        // put back before PushFrame saves it for the next pass.
        const int32_t keep = Ctx.TextPtr;
        Ctx.TextPtr = Ctx.CondPos;
        ExecuteCommand();
        Ctx.TextPtr = keep;
        if (Run.RunState > kReturned) return 2;
        if (!ForLoopStops()) {
            PushFrame();
            return Run.RunState > kReturned ? 2 : 1;
        }
        Ctx.LinePtr = Ctx.LoopEndLine;
        Ctx.TextPtr = Ctx.LoopEndColumn;
    }
    return 0;
}

void TScriptEngine::AfterReturn() {
    // StackType was restored by the pop and names the frame just left. A called script has
    // replaced Run.Script, so the caller's file must be read again; functions share the file and
    // need nothing.
    switch (Ctx.StackType) {
    case kFrameCall:
        LoadScript(Ctx.ScriptNative);
        break;
    case kFrameFor:
        Run.RunState = kAborted;
        break;
    case kFrameBlock:
        // The script ended inside a block whose "}" is missing.
        ErrorAlone("Block \"}\" Error ");
        break;
    default:
        break;
    }
}

void TScriptEngine::ForSentence() {
    Ctx.CondSense = 1;
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '!') {
        ++Ctx.TextPtr;
        Ctx.CondSense = 0;
    }
    // Taken after the "!", so CheckLoopEnd repeats the bare command and relies on CondSense for
    // the sense.
    Ctx.CondPos = Ctx.TextPtr;
    ExecuteCommand();
    if (Run.RunState >= kStopped) return;
    const bool stops = ForLoopStops();
    ++Ctx.TextPtr;  // the blank before "Do", passed over unread
    Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
    std::string word;
    ReadName(Ctx.ScriptLine, Ctx.TextPtr, word);
    if (word != "Do") {
        ErrorLineBare("For Sentence Error >");
        return;
    }
    Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
    const size_t from = static_cast<size_t>(Ctx.TextPtr) - 1;
    // A brace at or after the start of the body makes this a block loop that ends on the line of
    // its closing brace; otherwise the For line itself is the end. find counts from 0 and TextPtr
    // from 1, hence the shifts by one.
    const size_t brace = from < Ctx.ScriptLine.size() ? Ctx.ScriptLine.find('{', from) : std::string::npos;
    if (brace == std::string::npos) {
        Ctx.LoopEndLine = Ctx.LinePtr;
    } else {
        int32_t col = 0;
        int32_t line = 0;
        if (!FindBlockEnd(Ctx.LinePtr, static_cast<int32_t>(brace) + 1, col, line)) {
            ErrorAlone("Block \"}\" Error ");
            return;
        }
        Ctx.LoopEndLine = line;
    }
    // The For line may be the rest of a caller's line after a return, whose file has since become
    // shorter: a line that no longer exists counts as empty.
    const bool exists = Ctx.LoopEndLine >= 0 && static_cast<size_t>(Ctx.LoopEndLine) < Run.Lines().size();
    // One past the last byte: 13 for a line of 12 bytes, 1 for an empty or vanished line.
    Ctx.LoopEndColumn =
        (exists ? static_cast<int32_t>(Run.Lines()[static_cast<size_t>(Ctx.LoopEndLine)].size()) : 0) + 1;
    if (stops) {
        Ctx.LinePtr = Ctx.LoopEndLine;
        Ctx.TextPtr = Ctx.LoopEndColumn;
        return;
    }
    Ctx.StackType = kFrameFor;
    PushFrame();
    if (Run.RunState >= kStopped) return;
    SetMoved();
}

// ---------------------------------------------------------------------------------------------
// Call, Func, Dispatch

void TScriptEngine::CmdCall() {
    std::string value;
    if (!ExpectOpen() || !ArgString(value) || !ExpectClose()) return;
    const std::string file = HasFolderPart(value) ? value : Ctx.RootPath + Ctx.RefPath + "\\" + value;
    if (!FileExists(file)) {
        ErrorLine("ScriptFile is missing Error >");
        return;
    }
    // The arguments are read and the file found before the push, so the frame holds the position
    // after ")" and the paths of the caller, which the lines below replace.
    Ctx.StackType = kFrameCall;
    PushFrame();
    if (Run.RunState >= kStopped) return;
    // A path written in a script is code page 932 text; the file system's name is made from it once.
    Ctx.ScriptNative = platform::ToNativePath(file);
    LoadScript(Ctx.ScriptNative);
    Ctx.ScriptFile = file;
    Ctx.LinePtr = 0;
    Ctx.TextPtr = 1;
    Ctx.RootPath = FolderOf(file);
    Ctx.RefPath.clear();
    PathsChanged();
    SetMoved();
}

int32_t TScriptEngine::FindFunction(std::string_view name) {
    const auto count = static_cast<int32_t>(Run.Lines().size());
    for (int32_t i = 0; i < count; ++i) {
        const std::string& line = Run.Lines()[static_cast<size_t>(i)];
        const size_t at = line.find("Function");
        if (at == std::string::npos) continue;
        // find is 0-based, so 1 is added for the position and 8 for the word: in "Function Foo"
        // that is 9, SkipSpaces moves on to 10 and the name read is Foo. The first matching line
        // wins over later duplicates.
        int32_t pos = SkipSpaces(line, static_cast<int32_t>(at) + 1 + 8);
        std::string found;
        ReadName(line, pos, found);
        if (found == name) return i;
    }
    return -1;
}

void TScriptEngine::CmdFunc() {
    std::string name;
    if (!ExpectOpen() || !ArgString(name) || !ExpectClose()) return;
    if (name.empty()) {
        ErrorLine("Func Name is Null Error >");
        return;
    }
    EnterFunction(kFrameFunc, name);
}

void TScriptEngine::EnterFunction(int frame_type, std::string_view name) {
    Ctx.StackType = frame_type;
    PushFrame();
    if (Run.RunState >= kStopped) return;
    const int32_t line = FindFunction(name);
    if (line < 0) {
        ErrorLine("Function is missing Error >");
        return;
    }
    // The body starts below the declaration. If that was the last line, LinePtr equals the line
    // count, the same past-the-end value CmdExit sets.
    Ctx.LinePtr = line + 1;
    Ctx.TextPtr = 1;
    SetMoved();
}

void TScriptEngine::CmdDispatch() {
    if (!ExpectOpen()) return;
    Ctx.CondPos = Ctx.TextPtr;
    DoDispatch();
}

void TScriptEngine::ParseDispatchArgs(bool& go, std::string& name) {
    go = true;
    name.clear();
    const int32_t n = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
    if (Stores.NumEval.Error) {
        ErrorLine(kMsgDispatchNum);
        return;
    }
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != ',') {
        ErrorLine("Dispatch \",\" Error >");
        return;
    }
    ++Ctx.TextPtr;
    std::string value;
    // Evaluated even when n is 0, so that TextPtr still passes the whole argument list and a bad
    // name is reported.
    Stores.StrEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr, value);
    if (Stores.StrEval.Error) {
        ErrorLine(kMsgDispatchStr);
        return;
    }
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != ')') {
        ErrorLine("Dispatch \")\" Error >");
        return;
    }
    ++Ctx.TextPtr;
    if (n != 0) {
        name = std::move(value);
    } else {
        go = false;
    }
}

void TScriptEngine::DoDispatch() {
    bool go = true;
    std::string name;
    ParseDispatchArgs(go, name);
    // RunState comes first: a parse error leaves go true and name empty, which would otherwise
    // bring a second error for the empty name.
    if (Run.RunState >= kStopped || !go) return;
    if (name.empty()) {
        ErrorLine("Dispatch Name is Null Error >");
        return;
    }
    EnterFunction(kFrameDispatch, name);
}

// ---------------------------------------------------------------------------------------------
// Blocks and plain control

void TScriptEngine::CmdBlockBegin() {
    Ctx.StackType = kFrameBlock;
    PushFrame();
    if (Run.RunState >= kStopped) return;
    ++Ctx.LinePtr;
    Ctx.TextPtr = 1;
    SetMoved();
}

void TScriptEngine::CmdBlockEnd() {
    if (Run.StackPointer >= 1 && Run.Frames[static_cast<size_t>(Run.StackPointer) - 1].StackType == kFrameBlock) {
        // The usual case: the block's frame gives back everything but the position, which stays on
        // this line; so its line is never copied in only to be put back.
        --Run.StackPointer;
        RestoreContext(Run.Frames[static_cast<size_t>(Run.StackPointer)], false);
        return;
    }
    const int32_t keepLine = Ctx.LinePtr;
    const std::string_view keepText = Ctx.ScriptLine;
    std::shared_ptr<const ScriptText> keepOwner = Ctx.LineOwner;
    CompiledLine* const keepCompiled = line_;
    const int32_t keepPtr = Ctx.TextPtr;
    if (Run.StackPointer < 1) {
        ErrorLine("\"}\" Stack Error >");
        return;
    }
    PopFrame();
    if (Ctx.StackType == kFrameBlock) {
        Ctx.LinePtr = keepLine;
        Ctx.ScriptLine = keepText;
        Ctx.LineOwner = std::move(keepOwner);
        line_ = keepCompiled;
        Ctx.TextPtr = keepPtr;
    } else {
        ErrorLine("\"}\" Stack Error >");
    }
}

void TScriptEngine::CmdStop() { Run.RunState = kStopped; }

void TScriptEngine::CmdExit() {
    // Drops the loops and blocks of the current routine only: with Call, For, Block on the stack,
    // two pops leave Call for the return.
    while (Run.StackPointer > 0) {
        const int32_t type = Run.Frames[static_cast<size_t>(Run.StackPointer) - 1].StackType;
        if (type != kFrameFor && type != kFrameBlock) break;
        PopFrame();
    }
    // Set after the pops, since each of them restores an older LinePtr.
    Ctx.LinePtr = static_cast<int32_t>(Run.Lines().size());
    SetReturned();
}

// Skips the rest of the line when the flag is nonzero, and ends the loop too if its For frame is
// directly on top; inside a block the Block frame is on top and stays.
void TScriptEngine::CmdOK() {
    if (Run.ResultFlag == 0) return;
    if (Run.StackPointer > 0 && Run.Frames[static_cast<size_t>(Run.StackPointer) - 1].StackType == kFrameFor)
        PopFrame();
    Ctx.TextPtr = static_cast<int32_t>(Ctx.ScriptLine.size()) + 1;
}

// The mirror of CmdOK: a flag of 0 ends the line here, while a nonzero one lets it go on.
void TScriptEngine::CmdYes() {
    if (Run.ResultFlag != 0) return;
    if (Run.StackPointer > 0 && Run.Frames[static_cast<size_t>(Run.StackPointer) - 1].StackType == kFrameFor)
        PopFrame();
    Ctx.TextPtr = static_cast<int32_t>(Ctx.ScriptLine.size()) + 1;
}

}  // namespace engine
