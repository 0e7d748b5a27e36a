// Sentences: the sentence keywords, command lists, the end of a command and the brace matchers.
#include "engine/engine.h"
#include "engine/messages.h"
#include "engine/script_files.h"

namespace engine {

void TScriptEngine::ExecuteSentence() {
    ++SentenceCount;
    // The sentence keywords in test order. A keyword's blanks after it are skipped before its sentence
    // runs, except after the comment mark and the full-width blank.
    struct Sentence {
        std::string_view keyword;
        bool skip_blanks;
        void (*run)(TScriptEngine&);
    };
    static const Sentence kSentences[] = {
        {"RefPath", true, [](TScriptEngine& e) { e.RefPathSentence(); }},   // reference folder
        {"Path", true, [](TScriptEngine& e) { e.PathSentence(); }},         // script root
        {"Step", true, [](TScriptEngine& e) { e.StepSentence(); }},         // step mode on or off
        {"Free", true, [](TScriptEngine& e) { e.FreeSentence(); }},         // delete variables
        {"For", true, [](TScriptEngine& e) { e.ForSentence(); }},           // loop
        {"Let", true, [](TScriptEngine& e) { e.ExecuteCommandList(); }},    // a command list
        {"//", false, [](TScriptEngine& e) {                                // comment: the rest of the line
             e.TextPtr = static_cast<int32_t>(e.ScriptLine.size()) + 1;
         }},
        {"IF", true, [](TScriptEngine& e) { e.IFSentence(); }},             // condition
        {kFullWidthBlank, false, [](TScriptEngine& e) { e.ErrorLine("2Byte String Error >"); }},
    };
    constexpr auto kCommandList = static_cast<int32_t>(std::size(kSentences));
    // The row of the keyword at TextPtr, or kCommandList; a compiled line knows it after its first pass.
    CompiledLine::Slot* slot = SlotAt(ScriptLine, TextPtr);
    int32_t row = slot != nullptr ? slot->sentence - 1 : -1;
    if (row < 0) {
        row = kCommandList;
        // Only these first bytes can begin a sentence keyword.
        const int first = ByteAt(ScriptLine, TextPtr);
        if (first == 'R' || first == 'P' || first == 'S' || first == 'F' || first == 'L' || first == '/' ||
            first == 'I' || first == 0x81) {
            for (int32_t i = 0; i < kCommandList; ++i) {
                if (MatchAt(ScriptLine, TextPtr, kSentences[i].keyword)) {
                    row = i;
                    break;
                }
            }
        }
        if (slot != nullptr) slot->sentence = row + 1;
    }
    if (row == kCommandList) {
        ExecuteCommandList();
        return;
    }
    const Sentence& s = kSentences[row];
    if (s.skip_blanks) TextPtr = SkipSpaces(ScriptLine, TextPtr + static_cast<int32_t>(s.keyword.size()));
    s.run(*this);
}

void TScriptEngine::ExecuteCommandList() {
    for (;;) {
        ExecuteCommand();
        ProcessMessages();
        if (RunState > kGoOn) return;
        if (EndOfCommand()) return;
    }
}

bool TScriptEngine::EndOfCommand() {
    const auto len = static_cast<int32_t>(ScriptLine.size());
    if (TextPtr > len) return true;
    TextPtr = SkipSpaces(ScriptLine, TextPtr);
    // The usual case first: a comma, which neither "Else " nor "//" can begin.
    if (ByteAt(ScriptLine, TextPtr) == ',') {
        TextPtr = SkipSpaces(ScriptLine, TextPtr + 1);
        if (TextPtr > len) {
            ErrorLine("Function \",\" Error >");
            return true;
        }
        return false;
    }
    if (MatchAt(ScriptLine, TextPtr, "Else ")) {
        // The else part of an IF whose then part ran: skip it, and a block that it opens.
        const size_t from = static_cast<size_t>(TextPtr) - 1 + 5;
        if (from < ScriptLine.size() && ScriptLine.find('{', from) != std::string::npos) {
            int32_t col = 0;
            int32_t line = 0;
            if (FindBlockEnd(LinePtr, TextPtr + 5, col, line)) {
                LinePtr = line;
                SetScriptLine(line);
                TextPtr = static_cast<int32_t>(ScriptLine.size());
            } else {
                ErrorAlone("Block \"}\" Error ");
            }
        }
        return true;
    }
    if (MatchAt(ScriptLine, TextPtr, "//")) return true;
    if (ByteAt(ScriptLine, TextPtr) >= 0) {
        ErrorLine("Invalidate string Error >");
        return true;
    }
    return true;
}

bool TScriptEngine::FindBlockEnd(int32_t line, int32_t column, int32_t& outColumn, int32_t& outLine) {
    return MatchBrace(line, column, outLine, outColumn);
}

bool TScriptEngine::MatchBrace(int32_t line, int32_t column, int32_t& outLine, int32_t& outColumn) {
    int64_t depth = 0;
    const auto count = static_cast<int32_t>(ScriptLines.size());
    for (int32_t l = line < 0 ? 0 : line; l < count; ++l) {
        const std::string& text = ScriptLines[static_cast<size_t>(l)];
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

void TScriptEngine::IFSentence() {
    CondSense = 1;
    if (ByteAt(ScriptLine, TextPtr) == '!') {
        ++TextPtr;
        CondSense = 0;
    }
    ExecuteCommand();
    if (RunState >= kStopped) return;
    IfResult = CondSense == 1 ? ResultFlag : static_cast<uint8_t>(ResultFlag ^ 1);
    ++TextPtr;  // the blank before "Then", passed over unread
    TextPtr = SkipSpaces(ScriptLine, TextPtr);
    std::string word;
    ReadName(ScriptLine, TextPtr, word);
    if (word != "Then") {
        ErrorLineBare("IF Sentence Error >");
        return;
    }
    if (IfResult != 0) {
        TextPtr = SkipSpaces(ScriptLine, TextPtr);
        ExecuteCommandList();
        return;
    }
    // Skip the then part: blocks, up to a comment or an "Else ".
    bool elseFound = false;
    while (TextPtr <= static_cast<int32_t>(ScriptLine.size())) {
        if (ByteAt(ScriptLine, TextPtr) == '{') {
            int32_t line = 0;
            int32_t col = 0;
            if (!MatchBrace(LinePtr, TextPtr, line, col)) {
                ErrorLineBare("{ } Error >");
                return;
            }
            LinePtr = line;
            SetScriptLine(line);
            TextPtr = col + 1;
            continue;
        }
        if (MatchAt(ScriptLine, TextPtr, "//")) break;
        if (MatchAt(ScriptLine, TextPtr, "Else ")) {
            TextPtr += 4;
            elseFound = true;
            break;
        }
        ++TextPtr;
    }
    if (elseFound && RunState <= kReturned) {
        TextPtr = SkipSpaces(ScriptLine, TextPtr);
        ExecuteCommandList();
    }
}

void TScriptEngine::PathSentence() {
    std::string value;
    StrEval.Evaluate(ScriptLine, TextPtr, value);
    if (StrEval.Error) {
        ErrorLine(StrEval.ErrorMessage + ">");
        return;
    }
    if (RunState >= kStopped) return;
    if (DirectoryExists(value)) {
        RootPath = value;
        PathsChanged();
    } else {
        ErrorLine("Script Folder is missing Error>");
    }
}

void TScriptEngine::RefPathSentence() {
    std::string value;
    StrEval.Evaluate(ScriptLine, TextPtr, value);
    if (StrEval.Error) {
        ErrorLine(StrEval.ErrorMessage + ">");
        return;
    }
    if (RunState >= kStopped) return;
    if (DirectoryExists(RootPath + value)) {
        RefPath = value;
        PathsChanged();
    } else {
        ErrorLine("Reference Folder is missing Error>");
    }
}

void TScriptEngine::StepSentence() {
    if (MatchAt(ScriptLine, TextPtr, "ON")) {
        TextPtr = SkipSpaces(ScriptLine, TextPtr + 2);
        StepMode = 1;
    } else if (MatchAt(ScriptLine, TextPtr, "OFF")) {
        TextPtr = SkipSpaces(ScriptLine, TextPtr + 3);
        StepMode = 0;
    }
}

void TScriptEngine::FreeSentence() {
    for (;;) {
        int group;
        if (MatchAt(ScriptLine, TextPtr, "String")) {
            group = 0;
            TextPtr += 6;
        } else if (MatchAt(ScriptLine, TextPtr, "Line")) {
            group = 1;
            TextPtr += 4;
        } else if (MatchAt(ScriptLine, TextPtr, "Num")) {
            group = 2;
            TextPtr += 3;
        } else {
            ErrorLineBare("Free Sentence Error >");
            return;
        }
        if (ByteAt(ScriptLine, TextPtr) != '(') {
            ErrorLine("\"(\" Error >");
            return;
        }
        for (;;) {
            ++TextPtr;
            std::string name;
            ReadName(ScriptLine, TextPtr, name);
            if (name.empty()) {
                ErrorLine("ValName Error >");
                return;
            }
            if (group == 0) {
                StrEval.Delete(name);
            } else if (group == 1) {
                LineVars.Delete(name);
            } else {
                NumEval.DeleteVariable(name);
            }
            const int b = ByteAt(ScriptLine, TextPtr);
            if (b == ',') continue;
            if (b == ')') {
                TextPtr = SkipSpaces(ScriptLine, TextPtr + 1);
                break;
            }
            ErrorLine("\")\" Error >");
            return;
        }
        if (RunState > kGoOn) return;
        if (ByteAt(ScriptLine, TextPtr) != ',') return;
        TextPtr = SkipSpaces(ScriptLine, TextPtr + 1);
        if (TextPtr >= static_cast<int32_t>(ScriptLine.size())) return;
    }
}

}  // namespace engine
