// One run: reset, the save-before-run question, loading the start script and the run loop with its
// step display; the key preview; the error path and the helpers that every handler shares.
#include "engine/engine.h"
#include "engine/messages.h"

#include <new>

#include "engine/script_files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace engine {

TScriptEngine::TScriptEngine(TEngineHost& host)
    : NumEval(*this), StrEval(*this), host_(host), clock_([this] { host_.ProcessMessages(); }) {}

// ---------------------------------------------------------------------------------------------
// Run

void TScriptEngine::Reset() {
    Running = 1;
    ProcessMessagesNow();
    host_.SetStatus("");
    StepMode = 0;
    RunState = kGoOn;
    LinePtr = 0;
    TextPtr = 1;
    StackPointer = 0;
    // No frame refers to a line of an earlier run's images any more.
    line_ = nullptr;
    image_ = nullptr;
    for (TStack& f : Frames) f.Compiled = nullptr;
    // The host may have set the paths since the last run.
    PathsChanged();
    images_.ForgetRetired();
    host_.Trace().Clear();
    LineVars.Clear();
    StrEval.Clear();
    NumEval.ClearVariables();
    LineStackPtr = 0;
    StringStackPtr = 0;
    NumStackPtr = 0;
    SentenceCount = 0;
    CommandCount = 0;
}

bool TScriptEngine::AskSaveBeforeRun(void* sender) {
    bool refused = false;
    for (int tab = 0; tab < host_.ScriptTabCount(); ++tab) {
        if (!host_.ScriptTabHasMemo(tab) || !host_.ScriptTabModified(tab)) continue;
        const int answer =
            host_.ShowExecSaveForm(host_.ScriptTabCaption(tab) + kMsgNotSaved, kMsgSaveAndRun);
        if (answer == 2) {
            refused = true;
        } else if (answer == 1) {
            host_.ActivateScriptTab(tab);
            host_.ScriptSaveClick(sender);
        } else {
            host_.ScriptAllSaveClick(sender);
        }
    }
    return !refused;
}

void TScriptEngine::RunCmdClick(void* sender) {
    if (Running) return;  // not re-entrant: a nested run would replace the state under the loop
    // Running returns to 0 on every way out, an exception included.
    struct RunningGuard {
        uint8_t& running;
        ~RunningGuard() { running = 0; }
    } guard{Running};
    Reset();
    if (!AskSaveBeforeRun(sender)) {
        host_.SetStatus(kMsgRunRefused);
        return;
    }
    try {
        ScriptNative = host_.ExecScript();
        ScriptFile = platform::DisplayPath(ScriptNative);
        PathsChanged();
        host_.SetStatus("Load : " + platform::ShownPath(ScriptNative));
        LoadScript(ScriptNative);
        if (ScriptLines.empty()) {
            host_.SetStatus(kMsgNoScript);
            return;
        }
        RunLoop();
    } catch (const ScriptFileError& e) {
        // The framework's error box; the run counts as ended.
        Running = 0;
        host_.ShowFileError(e.Message);
        return;
    } catch (const std::bad_alloc&) {
        // A script can ask for more memory than there is (a value that grows by itself in a loop):
        // the run ends with the framework's error box instead of taking the program down with it.
        Running = 0;
        host_.ShowFileError(kMsgOutOfMemory);
        return;
    }
    host_.SetStatus(RunState < kAborted ? kMsgComplete : kMsgAborted);
}

