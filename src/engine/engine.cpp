// One run: reset, the save-before-run question, loading the start script and the run loop with its
// step display; the key preview; the error path and the helpers that every handler shares.
#include "engine/engine.h"
#include "engine/messages.h"

#include <new>

#include "engine/script_files.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace engine {

// Carries a script from the run command to its final status. RunCmdClick resets the state, settles
// unsaved tabs, loads the start script and hands over to RunLoop, which executes sentences until
// RunState reaches kStopped or the text ends with no frame left. RunState is the shared signal:
// the error functions and the Escape key set it to kAborted, and the loop and the argument readers
// test it. Keys arrive while messages are pumped. The argument readers try the compiled form of
// the line first and interpret its text when that fails.
TScriptEngine::TScriptEngine(TEngineHost& host)
    : Panes(host), Stores(*this), host_(host), clock_([this] { host_.ProcessMessages(); }) {}

// ---------------------------------------------------------------------------------------------
// Run

void TScriptEngine::Reset() {
    // Set before the first pump, so a run command arriving during it is turned away by
    // RunCmdClick.
    Run.Running = 1;
    ProcessMessagesNow();
    host_.SetStatus("");
    Settings.StepMode = 0;
    // Comes after the pump, so a RunState written by a key during it does not end the new run.
    Run.RunState = kGoOn;
    Ctx.LinePtr = 0;
    Ctx.TextPtr = 1;
    Run.StackPointer = 0;
    // No frame refers to a line of an earlier run's images any more.
    line_ = nullptr;
    image_ = nullptr;
    for (TStack& f : Run.Frames) f.Compiled = nullptr;
    // The host may have set the paths since the last run.
    PathsChanged();
    images_.ForgetRetired();
    host_.Trace().Clear();
    Stores.LineVars.Clear();
    Stores.StrEval.Clear();
    Stores.NumEval.ClearVariables();
    // Resetting the counts is enough to empty the three stacks; their old entries stay in the
    // arrays until overwritten.
    Stores.LineStackPtr = 0;
    Stores.StringStackPtr = 0;
    Stores.NumStackPtr = 0;
    Run.SentenceCount = 0;
    Run.CommandCount = 0;
}

bool TScriptEngine::AskSaveBeforeRun(void* sender) {
    bool refused = false;
    for (int tab = 0; tab < host_.ScriptTabCount(); ++tab) {
        if (!host_.ScriptTabHasMemo(tab) || !host_.ScriptTabModified(tab)) continue;
        const int answer =
            host_.ShowExecSaveForm(host_.ScriptTabCaption(tab) + kMsgNotSaved, kMsgSaveAndRun);
        if (answer == 2) {
            // One refusal cancels the run, but the remaining modified tabs are still asked about.
            refused = true;
        } else if (answer == 1) {
            // The tab is brought to the front first, because ScriptSaveClick is not told which tab
            // is meant.
            host_.ActivateScriptTab(tab);
            host_.ScriptSaveClick(sender);
        } else {
            // The modified state is read anew for each tab, so tabs that no longer report a change
            // after this raise no further question.
            host_.ScriptAllSaveClick(sender);
        }
    }
    return !refused;
}

void TScriptEngine::RunCmdClick(void* sender) {
    if (Run.Running) return;  // not re-entrant: a nested run would replace the state under the loop
    // Running returns to 0 on every way out, an exception included.
    struct RunningGuard {
        uint8_t& running;
        ~RunningGuard() { running = 0; }
    } guard{Run.Running};
    Reset();
    if (!AskSaveBeforeRun(sender)) {
        host_.SetStatus(kMsgRunRefused);
        return;
    }
    try {
        Ctx.ScriptNative = host_.ExecScript();
        Ctx.ScriptFile = platform::DisplayPath(Ctx.ScriptNative);
        // ScriptFile has just changed, so the paths need a new version number; a frame that holds
        // the current number copies no paths.
        PathsChanged();
        host_.SetStatus("Load : " + platform::ShownPath(Ctx.ScriptNative));
        LoadScript(Ctx.ScriptNative);
        if (Run.Lines().empty()) {
            host_.SetStatus(kMsgNoScript);
            return;
        }
        RunLoop();
    } catch (const ScriptFileError& e) {
        // The framework's error box; the run counts as ended.
        Run.Running = 0;
        host_.ShowFileError(e.Message);
        return;
    } catch (const std::bad_alloc&) {
        // A script can ask for more memory than there is (a value that grows by itself in a loop):
        // the run ends with the framework's error box instead of taking the program down with it.
        Run.Running = 0;
        host_.ShowFileError(kMsgOutOfMemory);
        return;
    }
    // A stop (3) counts as complete and only kAborted (4) as aborted. The early returns above keep
    // the status they set.
    host_.SetStatus(Run.RunState < kAborted ? kMsgComplete : kMsgAborted);
}

