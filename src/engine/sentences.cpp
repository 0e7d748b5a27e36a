// Sentences: the sentence keywords, command lists, the end of a command and the brace matchers.
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/script_files.h"

namespace engine {

// Runs the one sentence at TextPtr: finds its row in the keyword table, moves past the keyword and
// calls the row's function. Whatever matches no row is run as a command list.
void TScriptEngine::ExecuteSentence() {
    ++Run.SentenceCount;
    // The sentence keywords in test order. A keyword's blanks after it are skipped before its sentence
    // runs, except after the comment mark and the full-width blank.
    struct Sentence {
        std::string_view keyword;
        bool skip_blanks;
        void (*run)(TScriptEngine&);
    };
    // Keywords are matched as prefixes, with no test of the byte behind them, so a command whose
    // name begins with one of these words would be taken for the sentence.
    static const Sentence kSentences[] = {
        {"RefPath", true, [](TScriptEngine& e) { e.RefPathSentence(); }},   // reference folder
        {"Path", true, [](TScriptEngine& e) { e.PathSentence(); }},         // script root
        {"Step", true, [](TScriptEngine& e) { e.StepSentence(); }},         // step mode on or off
        {"Free", true, [](TScriptEngine& e) { e.FreeSentence(); }},         // delete variables
        {"For", true, [](TScriptEngine& e) { e.ForSentence(); }},           // loop
        {"Let", true, [](TScriptEngine& e) { e.ExecuteCommandList(); }},    // a command list
        {"//", false, [](TScriptEngine& e) {                                // comment: the rest of the line
             // One past the last byte is the position that CommandEnd takes as the end of the
             // line.
             e.Ctx.TextPtr = static_cast<int32_t>(e.Ctx.ScriptLine.size()) + 1;
         }},
        {"IF", true, [](TScriptEngine& e) { e.IFSentence(); }},             // condition
        {kFullWidthBlank, false, [](TScriptEngine& e) { e.ErrorLine("2Byte String Error >"); }},
    };
    constexpr auto kCommandList = static_cast<int32_t>(std::size(kSentences));
    // The row of the keyword at TextPtr, or kCommandList; a compiled line knows it after its first pass.
    CompiledLine::Slot* slot = SlotAt(Ctx.ScriptLine, Ctx.TextPtr);
    // The slot stores the row plus one, so that 0 can mean "not looked up yet". A command list,
    // row 9, is stored as 10.
    int32_t row = slot != nullptr ? slot->sentence - 1 : -1;
    if (row < 0) {
        row = kCommandList;
        // Only these first bytes can begin a sentence keyword.
        const int first = ByteAt(Ctx.ScriptLine, Ctx.TextPtr);
        // This list must hold the first byte of every keyword in the table, or a new row would
        // never be found. 0x81 is the lead byte of the full-width blank.
        if (first == 'R' || first == 'P' || first == 'S' || first == 'F' || first == 'L' || first == '/' ||
            first == 'I' || first == 0x81) {
            for (int32_t i = 0; i < kCommandList; ++i) {
                if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, kSentences[i].keyword)) {
                    row = i;
                    break;
                }
            }
        }
        if (slot != nullptr) slot->sentence = row + 1;
    }
    if (row == kCommandList) {
        // The slot also knows the command that stands there once it has run.
        ExecuteCommandList(slot != nullptr && slot->keyword > 0 ? slot->keyword : 0);
        return;
    }
    const Sentence& s = kSentences[row];
    // In the rows that do not skip, TextPtr still stands on the keyword when the function runs.
    if (s.skip_blanks) Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr + static_cast<int32_t>(s.keyword.size()));
    s.run(*this);
}

// True when no further command follows in the list. Through pure the caller learns whether that
// came about without an error line or a skipped else part; it may be null.
bool TScriptEngine::EndOfCommand(bool* pure) {
    bool plain = true;  // no error line and no block skipped
    const bool ends = CommandEnd(plain);
    if (pure != nullptr) *pure = plain;
    return ends;
}