void TScriptEngine::RunLoop() {
    do {
        ProcessMessages();
        const auto count = static_cast<int32_t>(ScriptLines.size());
        if (LinePtr < count) {
            SetScriptLine(LinePtr);
            const int32_t first = SkipSpaces(ScriptLine, TextPtr);
            if (ScriptLine.empty() || first > static_cast<int32_t>(ScriptLine.size())) {
                ++LinePtr;
                TextPtr = 1;
                continue;
            }
            TextPtr = first;
        } else {
            // The end of the script text: return to the frame below, or end the run.
            if (StackPointer < 1) break;
            PopFrame();
            AfterReturn();
            if (RunState > kReturned) break;
            if (StackType == kFrameDispatch) {
                TextPtr = CondPos;
                DoDispatch();
                if (RunState > kReturned) break;
                if (RunState == kMoved) continue;
            }
            if (EndOfCommand()) {
                if (RunState > kReturned) break;
                const int r = CheckLoopEnd();
                if (r == 0) {
                    ++LinePtr;
                    TextPtr = 1;
                } else if (r == 2) {
                    break;
                }
                continue;
            }
            if (RunState > kReturned) break;
        }
        // A sentence at TextPtr.
        ProcessMessages();
        if (StepMode != 0) StepDisplayAndWait();
        if (RunState > kReturned) break;
        RunState = kGoOn;
        ExecuteSentence();
        if (RunState == kGoOn) {
            const int r = CheckLoopEnd();
            if (r == 0) {
                ++LinePtr;
                TextPtr = 1;
            } else if (r == 2) {
                break;
            }
        }
    } while (RunState < kStopped);
}

void TScriptEngine::StepDisplayAndWait() {
    // ExtractFileName, since a "\\" byte may be the second byte of a character of the name ("ソ")
    host_.SetStatus("Step," + platform::ExtractFileName(ScriptFile) + "-" + std::to_string(LinePtr) + ":" + ScriptLine);
    if (WatchOn != 0) {
        TStepView view;
        view.Position = ScriptLine;
        view.VName = WatchName + "[" + std::to_string(WatchIndex) + "]";
        view.StatusLabel = "Define";
        bool defined = true;
        switch (WatchKind) {
        case 0: {
            TTextPos p;
            defined = LineVars.GetValue(WatchName, WatchIndex, p);
            if (defined) view.VValue = "Line " + std::to_string(p.Line) + " Position " + std::to_string(p.Column);
            break;
        }
        case 1: {
            int32_t v = 0;
            defined = NumEval.GetVariable(WatchName, WatchIndex, v);
            if (defined) view.VValue = std::to_string(v);
            break;
        }
        case 2:
            defined = StrEval.GetValue(WatchName, WatchIndex, view.VValue);
            break;
        default:
            break;
        }
        if (!defined) {
            view.StatusLabel = "Undefine";
            view.VValue.clear();
        }
        WatchOn = host_.ShowStepForm(view) ? 1 : 0;
    }
    for (;;) {
        ProcessMessagesNow();
        if (RunState > kReturned) break;
        if (StepRequest != 0) {
            StepRequest = 0;
            break;
        }
        host_.WaitForEvent();
    }
    ProcessMessagesNow();
}

