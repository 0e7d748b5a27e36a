// The script interpreter of Quendrix, free of any toolkit.
//
// TScriptEngine runs a script over the panes that its host lends it. The workbench window implements
// TEngineHost with its real panes and dialogs; HeadlessHost (headless_host.h) implements it for tests
// and tools. The interpreter state is held in five parts, so what a piece of code reaches shows in
// what it names:
//   Ctx       (TRunContext)   the current context: script, line, parser position, condition, loop
//                             and folders; exactly what a frame saves and restores
//   Run       (TRun)          the run state, the script's lines, the frame stack and ResultFlag
//   Panes     (TPanes)        the Source and Output panes, their cursors and the search over them
//   Stores    (TValueStores)  the value stacks, the line variables and both evaluators
//   Settings  (TRunSettings)  what the workbench sets and a run reads: step mode, watch, stack
//                             traces, compiled lines
//
// How a command handler is written
// --------------------------------
// * The dispatcher (ExecuteCommand) calls the handler with TextPtr on the byte just after the
//   keyword; no blank has been skipped. The handler parses its own arguments from Ctx.ScriptLine
//   at Ctx.TextPtr, in order, each exactly where the previous one ended:
//     if (!ExpectOpen()) return;           // "(" or the error line "\"(\" Error >"
//     std::string s; if (!ArgString(s)) return;     // string expression
//     if (!ExpectComma()) return;          // ","
//     int32_t n;     if (!ArgNum(n)) return;        // numeric expression (message + " >")
//     std::string name; int32_t index; if (!ArgVar(name, index)) return;  // name[index]
//     if (!ExpectClose()) return;          // ")"
//   A command with optional arguments tests ByteAt(ScriptLine, TextPtr) == '(' first. Nothing skips
//   blanks. On success TextPtr is left just past the ")" (EndOfCommand takes over from there).
// * Errors: write exactly one line with ErrorLine(msg) (message + "%5d:" line number + script line)
//   or ErrorLineBare(msg) (message + script line) or ErrorAlone(msg), all of which set Run.RunState to 4,
//   then return at once. Nothing is rolled back. The Arg* and Expect* helpers already do this and
//   return false; just return when they fail.
// * Never lower RunState once it is 3 or 4: a handler that moves the position uses SetMoved() (1)
//   and SetReturned() (2), which keep an abort or a stop in place.
// * Condition-type commands set Run.ResultFlag to 0 or 1; every other command leaves it alone.
// * Text selector `sel`: 0 is the Source pane and SourceCursor ("_" form), 1 the Output pane and
//   OutputCursor. Panes.Pane(sel) and Panes.Cursor(sel) give them. Pane lines: Pane(sel).Line(i) is
//   empty for a line out of range; Panes.IsLineOver(line, sel) is the script language's range test.
// * Reading the script line: ByteAt(ScriptLine, p) and MatchAt(ScriptLine, p, "word") (scan.h) are
//   bounds-safe and give -1 / false past the end; never index ScriptLine directly.
// * Reading arguments and writing error lines reach the context, the run and the evaluators, so
//   the handlers are the engine's. What a command does once its arguments are read and checked
//   belongs to the part it works on when it touches no other: the cursor moves and the searches
//   across lines are the panes' (TPanes::Skip, TPanes::LineHolding), the value stacks the value
//   stores' (TValueStores::PushLine), the frame dump the run's. Such a function tells a failure by
//   its result and the handler writes the error line; a command without arguments that touches one
//   part is that part's function, called so by the dispatcher (TPanes::PosBegin).
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/compiled_line.h"
#include "engine/expression.h"
#include "engine/scan.h"
#include "engine/string_expression.h"
#include "engine/var_stores.h"
#include "platform/clipboard.h"
#include "platform/message_clock.h"
#include "platform/text_model.h"
#include "platform/text_selection.h"

namespace engine {

// What the step window shows (all code page 932 bytes).
struct TStepView {
    std::string Position;     // the script line
    std::string VName;        // name[index]
    std::string VValue;       // the watched value, empty when undefined
    std::string StatusLabel;  // "Define" or "Undefine"
};

// The window around the engine. Texts are code page 932 bytes.
class TEngineHost {
public:
    virtual ~TEngineHost() = default;

