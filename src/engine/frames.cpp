// Context frames: push and pop, script files, Call, Func, Dispatch, For loops, blocks, and the plain
// control commands Stop, Exit, OK and Yes.
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/script_files.h"
#include "platform/paths.h"

namespace engine {

namespace {
constexpr int32_t kFrameLimit = 38;  // the push that makes the count 39 overflows
}

void TScriptEngine::SaveContext(TStack& f) const {
    f.StackType = StackType;
    if (f.PathsVersion != pathsVersion_) {
        f.ScriptFile = ScriptFile;
        f.ScriptNative = ScriptNative;
        f.RootPath = RootPath;
        f.RefPath = RefPath;
        f.PathsVersion = pathsVersion_;
    }
    // A slot that already holds this compiled line holds its text.
    if (line_ == nullptr || f.Compiled != line_) f.ScriptLine = ScriptLine;
    f.LinePtr = LinePtr;
    f.TextPtr = TextPtr;
    f.CondPos = CondPos;
    f.CondSense = CondSense;
    f.IfResult = IfResult;
    f.LoopEndLine = LoopEndLine;
    f.LoopEndColumn = LoopEndColumn;
    f.Compiled = line_;
}

void TScriptEngine::RestoreContext(const TStack& f) {
    StackType = f.StackType;
    if (f.PathsVersion != pathsVersion_) {
        ScriptFile = f.ScriptFile;
        ScriptNative = f.ScriptNative;
        RootPath = f.RootPath;
        RefPath = f.RefPath;
        pathsVersion_ = f.PathsVersion;
    }
    if (f.Compiled == nullptr || f.Compiled != line_) ScriptLine = f.ScriptLine;
    LinePtr = f.LinePtr;
    TextPtr = f.TextPtr;
    CondPos = f.CondPos;
    CondSense = f.CondSense;
    IfResult = f.IfResult;
    LoopEndLine = f.LoopEndLine;
    LoopEndColumn = f.LoopEndColumn;
    line_ = f.Compiled;
}

void TScriptEngine::PushFrame() {
    // The slot is written before the limit is tested; slots beyond the 39th are never touched.
    SaveContext(Frames[static_cast<size_t>(StackPointer)]);
    ++StackPointer;
    if (StackPointer > kFrameLimit) ErrorLineBare("Stack OverFlow Error >");
}

void TScriptEngine::PopFrame() {
    --StackPointer;
    if (StackPointer >= 0) {
        RestoreContext(Frames[static_cast<size_t>(StackPointer)]);
    } else {
        StackPointer = 0;
    }
}

void TScriptEngine::LoadScript(const std::string& native_path) {
    std::string bytes;
    std::string error;
    if (!ReadNativeFileBytes(native_path, bytes, error)) throw ScriptFileError{error};
    ScriptLines = SplitScriptLines(bytes);
    image_ = nullptr;
    if (CompileLines) {
        image_ = images_.Load(native_path, std::move(bytes), ScriptLines,
                              [this](const ScriptImage* image) { return ImageInUse(image); });
    }
}

bool TScriptEngine::ForLoopStops() const {
    return (CondSense == 1 && ResultFlag == 0) || (CondSense == 0 && ResultFlag == 1);
}

int TScriptEngine::CheckLoopEnd() {
    // A finished inner loop may be the whole body of an outer one-line loop ("For a Do For b Do
    // ..."), so the test repeats while a For frame is on top.
    while (StackPointer > 0 && Frames[static_cast<size_t>(StackPointer) - 1].StackType == kFrameFor) {
        PopFrame();
        const int32_t keep = TextPtr;
        TextPtr = CondPos;
        ExecuteCommand();
        TextPtr = keep;
        if (RunState > kReturned) return 2;
        if (!ForLoopStops()) {
            PushFrame();
            return RunState > kReturned ? 2 : 1;
        }
        LinePtr = LoopEndLine;
        TextPtr = LoopEndColumn;
    }
    return 0;
}

void TScriptEngine::AfterReturn() {
    switch (StackType) {
    case kFrameCall:
        LoadScript(ScriptNative);
        break;
    case kFrameFor:
        RunState = kAborted;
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
    CondSense = 1;
    if (ByteAt(ScriptLine, TextPtr) == '!') {
        ++TextPtr;
        CondSense = 0;
    }
    CondPos = TextPtr;
    ExecuteCommand();
    if (RunState >= kStopped) return;
    const bool stops = ForLoopStops();
    ++TextPtr;  // the blank before "Do", passed over unread
    TextPtr = SkipSpaces(ScriptLine, TextPtr);
    std::string word;
    ReadName(ScriptLine, TextPtr, word);
    if (word != "Do") {
        ErrorLineBare("For Sentence Error >");
        return;
    }
    TextPtr = SkipSpaces(ScriptLine, TextPtr);
    const size_t from = static_cast<size_t>(TextPtr) - 1;
    const size_t brace = from < ScriptLine.size() ? ScriptLine.find('{', from) : std::string::npos;
    if (brace == std::string::npos) {
        LoopEndLine = LinePtr;
    } else {
        int32_t col = 0;
        int32_t line = 0;
        if (!FindBlockEnd(LinePtr, static_cast<int32_t>(brace) + 1, col, line)) {
            ErrorAlone("Block \"}\" Error ");
            return;
        }
        LoopEndLine = line;
    }
    // The For line may be the rest of a caller's line after a return, whose file has since become
    // shorter: a line that no longer exists counts as empty.
    const bool exists = LoopEndLine >= 0 && static_cast<size_t>(LoopEndLine) < ScriptLines.size();
    LoopEndColumn = (exists ? static_cast<int32_t>(ScriptLines[static_cast<size_t>(LoopEndLine)].size()) : 0) + 1;
    if (stops) {
        LinePtr = LoopEndLine;
        TextPtr = LoopEndColumn;
        return;
    }
    StackType = kFrameFor;
    PushFrame();
    if (RunState >= kStopped) return;
    SetMoved();
}

// ---------------------------------------------------------------------------------------------
// Call, Func, Dispatch

void TScriptEngine::CmdCall() {
    std::string value;
    if (!ExpectOpen() || !ArgString(value) || !ExpectClose()) return;
    const std::string file = HasFolderPart(value) ? value : RootPath + RefPath + "\\" + value;
    if (!FileExists(file)) {
        ErrorLine("ScriptFile is missing Error >");
        return;
    }
    StackType = kFrameCall;
    PushFrame();
    if (RunState >= kStopped) return;
    // A path written in a script is code page 932 text; the file system's name is made from it once.
    ScriptNative = platform::ToNativePath(file);
    LoadScript(ScriptNative);
    ScriptFile = file;
    LinePtr = 0;
    TextPtr = 1;
    RootPath = FolderOf(file);
    RefPath.clear();
    PathsChanged();
    SetMoved();
}

int32_t TScriptEngine::FindFunction(std::string_view name) {
    const auto count = static_cast<int32_t>(ScriptLines.size());
    for (int32_t i = 0; i < count; ++i) {
        const std::string& line = ScriptLines[static_cast<size_t>(i)];
        const size_t at = line.find("Function");
        if (at == std::string::npos) continue;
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
    StackType = frame_type;
    PushFrame();
    if (RunState >= kStopped) return;
    const int32_t line = FindFunction(name);
    if (line < 0) {
        ErrorLine("Function is missing Error >");
        return;
    }
    LinePtr = line + 1;
    TextPtr = 1;
    SetMoved();
}

void TScriptEngine::CmdDispatch() {
    if (!ExpectOpen()) return;
    CondPos = TextPtr;
    DoDispatch();
}

void TScriptEngine::ParseDispatchArgs(bool& go, std::string& name) {
    go = true;
    name.clear();
    const int32_t n = NumEval.Evaluate(ScriptLine, TextPtr);
    if (NumEval.Error) {
        ErrorLine(kMsgDispatchNum);
        return;
    }
    if (ByteAt(ScriptLine, TextPtr) != ',') {
        ErrorLine("Dispatch \",\" Error >");
        return;
    }
    ++TextPtr;
    std::string value;
    StrEval.Evaluate(ScriptLine, TextPtr, value);
    if (StrEval.Error) {
        ErrorLine(kMsgDispatchStr);
        return;
    }
    if (ByteAt(ScriptLine, TextPtr) != ')') {
        ErrorLine("Dispatch \")\" Error >");
        return;
    }
    ++TextPtr;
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
    if (RunState >= kStopped || !go) return;
    if (name.empty()) {
        ErrorLine("Dispatch Name is Null Error >");
        return;
    }
    EnterFunction(kFrameDispatch, name);
}

// ---------------------------------------------------------------------------------------------
// Blocks and plain control

void TScriptEngine::CmdBlockBegin() {
    StackType = kFrameBlock;
    PushFrame();
    if (RunState >= kStopped) return;
    ++LinePtr;
    TextPtr = 1;
    SetMoved();
}

void TScriptEngine::CmdBlockEnd() {
    const int32_t keepLine = LinePtr;
    keptLine_ = ScriptLine;
    CompiledLine* const keepCompiled = line_;
    const int32_t keepPtr = TextPtr;
    if (StackPointer < 1) {
        ErrorLine("\"}\" Stack Error >");
        return;
    }
    PopFrame();
    if (StackType == kFrameBlock) {
        LinePtr = keepLine;
        ScriptLine.swap(keptLine_);
        line_ = keepCompiled;
        TextPtr = keepPtr;
    } else {
        ErrorLine("\"}\" Stack Error >");
    }
}

void TScriptEngine::CmdStop() { RunState = kStopped; }

void TScriptEngine::CmdExit() {
    while (StackPointer > 0) {
        const int32_t type = Frames[static_cast<size_t>(StackPointer) - 1].StackType;
        if (type != kFrameFor && type != kFrameBlock) break;
        PopFrame();
    }
    LinePtr = static_cast<int32_t>(ScriptLines.size());
    SetReturned();
}

void TScriptEngine::CmdOK() {
    if (ResultFlag == 0) return;
    if (StackPointer > 0 && Frames[static_cast<size_t>(StackPointer) - 1].StackType == kFrameFor) PopFrame();
    TextPtr = static_cast<int32_t>(ScriptLine.size()) + 1;
}

void TScriptEngine::CmdYes() {
    if (ResultFlag != 0) return;
    if (StackPointer > 0 && Frames[static_cast<size_t>(StackPointer) - 1].StackType == kFrameFor) PopFrame();
    TextPtr = static_cast<int32_t>(ScriptLine.size()) + 1;
}

}  // namespace engine