// Gives false only for a comma with something behind it, and then leaves TextPtr on the next
// command: in "A,  B" it goes from 2 to 5. Every other case ends the list.
bool TScriptEngine::CommandEnd(bool& plain) {
    const auto len = static_cast<int32_t>(Ctx.ScriptLine.size());
    if (Ctx.TextPtr > len) return true;
    Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
    // The usual case first: a comma, which neither "Else " nor "//" can begin.
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == ',') {
        Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr + 1);
        // Nothing but blanks behind the comma: the list promises a command that is not there.
        if (Ctx.TextPtr > len) {
            plain = false;
            ErrorLine("Function \",\" Error >");
            return true;
        }
        return false;
    }
    if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "Else ")) {
        plain = false;
        // The else part of an IF whose then part ran: skip it, and a block that it opens.
        const size_t from = static_cast<size_t>(Ctx.TextPtr) - 1 + 5;
        // The search starts behind the five bytes of "Else ". Without a brace the else part ends
        // with this line, and there is no block to jump over.
        if (from < Ctx.ScriptLine.size() && Ctx.ScriptLine.find('{', from) != std::string::npos) {
            int32_t col = 0;
            int32_t line = 0;
            if (FindBlockEnd(Ctx.LinePtr, Ctx.TextPtr + 5, col, line)) {
                // LinePtr and the loaded line must move together. TextPtr goes to the last byte of
                // the line that closes the block, so whatever follows the brace there is passed
                // over too.
                Ctx.LinePtr = line;
                SetScriptLine(line);
                Ctx.TextPtr = static_cast<int32_t>(Ctx.ScriptLine.size());
            } else {
                ErrorAlone("Block \"}\" Error ");
            }
        }
        return true;
    }
    if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "//")) return true;
    // Blanks were skipped above, so a byte here is text that belongs to no command; -1 means that
    // the line ended in blanks.
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) >= 0) {
        plain = false;
        ErrorLine("Invalidate string Error >");
        return true;
    }
    return true;
}

// The outputs are in the opposite order to MatchBrace. All are int32_t, so the compiler would not
// notice a swap.
bool TScriptEngine::FindBlockEnd(int32_t line, int32_t column, int32_t& outColumn, int32_t& outLine) {
    return MatchBrace(line, column, outLine, outColumn);
}

// Finds the brace that closes the first "{" at or after the start, over as many lines as needed.
// The start must not have a "}" before that "{", because the depth begins at 0. "{a{b}c}" from
// column 1 counts 1, 2, 1, 0 and stops at column 7. The column applies to the first line only, and
// the outputs are not written when there is no match.
bool TScriptEngine::MatchBrace(int32_t line, int32_t column, int32_t& outLine, int32_t& outColumn) {
    int64_t depth = 0;
    const auto count = static_cast<int32_t>(Run.Lines().size());
    for (int32_t l = line < 0 ? 0 : line; l < count; ++l) {
        const std::string& text = Run.Lines()[static_cast<size_t>(l)];
        const size_t start = (l == line && column > 1) ? static_cast<size_t>(column) - 1 : 0;
        for (size_t i = start; i < text.size(); ++i) {
            if (text[i] == '{') {
                ++depth;
            } else if (text[i] == '}') {
                if (--depth == 0) {
                    outLine = l;
                    outColumn = static_cast<int32_t>(i) + 1;
                    return true;
                }
            }
        }
    }
    return false;
}

// Runs the condition as an ordinary command and takes its outcome from Run.ResultFlag. Then it
// either runs the then part, or walks over it in search of an "Else " and runs what follows.
void TScriptEngine::IFSentence() {
    Ctx.CondSense = 1;
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '!') {
        ++Ctx.TextPtr;
        Ctx.CondSense = 0;
    }
    ExecuteCommand();
    if (Run.RunState >= kStopped) return;
    // The flip for "!" changes only the lowest bit, so it relies on ResultFlag being 0 or 1.
    Ctx.IfResult = Ctx.CondSense == 1 ? Run.ResultFlag : static_cast<uint8_t>(Run.ResultFlag ^ 1);
    ++Ctx.TextPtr;  // the blank before "Then", passed over unread
    Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
    std::string word;
    ReadName(Ctx.ScriptLine, Ctx.TextPtr, word);
    if (word != "Then") {
        ErrorLineBare("IF Sentence Error >");
        return;
    }
    // An "Else " behind the then part is not handled here: CommandEnd meets it when the list ends
    // and skips it.
    if (Ctx.IfResult != 0) {
        Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
        ExecuteCommandList();
        return;
    }
    // Skip the then part: blocks, up to a comment or an "Else ".
    bool elseFound = false;
    // Goes byte by byte, with the size read anew on each pass because a block may end on another
    // line.
    while (Ctx.TextPtr <= static_cast<int32_t>(Ctx.ScriptLine.size())) {
        if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '{') {
            int32_t line = 0;
            int32_t col = 0;
            // The search begins on the opening brace itself, so its partner is what comes back.
            // Jumping over the whole block keeps an "Else " inside it from being taken for this
            // one.
            if (!MatchBrace(Ctx.LinePtr, Ctx.TextPtr, line, col)) {
                ErrorLineBare("{ } Error >");
                return;
            }
            Ctx.LinePtr = line;
            SetScriptLine(line);
            // Just behind the closing brace, so an "Else " on that same line is still found.
            Ctx.TextPtr = col + 1;
            continue;
        }
        if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "//")) break;
        if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "Else ")) {
            // Passes the word only; its blank is skipped before the command list runs.
            Ctx.TextPtr += 4;
            elseFound = true;
            break;
        }
        ++Ctx.TextPtr;
    }
    if (elseFound && Run.RunState <= kReturned) {
        Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr);
        ExecuteCommandList();
    }
}