    // The panes and the hidden scratch memo `work`. Each gives the same model for the host's
    // lifetime: the engine binds Source and Output once, when it is made (after its host).
    virtual platform::TextModel& Source() = 0;
    virtual platform::TextModel& Output() = 0;
    virtual platform::TextModel& Trace() = 0;
    virtual platform::TextModel& Work() = 0;
    // The selections of Source, Output and `work`, as their views keep them (the clipboard commands
    // select and paste through them).
    virtual platform::TextSelection& SourceSelection() = 0;
    virtual platform::TextSelection& OutputSelection() = 0;
    virtual platform::TextSelection& WorkSelection() = 0;
    virtual platform::Clipboard& Clipboard() = 0;
    // The status bar's one text.
    virtual void SetStatus(std::string_view text) = 0;
    // Processes pending window messages (keys may write RunState, StepMode, StepRequest, ...).
    virtual void ProcessMessages() = 0;
    // Blocks until an event may have arrived (or a short time has passed) without burning a core;
    // the step wait calls it between its tests of RunState and StepRequest. A Qt host can use
    // ProcessMessagesQt and WaitForEventQt of engine/qt/engine_events.h for these two.
    virtual void WaitForEvent() = 0;

    // Settings, read only: the start script, the Load dialog's initial folder and filter index, the
    // Save dialog's initial folder. The start script is the file system's own name (it came from a
    // file dialog or the settings), so a script named with characters code page 932 lacks still runs.
    virtual std::string ExecScript() { return {}; }
    virtual std::string SourceFolder() { return {}; }
    virtual int SourceType() { return 1; }
    virtual std::string OutputFolder() { return {}; }

    // Script tabs, in tab order, for the save-before-run question.
    virtual int ScriptTabCount() { return 0; }
    virtual bool ScriptTabHasMemo(int /*tab*/) { return false; }
    virtual bool ScriptTabModified(int /*tab*/) { return false; }
    virtual std::string ScriptTabCaption(int /*tab*/) { return {}; }
    virtual void ActivateScriptTab(int /*tab*/) {}
    virtual void ScriptSaveClick(void* /*sender*/) {}
    virtual void ScriptAllSaveClick(void* /*sender*/) {}

    // Dialogs. The save-before-run question returns 1 "保存", 2 "いいえ" (also when closed) or
    // 8 "全て保存". The step window returns the state of its "再表示" box.
    virtual int ShowExecSaveForm(std::string_view /*tabLabel*/, std::string_view /*messLabel*/) { return 2; }
    virtual bool ShowStepForm(const TStepView& /*view*/) { return true; }
    // The input prompt: true and the edit box's text unless cancelled. The box keeps its text
    // from one showing to the next.
    virtual bool ShowInput(std::string_view /*prompt*/, std::string& /*text*/) { return false; }
    // The Load and Save commands' file dialogs: true and the chosen file's path unless cancelled. The
    // path is the file system's own name (it came from the system, not from a script's text), so a
    // name with characters that code page 932 lacks still reaches the right file.
    virtual bool ShowLoadDialog(std::string_view /*initialDir*/, int /*filterIndex*/, std::string& /*path*/) {
        return false;
    }
    virtual bool ShowSaveDialog(std::string_view /*initialDir*/, std::string& /*path*/) { return false; }
    // F3: find-next in the given pane.
    virtual void FindNext(int /*target*/, std::string_view /*text*/) {}
    // The framework's standard error box (a script file that cannot be read).
    virtual void ShowFileError(std::string_view /*message*/) {}
};

// The lines of a script file.
using ScriptText = std::vector<std::string>;

// The current context: the position in the script, the open condition and loop, and the script's
// file and folders. A frame saves and restores exactly these. ScriptFile, RootPath and RefPath may
// be set between runs; during a run only the engine writes them.
struct TRunContext {
    int32_t StackType = 0;     // type of the frame most recently pushed or popped
    std::string ScriptFile;    // code page 932, as statuses, the trace and Call paths write it
    std::string ScriptNative;  // the file system's name of ScriptFile, which a return reads again
    int32_t LinePtr = 0;       // 0-based line of the script's lines
    // The text of that line, read in place: it lies in the lines of a loaded script, which LineOwner
    // keeps alive while this context or a frame of it still reads it.
    std::string_view ScriptLine;
    std::shared_ptr<const ScriptText> LineOwner;
    int32_t TextPtr = 1;       // 1-based byte position of the parser in ScriptLine
    uint8_t IfResult = 0;
    int32_t CondPos = 0;
    uint8_t CondSense = 1;
    int32_t LoopEndLine = 0;
    int32_t LoopEndColumn = 0;
    std::string RootPath;
    std::string RefPath;
};

// One saved context (a frame).
struct TStack : TRunContext {
    CompiledLine* Compiled = nullptr;  // the compiled form of ScriptLine, or nullptr
    uint64_t PathsVersion = 0;         // which ScriptFile, RootPath and RefPath these are (0: unknown)
};

// The run: its state, the lines of the script being executed, the frame stack and the outcome of
// the last condition. The workbench writes RunState (a stop) and StepRequest (F8) during a run.
struct TRun {
    int32_t RunState = 0;  // kGoOn ... kAborted
    std::array<TStack, 41> Frames;
    int32_t StackPointer = 0;  // frames stored in Frames
    uint8_t ResultFlag = 0;    // outcome of the last condition-type command, 0 or 1
    uint8_t StepRequest = 0;   // one step has been released
    uint8_t Running = 0;       // a run is in progress
    // The lines of the script being executed; never null. A context or frame whose line lies in them
    // shares them, so loading another script leaves that line readable.
    std::shared_ptr<const ScriptText> Script = std::make_shared<const ScriptText>();
    const ScriptText& Lines() const { return *Script; }
    // Statistics of the last run (for benchmarks): sentences and commands executed.
    uint64_t SentenceCount = 0;
    uint64_t CommandCount = 0;