void TScriptEngine::RunLoop() {
    do {
        ProcessMessages();
        // Read again at every pass, since a call or a return can put another script's lines in
        // place.
        const auto count = static_cast<int32_t>(Run.Lines().size());
        if (Ctx.LinePtr < count) {
            SetScriptLine(Ctx.LinePtr);
            const int32_t first = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
            // Positions are 1-based: in a line of 5 bytes, first = 6 means that only blanks were
            // left.
            if (Ctx.ScriptLine.empty() || first > static_cast<int32_t>(Ctx.ScriptLine.size())) {
                ++Ctx.LinePtr;
                Ctx.TextPtr = 1;
                // In a do-while loop this goes to the closing condition, so an abort is noticed
                // even in a long stretch of blank lines.
                continue;
            }
            Ctx.TextPtr = first;
        } else {
            // The end of the script text: return to the frame below, or end the run.
            if (Run.StackPointer < 1) break;
            PopFrame();
            AfterReturn();
            if (Run.RunState > kReturned) break;
            if (Ctx.StackType == kFrameDispatch) {
                // A dispatch frame does not go on behind the call: the parser returns to the
                // frame's CondPos and DoDispatch runs again from there.
                Ctx.TextPtr = Ctx.CondPos;
                DoDispatch();
                if (Run.RunState > kReturned) break;
                if (Run.RunState == kMoved) continue;
            }
            // When the command list has not ended, control falls through and the rest of the line
            // runs as a sentence in this same pass.
            if (EndOfCommand()) {
                if (Run.RunState > kReturned) break;
                // 0 means no loop took over, so the next line follows; 2 leaves the run loop; any
                // other result keeps the position as CheckLoopEnd left it.
                const int r = CheckLoopEnd();
                if (r == 0) {
                    ++Ctx.LinePtr;
                    Ctx.TextPtr = 1;
                } else if (r == 2) {
                    break;
                }
                continue;
            }
            if (Run.RunState > kReturned) break;
        }
        // A sentence at TextPtr.
        ProcessMessages();
        if (Settings.StepMode != 0) StepDisplayAndWait();
        // Must stand before the reset to kGoOn, which would wipe out an Escape pressed during the
        // pump or the step wait.
        if (Run.RunState > kReturned) break;
        // Clears kMoved or kReturned from the sentence before, so the test after ExecuteSentence
        // sees only what this one did. If it moved the position, the line must not be advanced as
        // well.
        Run.RunState = kGoOn;
        ExecuteSentence();
        if (Run.RunState == kGoOn) {
            const int r = CheckLoopEnd();
            if (r == 0) {
                ++Ctx.LinePtr;
                Ctx.TextPtr = 1;
            } else if (r == 2) {
                break;
            }
        }
    } while (Run.RunState < kStopped);
}

TStepView WatchView(const TRunSettings& settings, const TValueStores& stores, std::string_view position) {
    TStepView view;
    view.Position = position;
    // WatchName "n" with WatchIndex 3 shows as "n[3]".
    view.VName = settings.WatchName + "[" + std::to_string(settings.WatchIndex) + "]";
    view.StatusLabel = "Define";
    // Stays true for an unknown WatchKind, which therefore shows "Define" with an empty value.
    bool defined = true;
    switch (settings.WatchKind) {
    case 0: {
        TTextPos p;
        defined = stores.LineVars.GetValue(settings.WatchName, settings.WatchIndex, p);
        if (defined) view.VValue = "Line " + std::to_string(p.Line) + " Position " + std::to_string(p.Column);
        break;
    }
    case 1: {
        int32_t v = 0;
        defined = stores.NumEval.GetVariable(settings.WatchName, settings.WatchIndex, v);
        if (defined) view.VValue = std::to_string(v);
        break;
    }
    case 2:
        defined = stores.StrEval.GetValue(settings.WatchName, settings.WatchIndex, view.VValue);
        break;
    default:
        break;
    }
    if (!defined) {
        view.StatusLabel = "Undefine";
        view.VValue.clear();
    }
    return view;
}

void TScriptEngine::StepDisplayAndWait() {
    // ExtractFileName, since a "\\" byte may be the second byte of a character of the name ("ソ")
    host_.SetStatus("Step," + platform::ExtractFileName(Ctx.ScriptFile) + "-" + std::to_string(Ctx.LinePtr) + ":" +
                    std::string(Ctx.ScriptLine));
    if (Settings.WatchOn != 0) {
        // The answer becomes the new setting: once the window returns false, later steps no longer
        // show it.
        Settings.WatchOn = host_.ShowStepForm(WatchView(Settings, Stores, Ctx.ScriptLine)) ? 1 : 0;
    }
    for (;;) {
        // Pumps directly, since the clocked form may skip a turn and the wait depends on keys
        // being delivered.
        ProcessMessagesNow();
        if (Run.RunState > kReturned) break;
        if (Run.StepRequest != 0) {
            // Used up here, so one key press releases one sentence.
            Run.StepRequest = 0;
            break;
        }
        host_.WaitForEvent();
    }
    ProcessMessagesNow();
}