// The root changes only when the evaluation succeeds, the run goes on and the folder exists;
// otherwise the old one stays. PathsChanged comes after the assignment, so it finds the new value.
void TScriptEngine::PathSentence() {
    std::string value;
    Stores.StrEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr, value);
    if (Stores.StrEval.Error) {
        ErrorLine(Stores.StrEval.ErrorMessage + ">");
        return;
    }
    if (Run.RunState >= kStopped) return;
    if (DirectoryExists(value)) {
        Ctx.RootPath = value;
        PathsChanged();
    } else {
        ErrorLine("Script Folder is missing Error>");
    }
}

// The folder is tested as RootPath and value joined with nothing between them, but only value is
// stored. The separator must therefore come from one of the two: "C:\s" needs "\ref".
void TScriptEngine::RefPathSentence() {
    std::string value;
    Stores.StrEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr, value);
    if (Stores.StrEval.Error) {
        ErrorLine(Stores.StrEval.ErrorMessage + ">");
        return;
    }
    if (Run.RunState >= kStopped) return;
    if (DirectoryExists(Ctx.RootPath + value)) {
        Ctx.RefPath = value;
        PathsChanged();
    } else {
        ErrorLine("Reference Folder is missing Error>");
    }
}

// With neither word, both the mode and TextPtr stay as they are.
void TScriptEngine::StepSentence() {
    if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "ON")) {
        Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr + 2);
        Settings.StepMode = 1;
    } else if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "OFF")) {
        Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr + 3);
        Settings.StepMode = 0;
    }
}

// Takes groups separated by commas, such as "String(a,b),Num(n)": the outer loop reads a group's
// word, the inner one its names. Each name is deleted as soon as it is read, so an error further
// on leaves the earlier ones deleted.
void TScriptEngine::FreeSentence() {
    for (;;) {
        int group;
        if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "String")) {
            group = 0;
            Ctx.TextPtr += 6;
        } else if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "Line")) {
            group = 1;
            Ctx.TextPtr += 4;
        } else if (MatchAt(Ctx.ScriptLine, Ctx.TextPtr, "Num")) {
            group = 2;
            Ctx.TextPtr += 3;
        } else {
            ErrorLineBare("Free Sentence Error >");
            return;
        }
        if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != '(') {
            ErrorLine("\"(\" Error >");
            return;
        }
        for (;;) {
            // Steps over the "(" on the first pass and over a "," on the later ones. Blanks are
            // not skipped here, so a name must follow directly.
            ++Ctx.TextPtr;
            std::string name;
            ReadName(Ctx.ScriptLine, Ctx.TextPtr, name);
            if (name.empty()) {
                ErrorLine("ValName Error >");
                return;
            }
            if (group == 0) {
                Stores.StrEval.Delete(name);
            } else if (group == 1) {
                Stores.LineVars.Delete(name);
            } else {
                Stores.NumEval.DeleteVariable(name);
            }
            const int b = ByteAt(Ctx.ScriptLine, Ctx.TextPtr);
            if (b == ',') continue;
            if (b == ')') {
                Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr + 1);
                break;
            }
            ErrorLine("\")\" Error >");
            return;
        }
        if (Run.RunState > kGoOn) return;
        // Anything but a comma ends the sentence and is left at TextPtr for the caller.
        if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != ',') return;
        Ctx.TextPtr = SkipSpaces(Ctx.ScriptLine, Ctx.TextPtr + 1);
        if (Ctx.TextPtr >= static_cast<int32_t>(Ctx.ScriptLine.size())) return;
    }
}

}  // namespace engine