    // Lists the stored frames in the trace (the StackDump command, cmd_stack.cpp).
    void DumpFrames(platform::TextModel& trace) const;
};

// The panes the commands work on, their cursors and the search over them. Pane(sel) and Cursor(sel)
// give the text and cursor of a text selector: 0 the Source pane and SourceCursor, 1 the Output
// pane and OutputCursor.
struct TPanes {
    // The two models are bound here, as the host keeps them for its lifetime: the field and cursor
    // commands reach a pane several times a source line, and a virtual call each time showed.
    explicit TPanes(TEngineHost& host) : host_(host), source_(host.Source()), output_(host.Output()) {}
    platform::TextModel& Pane(int sel) { return sel == 0 ? source_ : output_; }
    platform::TextSelection& Selection(int sel) {
        return sel == 0 ? host_.SourceSelection() : host_.OutputSelection();
    }
    TTextPos& Cursor(int sel) { return sel == 0 ? SourceCursor : OutputCursor; }
    // The script language's range test of a line of a pane (panes.cpp).
    bool IsLineOver(int32_t line, int sel);
    // The range test and the line's bytes in one look at the pane, for the commands that read the
    // cursor line at every step: true when the line is over, else false with its bytes in text.
    bool LineIfInRange(int32_t line, int sel, std::string_view& text);
    // The byte offset of (line, column) in the pane's text with its line breaks.
    int32_t TextOffset(int32_t line, int32_t column, int sel);
    // The byte length of a line of the pane (0 outside the text).
    int32_t LineLength(int sel, int32_t line);

    // The cursor moves and tests of the cursor commands (cmd_cursor.cpp), once the command has read
    // its arguments and checked the cursor line. Those that return bool give the command's result
    // flag; a move whose flag is false leaves the cursor where it was, except NextChar.
    bool PosBegin(int sel);             // column 1 of the cursor line
    bool PosEnd(int sel);               // just past the end of the cursor line
    bool MoveTo(int sel, int32_t n);    // column n of the cursor line, when it has one
    void MoveBy(int sel, int32_t n);    // n columns on (back when negative), kept within the line
    bool NextChar(int sel, int32_t n);  // n columns on; true while the cursor stays on the line
    bool Skip(int sel, std::string_view set);      // over the bytes of set
    bool BackSkip(int sel, std::string_view set);  // back over the bytes of set
    bool SkipLetter(int sel);           // over the bytes up to a blank
    void Next(int sel);                 // column 1 of the next line
    void Prior(int sel);                // column 1 of the line before
    bool Eol(int sel);                  // the cursor is outside its line
    bool Eof(int sel);                  // the cursor line is outside the text
    // Just past s in the cursor line, whose bytes the command read with its range test (cmd_find.cpp).
    bool FindSkip(int sel, std::string_view line, std::string_view s);

    // The searches across lines (cmd_search.cpp), once the command has read and checked its
    // arguments. The first line from `first` on that holds every string of the list (all) or one of
    // them, or -1.
    int32_t LineHolding(int sel, int32_t first, const std::vector<std::string>& list, bool all);
    // The last line from `from` back to the first that holds s, or -1.
    int32_t LineHoldingBack(int sel, int32_t from, std::string_view s);
    // The first line's first occurrence of s that lies within start..end: its start, or just past
    // its end (atEnd), into at.
    bool FindInRegion(int sel, TTextPos start, TTextPos end, std::string_view s, bool atEnd, TTextPos& at);