void TScriptEngine::FormKeyDown(int key) {
    switch (key) {
    case 27:
        Run.RunState = kAborted;
        break;
    case 119:
        Run.StepRequest = 1;
        break;
    case 114:
        // Needs both a search text and a pane; a SearchTarget of -1 means none.
        if (!Panes.SearchText.empty() && Panes.SearchTarget != -1) host_.FindNext(Panes.SearchTarget, Panes.SearchText);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The error path

void TScriptEngine::TraceAdd(std::string_view line) { host_.Trace().Add(line); }

// With LinePtr 12 and the line "Num(1", the message "Val Name Error >" is traced as "Val Name
// Error >   12:Num(1". The number is the 0-based LinePtr, padded to five places.
void TScriptEngine::ErrorLine(std::string_view message) {
    std::string line(message);
    line += platform::Format("%5d:", Ctx.LinePtr);
    line += Ctx.ScriptLine;
    TraceAdd(line);
    Run.RunState = kAborted;
}

void TScriptEngine::ErrorLineBare(std::string_view message) {
    std::string line(message);
    line += Ctx.ScriptLine;
    TraceAdd(line);
    Run.RunState = kAborted;
}

void TScriptEngine::ErrorAlone(std::string_view message) {
    TraceAdd(message);
    Run.RunState = kAborted;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers

bool TScriptEngine::ParseVarRef(std::string_view text, int32_t& pos, int32_t& index, std::string& name) {
    // The name can be set even when the result is false: "a[1" without its bracket still assigns
    // "a".
    std::string_view view;
    const bool ok = ParseVarRef(text, pos, index, view);
    if (!view.empty()) name.assign(view);  // a reference without a name leaves it as it was
    return ok;
}

// Reads name[index] and leaves pos behind it. For "a[x]" at position 1 with x = -3, the name is
// "a", the index 3 and pos 5. A failed compiled attempt changes nothing, so the text is parsed
// from the same pos.
bool TScriptEngine::ParseVarRef(std::string_view text, int32_t& pos, int32_t& index, std::string_view& name) {
    if (CompiledVar(text, pos, index, name)) return true;
    name = {};
    if (!IsNameStart(text, pos)) {
        ErrorLine("Val Name Error >");
        return false;
    }
    name = ReadName(text, pos);
    index = 0;
    // Without a bracket the index stays 0, so "a" and "a[0]" name the same element.
    if (ByteAt(text, pos) != '[') return true;
    ++pos;
    const int32_t v = Stores.NumEval.Evaluate(text, pos);
    // Evaluate reports failure through Error, not through its result, so this is tested before v
    // is used.
    if (Stores.NumEval.Error) {
        ErrorLine(Stores.NumEval.ErrorMessage + " >");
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
    // The chain stops at the first reader that fails, so just one error line is written.
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return false;
    if (!Stores.LineVars.GetValue(name, index, at)) {
        ErrorLine("Line Variable Undef Error >");
        return false;
    }
    // Selector 1 is the Output pane. A defined variable can still hold a line outside its present
    // text.
    if (Panes.IsLineOver(at.Line, 1)) {
        ErrorLine("Line Over Error >");
        return false;
    }
    return true;
}


bool TScriptEngine::ArgString(std::string& value) {
    if (CompiledStr(Ctx.ScriptLine, Ctx.TextPtr, value)) {
        // What Evaluate leaves after a success.
        Stores.StrEval.Error = false;
        Stores.StrEval.ErrorMessage.clear();
        // Even with a value read, a run that has been stopped gives false, so the handler returns
        // without acting and no error line is added.
        return Run.RunState < kStopped;
    }
    Stores.StrEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr, value);
    if (Stores.StrEval.Error) {
        // Ends in ">" without the blank that the numeric messages get in front of it.
        ErrorLine(Stores.StrEval.ErrorMessage + ">");
        return false;
    }
    return Run.RunState < kStopped;
}

bool TScriptEngine::ArgNum(int32_t& value) {
    if (CompiledNum(Ctx.ScriptLine, Ctx.TextPtr, value)) {
        Stores.NumEval.Error = false;
        Stores.NumEval.ErrorMessage.clear();
        return Run.RunState < kStopped;
    }
    // Unlike the compiled attempt, this overwrites value even when the evaluation fails, so
    // callers must go by the result.
    value = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
    if (Stores.NumEval.Error) {
        ErrorLine(Stores.NumEval.ErrorMessage + " >");
        return false;
    }
    return Run.RunState < kStopped;
}

// Gives the name as a copy, which outlives a change of ScriptLine; the view form does not.
bool TScriptEngine::ArgVar(std::string& name, int32_t& index) {
    return ParseVarRef(Ctx.ScriptLine, Ctx.TextPtr, index, name);
}

bool TScriptEngine::ArgVar(std::string_view& name, int32_t& index) {
    return ParseVarRef(Ctx.ScriptLine, Ctx.TextPtr, index, name);
}

}  // namespace engine