void TScriptEngine::FormKeyDown(int key) {
    switch (key) {
    case 27:
        RunState = kAborted;
        break;
    case 119:
        StepRequest = 1;
        break;
    case 114:
        if (!SearchText.empty() && SearchTarget != -1) host_.FindNext(SearchTarget, SearchText);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The error path

void TScriptEngine::TraceAdd(std::string_view line) { host_.Trace().Add(line); }

void TScriptEngine::ErrorLine(std::string_view message) {
    std::string line(message);
    line += platform::Format("%5d:", LinePtr);
    line += ScriptLine;
    TraceAdd(line);
    RunState = kAborted;
}

void TScriptEngine::ErrorLineBare(std::string_view message) {
    std::string line(message);
    line += ScriptLine;
    TraceAdd(line);
    RunState = kAborted;
}

void TScriptEngine::ErrorAlone(std::string_view message) {
    TraceAdd(message);
    RunState = kAborted;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

bool TScriptEngine::IsLineOver(int32_t line, int sel) {
    if (line < 0) return true;
    if (sel != 0 && sel != 1) return line != 0;
    const platform::TextModel& pane = Pane(sel);
    // The line count is the row count, or one less when the last row is empty: a line before the
    // last row is in range without looking at the last row, which is the costly part.
    if (line < pane.RowCount() - 1) return false;
    return line >= pane.Count() && line != 0;
}

int32_t TScriptEngine::TextOffset(int32_t line, int32_t column, int sel) {
    int64_t offset = 0;
    if (sel == 0 || sel == 1) {
        platform::TextModel& pane = Pane(sel);
        const int32_t count = pane.Count();
        if (line > 0) {
            // Whole rows before the line: the row offset when the line exists, else the sum of
            // the rows that do exist (lines beyond the count add nothing but their break).
            const int32_t existing = std::min(line, count);
            offset = existing > 0 ? pane.RowOffset(existing - 1) + static_cast<int64_t>(pane.Line(existing - 1).size()) + 2
                                  : 0;
            offset += 2LL * (line - existing);
        }
    } else if (line > 0) {
        offset = 2LL * line;
    }
    offset += static_cast<int64_t>(column) - 1;
    return static_cast<int32_t>(offset);
}

bool TScriptEngine::ParseVarRef(std::string_view text, int32_t& pos, int32_t& index, std::string& name) {
    std::string_view view;
    const bool ok = ParseVarRef(text, pos, index, view);
    if (!view.empty()) name.assign(view);  // a reference without a name leaves it as it was
    return ok;
}

bool TScriptEngine::ParseVarRef(std::string_view text, int32_t& pos, int32_t& index, std::string_view& name) {
    if (CompiledVar(text, pos, index, name)) return true;
    name = {};
    if (!IsNameStart(text, pos)) {
        ErrorLine("Val Name Error >");
        return false;
    }
    name = ReadName(text, pos);
    index = 0;
    if (ByteAt(text, pos) != '[') return true;
    ++pos;
    const int32_t v = NumEval.Evaluate(text, pos);
    if (NumEval.Error) {
        ErrorLine(NumEval.ErrorMessage + " >");
        return false;
    }
    index = Abs32(v);
    if (ByteAt(text, pos) != ']') {
        ErrorLine("Array \"]\" Error >");
        return false;
    }
    ++pos;
    return true;
}

bool TScriptEngine::ExpectFailed(std::string_view message) {
    ErrorLine(message);
    return false;
}

bool TScriptEngine::ArgOutputPosition(TTextPos& at) {
    std::string_view name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return false;
    if (!LineVars.GetValue(name, index, at)) {
        ErrorLine("Line Variable Undef Error >");
        return false;
    }
    if (IsLineOver(at.Line, 1)) {
        ErrorLine("Line Over Error >");
        return false;
    }
    return true;
}


bool TScriptEngine::ArgString(std::string& value) {
    if (CompiledStr(ScriptLine, TextPtr, value)) {
        // What Evaluate leaves after a success.
        StrEval.Error = false;
        StrEval.ErrorMessage.clear();
        return RunState < kStopped;
    }
    StrEval.Evaluate(ScriptLine, TextPtr, value);
    if (StrEval.Error) {
        ErrorLine(StrEval.ErrorMessage + ">");
        return false;
    }
    return RunState < kStopped;
}

bool TScriptEngine::ArgNum(int32_t& value) {
    if (CompiledNum(ScriptLine, TextPtr, value)) {
        NumEval.Error = false;
        NumEval.ErrorMessage.clear();
        return RunState < kStopped;
    }
    value = NumEval.Evaluate(ScriptLine, TextPtr);
    if (NumEval.Error) {
        ErrorLine(NumEval.ErrorMessage + " >");
        return false;
    }
    return RunState < kStopped;
}

bool TScriptEngine::ArgVar(std::string& name, int32_t& index) {
    return ParseVarRef(ScriptLine, TextPtr, index, name);
}

bool TScriptEngine::ArgVar(std::string_view& name, int32_t& index) {
    return ParseVarRef(ScriptLine, TextPtr, index, name);
}

}  // namespace engine