    TTextPos SourceCursor;
    TTextPos OutputCursor;
    std::vector<std::string> SearchLines;  // scratch copy of the lines of a text
    std::string SearchText;                // the F3 search
    int32_t SearchTarget = -1;             // its pane, -1 for none

private:
    TEngineHost& host_;
    platform::TextModel& source_;
    platform::TextModel& output_;
};

// The values a script keeps: the three value stacks, the line-variable store and both evaluators
// (which own the numeric and the string variables).
struct TValueStores {
    explicit TValueStores(TScriptEngine& owner) : NumEval(owner), StrEval(owner) {}
    int32_t LineStackPtr = 0;
    int32_t StringStackPtr = 0;
    int32_t NumStackPtr = 0;
    std::array<TTextPos, 100> LineStack{};
    std::array<std::string, 100> StringStack;
    std::array<int32_t, 100> NumStack{};
    TExpression NumEval;
    TLineArray LineVars;
    TStringExpression StrEval;
    // How deep the expression that the evaluators are interpreting nests at the moment (nesting.h):
    // 0 outside any expression.
    int32_t Nesting = 0;

    // The value-stack commands once their arguments are read (cmd_stack.cpp): each gives the
    // message of its error line, or nullptr; a command that fails changes nothing.
    const char* PushLine(std::string_view name, int32_t index);  // the line variable's value
    const char* PopLine(std::string_view name, int32_t index);   // into the line variable
    const char* PushString(std::string value);
    const char* PopString(std::string_view name, int32_t index);  // into the string variable
    const char* PushNum(int32_t value);
    const char* TakeNum(int32_t& value);  // PopNum's entry, taken before its variable is read
    // A stack's entries in the trace after a push (pop = false) or a pop.
    void TraceLineStack(platform::TextModel& trace, bool pop) const;
    void TraceStringStack(platform::TextModel& trace, bool pop) const;
    void TraceNumStack(platform::TextModel& trace, bool pop) const;
};

// What the workbench sets and a run reads: step mode, the watched variable and the stack traces.
struct TRunSettings {
    uint8_t StepMode = 0;
    uint8_t WatchOn = 0;
    int32_t WatchKind = 0;  // 0 line variable, 1 numeric variable, 2 string variable
    std::string WatchName;
    int32_t WatchIndex = 0;
    uint8_t ShowLineStack = 0;
    uint8_t ShowNumStack = 0;
    uint8_t ShowStringStack = 0;
    // Script lines are compiled the first time they run and the compiled form is reused while the
    // script file is unchanged (compiled_line.h). Switched off, every pass parses its lines from
    // the text again; the results are the same either way.
    bool CompileLines = true;
};

// The step window's view at the script line `position`: the watched variable that the settings
// name, with its value in the stores.
TStepView WatchView(const TRunSettings& settings, const TValueStores& stores, std::string_view position);


// Frame types.
enum : int32_t { kFrameCall = 0, kFrameFor = 1, kFrameDispatch = 2, kFrameFunc = 3, kFrameBlock = 4 };
// Run states; a run goes on while RunState is below kStopped.
enum : int32_t { kGoOn = 0, kMoved = 1, kReturned = 2, kStopped = 3, kAborted = 4 };

// Thrown when a script file cannot be read; the run ends with the framework's error box.
struct ScriptFileError {
    std::string Message;
};

class TScriptEngine {
public:
    explicit TScriptEngine(TEngineHost& host);
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    TEngineHost& Host() { return host_; }

    // ---- run and keys
    void RunCmdClick(void* sender = nullptr);  // one whole run; returns when it has ended
    void FormKeyDown(int key);                 // 27 Escape, 119 F8, 114 F3

    // ---- the interpreter state, in its parts
    TRunContext Ctx;
    TRun Run;
    TPanes Panes;
    TValueStores Stores;
    TRunSettings Settings;

    // ---- run loop and sentences
    void RunLoop();
    void StepDisplayAndWait();
    void ExecuteSentence();
    // known: 1 + the number of the compiled line's command at TextPtr, or 0 (as RunCommand).
    void ExecuteCommandList(int32_t known = 0);
    // The end of a command at TextPtr: true when the command list ends. `pure`, when given, tells
    // whether the outcome and the position it left follow from the line's bytes and TextPtr alone
    // (no error line, no block skipped), so that a compiled line may keep them.
    bool EndOfCommand(bool* pure = nullptr);
    bool FindBlockEnd(int32_t line, int32_t column, int32_t& outColumn, int32_t& outLine);
    bool MatchBrace(int32_t line, int32_t column, int32_t& outLine, int32_t& outColumn);
    void IFSentence();
    void PathSentence();
    void RefPathSentence();
    void StepSentence();
    void FreeSentence();

    // ---- dispatcher, errors and shared helpers
    void ExecuteCommand();  // one command at TextPtr in ScriptLine
    // The same where the caller may know the command: `known` is 1 + the number of the compiled
    // line's command that stands at TextPtr, or 0. Returns 1 + the number of the command that ran
    // on the compiled line, or 0 when the line is not compiled or no command ran.
    int32_t RunCommand(int32_t known);
    // Command id (1 + its number) of the compiled current line, whose keyword is at TextPtr.
    int32_t RunCompiledCommand(int32_t id);
    void TraceAdd(std::string_view line);   // appends one line to the Trace pane
    void ErrorLine(std::string_view message);      // message + "%5d:" + ScriptLine; aborts
    void ErrorLineBare(std::string_view message);  // message + ScriptLine; aborts
    void ErrorAlone(std::string_view message);     // message only; aborts
    void SetMoved() { if (Run.RunState < kStopped) Run.RunState = kMoved; }
    void SetReturned() { if (Run.RunState < kStopped) Run.RunState = kReturned; }
    bool ParseVarRef(std::string_view text, int32_t& pos, int32_t& index, std::string& name);
    // The same with the name as a view into text.
    bool ParseVarRef(std::string_view text, int32_t& pos, int32_t& index, std::string_view& name);
    // Argument readers of the handler contract; each writes its error line and returns false.
    bool Expect(char punctuation, std::string_view message) {
        if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != static_cast<unsigned char>(punctuation))
            return ExpectFailed(message);
        ++Ctx.TextPtr;
        return true;
    }
    bool ExpectFailed(std::string_view message);
    bool ExpectOpen() { return Expect('(', "\"(\" Error >"); }
    bool ExpectComma() { return Expect(',', "\",\" Error >"); }
    bool ExpectClose() { return Expect(')', "\")\" Error >"); }
    bool ArgString(std::string& value);
    bool ArgNum(int32_t& value);
    bool ArgVar(std::string& name, int32_t& index);
    // The same with the name as a view into ScriptLine, valid until the line changes.
    bool ArgVar(std::string_view& name, int32_t& index);
    // "(" line variable ")": the variable must be defined and its line within the Output text.
    bool ArgOutputPosition(TTextPos& at);
    // ScriptLine := line i of the script's lines, with its compiled form (written here: the run
    // enters a line this way at every pass).
    void SetScriptLine(int32_t i) {
        const std::string& text = Run.Lines()[static_cast<size_t>(i)];
        line_ = image_ != nullptr ? image_->ToRun(static_cast<size_t>(i), text) : nullptr;
        Ctx.ScriptLine = text;
        if (Ctx.LineOwner != Run.Script) Ctx.LineOwner = Run.Script;
    }
    // After a frame without a compiled form is restored: the compiled form of line LinePtr when
    // ScriptLine is still its text.
    void AttachCompiledLine();
    // The compiled forms of the part at pos of text, when text is ScriptLine: true with the value
    // and pos past the part, as the interpreter would give them; false when the part is not
    // compiled or its evaluation fails, and then nothing has changed and the caller interprets it.
    bool CompiledNum(std::string_view text, int32_t& pos, int32_t& value);
    bool CompiledStr(std::string_view text, int32_t& pos, std::string& value);
    bool CompiledVar(std::string_view text, int32_t& pos, int32_t& index, std::string_view& name);
    // The argument list of a command of the current line, with the kinds of signature, compiled at
    // its first use and evaluated: the values, and the position after its ")" in end, when it parses
    // and evaluates without a failure; nullptr, having changed nothing, when the handler must read
    // its arguments itself. The values are valid until the next command.
    const FastArgs* CompiledArgs(CommandCode& command, std::string_view signature, int32_t& end) {
        // Values kept from the last pass need only what the evaluators leave behind.
        ArgsCode* const code = command.argsCode;
        if (code == nullptr || !code->constant || code->readyFor != Ctx.ScriptLine.data())
            return EvaluateArgs(command, signature, end);
        ArgsRead(*code, end);
        return &code->ready;
    }
    const FastArgs* EvaluateArgs(CommandCode& command, std::string_view signature, int32_t& end);
    // What the evaluators leave after reading the arguments of the list one by one, and its end.
    void ArgsRead(const ArgsCode& code, int32_t& end) {
        if (code.strings) {
            Stores.StrEval.Error = false;
            Stores.StrEval.ErrorMessage.clear();
        }
        if (code.numbers) {
            Stores.NumEval.Error = false;
            Stores.NumEval.ErrorMessage.clear();
        }
        end = code.end;
    }
    // The slot of position pos of the current line when text is ScriptLine and it is compiled.
    CompiledLine::Slot* SlotAt(std::string_view text, int32_t pos) {
        if (line_ == nullptr || text.data() != Ctx.ScriptLine.data() || text.size() != Ctx.ScriptLine.size())
            return nullptr;
        assert(line_->Holds(Ctx.ScriptLine));
        return line_->At(pos);
    }
    // The slot for an expression or reference at pos: SlotAt's, or nullptr inside an expression that
    // is being interpreted.
    CompiledLine::Slot* PartSlotAt(std::string_view text, int32_t pos);
    // Message processing from inside loops: clocked, so it never dominates a run.
    void ProcessMessages() { clock_.Tick(); }
    void ProcessMessagesNow() { clock_.Pump(); }
    // A period of 0 pumps at every 64th step whatever the time, so a headless run that counts its
    // steps in the host (the fuzz target) behaves the same every time.
    void SetMessagePeriod(std::chrono::milliseconds period) {
        clock_ = platform::MessageClock([this] { host_.ProcessMessages(); }, period);
    }

    // ---- frames and script calls
    void PushFrame();
    void PopFrame();
    // Reads a script by the file system's own name (platform's native path).
    void LoadScript(const std::string& native_path);
    int CheckLoopEnd();
    void AfterReturn();
    void ForSentence();
    void DoDispatch();
    // Pushes a frame of the given type and continues after the line that defines the function.
    void EnterFunction(int frame_type, std::string_view name);
    void ParseDispatchArgs(bool& go, std::string& name);
    int32_t FindFunction(std::string_view name);
    bool ForLoopStops() const;

    // ===== Handlers: value commands
    void CmdString();
    // String and Num once their arguments are read (slot: the variable's element kept by a compiled
    // argument list, or nullptr).
    void StringWith(std::string_view value, std::string_view name, int32_t index, VarSlot<std::string>* slot = nullptr);
    void NumWith(int32_t value, std::string_view name, int32_t index, VarSlot<int32_t>* slot = nullptr);
    void CmdNum();
    void CmdInc();
    // Inc once its argument is read.
    void IncWith(std::string_view name, int32_t index, VarSlot<int32_t>* slot = nullptr);
    void CmdDec();
    void CmdStr();
    void CmdInt();
    void CmdInput();
    // ===== Handlers: context frames and script calls
    void CmdCall();
    void CmdFunc();
    void CmdDispatch();
    void CmdStop();
    void CmdExit();
    void CmdBlockBegin();
    void CmdBlockEnd();
    void CmdOK();
    void CmdYes();

    // ===== Handlers: cursor commands (cmd_cursor.cpp)
    // The commands without arguments are the panes' own (TPanes::PosBegin ...): the dispatcher
    // calls them directly.
    void CmdPos(int sel);
    void CmdRelPos(int sel);
    void CmdNextChar(int sel);
    void CmdSkip(int sel);
    void CmdBackSkip(int sel);
    void CmdDone(int sel);
    void CmdNeglect(int sel);
    void CmdSetLine(int sel);
    void CmdGetLine(int sel);
    void CmdGetPos(int sel);
    // ----- cursor commands: private helpers
    // A numeric argument whose failure is reported with the command's own message.
    bool ArgNumAs(int32_t& value, std::string_view message, bool withNumber);
    // An optional "(" n ")"; n keeps its default when no "(" follows.
    bool OptionalNumArg(int32_t& value, std::string_view message, bool withNumber);
    // An optional "(" set ")" of Skip and BackSkip; the set defaults to one blank.
    bool OptionalSetArg(std::string& set);
    // "(" name[index] ")".
    bool OneVarArg(std::string& name, int32_t& index);
    // Done and Neglect: skip the rest of the script line, cursor to the start of the next line.
    void SkipRestOfLine(int sel);

    // ===== Handlers: Output line editing (cmd_edit.cpp)
    void CmdInsert();
    void InsertWith(std::string_view s);  // Insert once its argument is read
    void CmdDelete();
    void CmdConcatenate();
    void CmdCRLF();
    void CmdClear();
    void CmdAppend();
    void CmdChange();
    void CmdModify();
    void CmdEdit();
    void CmdExchange();
    // ----- Output line editing: helpers
    // An optional "(" s ")"; given tells whether it was there.
    bool OptionalStringArg(std::string& value, bool& given);
    // "(" a "," b ")" of two string expressions.
    bool TwoStringArgs(std::string& a, std::string& b);

    // ===== Handlers: line-variable positions (cmd_position.cpp)
    void CmdPosition();
    void CmdStart(int sel);
    void CmdFinal(int sel);
    void CmdBeforeLine(int sel);
    void CmdNextLine(int sel);
    void CmdLineStartEnd(int start, int sel);  // start: 1 LineStart, 0 LineEnd
    void CmdLine();
    // ----- line-variable positions: helpers
    // "(" from "," result ")" of two line-variable references.
    bool FromResultArgs(std::string& fromName, int32_t& fromIndex, std::string& resultName, int32_t& resultIndex);

    // ===== Handlers: search within a line (cmd_find.cpp)
    void CmdFind(int sel);
    void CmdFindAnd(int sel);
    void CmdFindSkip(int sel);
    void FindSkipWith(int sel, std::string_view s);  // FindSkip once its argument is read
    void CmdFindEnd(int sel);
    void CmdMatching();
    // ----- search within a line: helpers
    // After a string of a Find or FindAnd list: 1 another string follows, 0 the list ended, -1 error.
    int ListSeparator();

    // ===== Handlers: field commands (cmd_field.cpp)
    void CmdFirstLetter(int sel);
    void CmdLastLetter(int sel);
    void CmdGetString(int sel, int mode);  // mode: 0 GetString, 1 GetStr
    // GetString and GetStr once their arguments are read.
    void GetStringWith(int sel, int mode, std::string_view delimiters, std::string_view name, int32_t index,
                       VarSlot<std::string>* slot = nullptr);
    void CmdBackString(int sel);
    void CmdDelString();
    void CmdToken(int sel);
    void CmdLineString(int sel);
    void CmdArea(int sel);
    void CmdChar(int sel);
    // ----- field commands: helpers
    // (none yet)

    // ===== Handlers: search across lines (cmd_search.cpp)
    void CmdSearch(int sel);
    void CmdSearchLine(int sel);
    void CmdFindLine(int sel);
    void CmdFindReverse(int sel);
    void CmdBegin(int sel);
    void CmdEnd(int sel);
    // ----- search across lines: helpers
    // The string list of Search, SearchLine and FindLine: 1 read, 0 ended silently, -1 error.
    int ReadSearchList(std::vector<std::string>& list);
    // A line found: its position into the result variable, and the flag set.
    void SetFound(std::string_view name, int32_t index, TTextPos at);
    void SearchFrom(int sel, bool all, std::string_view undefMessage);  // SearchLine, FindLine
    void RegionSearch(int sel, bool atEnd);                              // Begin, End

    // ===== Handlers: value stacks and stack dump (cmd_stack.cpp)
    void CmdPushLine();
    void CmdPopLine();
    void CmdPushString();
    void CmdPopString();
    void CmdPushNum();
    void CmdPopNum();
    // They read their arguments and report errors; the stacks are the value stores' own
    // (TValueStores::PushLine ...), and StackDump is the run's (TRun::DumpFrames).

    // ===== Handlers: trace and test commands (cmd_trace.cpp)
    void CmdTrace();
    void CmdDispBool();
    void CmdDump();
    void CmdExp();
    void CmdStatus();
    void StatusWith(int32_t n);  // Status once its argument is read
    void CmdCompare();
    // ----- trace and test commands: helpers
    // (none)

    // ===== Handlers: clipboard, range and file commands (cmd_clipboard.cpp)
    void CmdCopy(int sel);
    void CmdCut();
    void CmdPaste();
    void CmdLoad();
    void CmdSave();
    // ----- clipboard, range and file commands: helpers
    // Reads (from, to), checks both and orders them; false after an error line.
    bool RangeArgs(int sel, TTextPos& start, TTextPos& end);

    // ===== Handlers: rectangle commands (cmd_square.cpp)
    void CmdSqCopy(int sel);
    void CmdSquare(int op);   // 0 SqStrip, 1 SqDelete, 2 SqSpace, 3 SqCut
    void CmdSqPaste(int op);  // 0 SqPaste, 1 SqOverWrite
    // ----- rectangle commands: helpers
    // Reads and checks (topLeft, bottomRight); `builds` also refuses a rectangle whose rows would
    // make too large a text. False after an error line.
    bool SquareArgs(int sel, bool builds, TTextPos& topLeft, TTextPos& bottomRight);
    void SquareCopyPhase(int sel, const TTextPos& topLeft, const TTextPos& bottomRight);
    int SquareStrip(const TTextPos& topLeft, const TTextPos& bottomRight);
    int SquareDelete(const TTextPos& topLeft, const TTextPos& bottomRight);
    int SquareSpace(const TTextPos& topLeft, const TTextPos& bottomRight);
    int SquareCut(const TTextPos& topLeft, const TTextPos& bottomRight);
    int SquarePaste(const TTextPos& at, bool overwrite);
    // Rewrites the Output lines of the rectangle in one edit: `change` gives a line's new text and
    // true, or false to keep it. Returns 1 when a line changed.
    int RewriteLines(const TTextPos& topLeft, const TTextPos& bottomRight,
                     const std::function<bool(std::string_view, std::string&)>& change);

    // ===== Handlers: blank and column layout (cmd_layout.cpp)
    void CmdSpacePack();
    void CmdSpace();
    void CmdTab();
    // ----- blank and column layout: helpers
    // A numeric argument whose failure gives the command's fixed message; false after an error line.
    bool LayoutNum(int32_t& value, const char* message);

    // ---- the keyword table
    struct KeywordRow {
        const char* Keyword;
        void (*Run)(TScriptEngine&);
    };
    static const std::vector<KeywordRow>& KeywordTable();  // all keywords in test order
    // The keyword that a command at the 1-based position pos runs, or empty when none matches.
    static std::string_view KeywordAt(std::string_view text, int32_t pos);

private:
    void Reset();
    bool CommandEnd(bool& plain);  // EndOfCommand, clearing plain where its outcome is not pure
    bool AskSaveBeforeRun(void* sender);
    void SaveContext(TStack& f) const;
    // Restores the context of frame f; without `position`, the line, its compiled form and the
    // position in it stay as they are.
    void RestoreContext(const TStack& f, bool position = true);
    // Does the current line or a stored frame refer to a line of this image?
    bool ImageInUse(const ScriptImage* image) const;
    // Evaluation of compiled parts (compiled_eval.cpp); false on any failure.
    // Compiles an argument list at its first use (kept out of CompiledArgs, which runs at every use).
    [[gnu::noinline]] void CompileArgsOnce(CommandCode& command, std::string_view signature);
    bool RunNum(std::string_view text, int32_t program, int32_t& value);
    bool RunStr(std::string_view text, int32_t expr, std::string& value);
    // The pieces of a string expression that only joins literals and plain variables.
    struct StrPieces {
        static constexpr uint32_t kMax = 8;
        std::array<std::string_view, kMax> piece;
        uint32_t count = 0;
        size_t total = 0;  // their bytes
        void CopyTo(char* out) const;
    };
    // 1 with the pieces of e when it is of that shape, 0 when it is not, -1 when it fails (a
    // variable that does not exist).
    int GatherStr(std::string_view text, const StrExpr& e, StrPieces& p);
    bool RunTerm(std::string_view text, uint32_t term, std::string& value);
    // Strings for the parts of a compiled string expression, by nesting depth.
    struct ScratchGuard;
    std::string* TakeScratch();

    // ScriptFile, RootPath and RefPath change rarely, and during a run only through the engine: each
    // state of the three gets a number, and a frame that holds the current state copies nothing.
    void PathsChanged() { pathsVersion_ = ++versions_; }
    uint64_t versions_ = 1;
    uint64_t pathsVersion_ = 1;

    TEngineHost& host_;
    platform::MessageClock clock_;
    std::string insertArg_;   // Insert's argument, kept to reuse its buffer
    std::array<std::string, ArgsCode::kMax> argText_;  // string arguments of compiled argument lists
    struct ArgBytes {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
    };
    std::array<ArgBytes, ArgsCode::kMax> argBytes_;  // the same for those laid out as pieces
    FastArgs fastArgs_;  // the values of a compiled argument list that is evaluated at every use
    ScriptImages images_;
    ScriptImage* image_ = nullptr;  // the image of ScriptLines, nullptr when not compiling
    CompiledLine* line_ = nullptr;  // the compiled form of ScriptLine, or nullptr
    std::deque<std::string> scratch_;
    size_t scratchUsed_ = 0;
};

}  // namespace engine
