// The compiled form of script lines.
//
// A script line is parsed in place by the sentence executor, the dispatcher, the handlers and the two
// evaluators, each from a 1-based position. Every one of those parses is a pure function of the line's
// bytes and the position (only the values, never the parse, depend on the variables), so its outcome
// can be kept per position and reused at the next pass over the line:
// - the sentence keyword and the command keyword that stand at a position, resolved to their rows;
// - numeric expressions as postfix programs, string expressions as trees of terms, and variable
//   references as a name and an index program, each with the position where its parse ends.
// A part is compiled the first time it is parsed on a compiled line. One that the parse would reject
// (a syntax error) is never compiled: it always goes through the interpreter, which reports it. A
// compiled expression that fails at run time (an undefined variable, an overflow) has had no effect
// yet, since evaluation only reads the stores and builds its value in a buffer of its own that is
// emptied on the way out; the caller then runs the interpreter over the same text, which finds the
// same failure, writes the same lines and leaves the same position. So the compiled form changes no
// result, message or order of events; it only skips the parsing. The meaning of every operator and
// function lives in one place (operations.h), which both paths call.
//
// Compiling pays only when a line runs more than once: a line is interpreted the first time it runs
// and gets its compiled form the second time. What a compiled line keeps grows with its parts, never
// with its bytes: one slot per position at which a part was looked for.
//
// Compiled lines belong to a ScriptImage: one script file's bytes as last read. Loading a file whose
// bytes are those of its image keeps the image with everything compiled in it; a file that has been
// rewritten gets a new image, and the old one lives on while a frame still holds one of its lines.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/operations.h"
#include "engine/var_stores.h"

namespace engine {

class TScriptEngine;
struct FastForm;
struct ArgsCode;
struct ScriptImage;

// A command found at a position of a line: its handler, its form with compiled arguments (nullptr when
// it has none, dispatcher.cpp) and the length of its keyword. A line keeps the few it runs together,
// in the order they first ran, so a pass over it touches no table.
//
// A command also keeps what came after it the last time it ended normally: where it left the parse
// position (`after`), and what the end of a command made of that position (`resume`, and whether the
// command list ended there). Both are functions of the line's bytes alone, so when the next command
// ends at the same position the list goes on at `resume` without reading the separator again; `next`
// is the command found there (1 + its number, 0 while unknown).
struct CommandCode {
    void (*run)(TScriptEngine&) = nullptr;
    const FastForm* fast = nullptr;
    int32_t size = 0;
    int32_t pos = 0;   // the position of its keyword
    int32_t args = 0;  // its compiled argument list: 0 not looked at, kNone none, else 1 + its number
    ArgsCode* argsCode = nullptr;  // that list, once compiled
    bool ended = false;  // after, resume and ends hold once it has ended normally
    bool ends = false;
    int32_t after = 0;
    int32_t resume = 0;
    int32_t next = 0;
};

// One step of a numeric program. The operators and functions compute through operations.h.
struct NumOp {
    enum Kind : uint8_t {
        kConst,      // push a
        kVar,        // push the variable (name, index 0)
        kVarIndex,   // pop an index, push the variable (name, abs(index))
        kNegate,     // the leading "-" of a sum
        kArith,      // "+", "-", "*", "/": flags holds its NumOperator
        kCompare,    // a comparison: flags holds its Comparison
        kLogic,      // "&" or "%": flags holds its LogicOperator
        kAbs,
        kNot,        // "!("
        kLength,     // push the length of string expression a
        kDistance,   // lines of two line variables; flags: bit 0 first indexed, bit 1 second indexed
        kBetween,    // the same with columns
    };
    Kind kind = kConst;
    uint8_t flags = 0;
    uint16_t nameSize = 0;   // kVar, kVarIndex, kDistance/kBetween (first name)
    uint16_t name2Size = 0;  // kDistance/kBetween: second name
    uint32_t nameAt = 0;     // offset of the name in the line
    uint32_t name2At = 0;
    int32_t a = 0;           // kConst: the value; kLength: the string expression
    VarSlot<int32_t> slot;   // kVar: the element last found
};

struct NumProgram {
    uint32_t first = 0;  // in CompiledLine::numOps
    uint32_t count = 0;
    int32_t end = 0;     // the position after the expression
};

// One term of a string expression.
struct StrTerm {
    enum Kind : uint8_t { kLiteral, kVar, kFunction };
    Kind kind = kLiteral;
    const StrFunctionRow* function = nullptr;  // kFunction
    uint32_t at = 0;     // kLiteral: the bytes; kVar: the name (offsets into the line)
    uint32_t size = 0;
    int32_t index = -1;  // kVar: the index program, -1 for index 0
    int32_t sub[3] = {-1, -1, -1};  // kFunction: its string arguments' expressions, in order
    int32_t num[2] = {-1, -1};      // kFunction: its numeric arguments' programs, in order
    VarSlot<std::string> slot;      // kVar without index: the element last found
};

// A string expression: (operator, term) pairs, the first term's operator "+" onto the empty value.
struct StrExpr {
    uint32_t first = 0;  // in CompiledLine::strParts
    uint32_t count = 0;
    int32_t end = 0;
    bool joins = false;  // it only joins literals and variables without index ("a+','+b")
};
struct StrPart {
    StrOperator op = StrOperator::kConcat;
    uint32_t term = 0;
};

// The values of a compiled argument list (ArgsCode), by position: a string argument's value or a
// reference's name in text (views into the script line or the engine's kept buffers, valid until the
// next command), a numeric argument's value in num, a reference's index in index and, for a
// reference without index, slots for its element in the numeric and the string store (else
// nullptr). Only the fields of each argument's kind are set: a command's signature says which.
struct FastArgs {
    static constexpr int kMax = 3;
    std::array<std::string_view, kMax> text;
    std::array<int32_t, kMax> num;
    std::array<int32_t, kMax> index;
    std::array<VarSlot<int32_t>*, kMax> numSlot;
    std::array<VarSlot<std::string>*, kMax> strSlot;
};

// A variable reference name[index].
struct VarRefCode {
    uint32_t nameAt = 0;
    uint32_t nameSize = 0;
    int32_t index = -1;  // the index program, -1 for index 0
    int32_t end = 0;
};

// The argument list of a command whose arguments are all expressions and references:
// "(" the arguments of its signature, separated by ",", ")".
struct ArgsCode {
    static constexpr int kMax = FastArgs::kMax;
    enum Kind : uint8_t {
        kLiteral,  // a string expression that is one literal: its bytes are the value
        kString,   // another string expression: part is the expression
        kNumber,   // a numeric expression: part is the program
        kVar,      // a variable reference: part is the index program, -1 for index 0
    };
    // Each argument with what its evaluation needs at hand, so that reading it follows no table.
    struct Arg {
        Kind kind = kLiteral;
        uint32_t at = 0;    // kLiteral: the bytes; kVar: the name (offsets into the line)
        uint32_t size = 0;
        int32_t part = -1;
        // kVar without index: the element last used in each store the command may address.
        VarSlot<int32_t> num;
        VarSlot<std::string> str;
    };
    std::array<Arg, kMax> args{};
    uint8_t count = 0;
    bool strings = false;  // a string argument is read (which leaves the string evaluator's error clear)
    bool numbers = false;  // a numeric expression or an index is read (the same for the numeric one)
    int32_t end = 0;  // the position after the ")"
    // A list of literals and references without index gives the same values at every pass: they
    // are kept, made for the line text at readyFor (the line's bytes, which an image keeps in place).
    bool constant = false;
    const char* readyFor = nullptr;
    FastArgs ready;
};

class CompiledLine {
public:
    // What is known at one position. For each kind: 0 not looked at yet, kNone when there is nothing
    // to reuse (no keyword, or a parse that fails), else 1 + the row or the part's number.
    struct Slot {
        int32_t pos = 0;
        int32_t sentence = 0;
        int32_t keyword = 0;  // a CommandCode
        int32_t num = 0;
        int32_t str = 0;
        int32_t var = 0;
    };
    static constexpr int32_t kNone = -1;

    CompiledLine(ScriptImage* image, std::string_view text) : image_(image), size_(text.size()) {
#ifndef NDEBUG
        text_.assign(text);
#endif
    }
#ifndef NDEBUG
    // Debug builds check that the line given with the compiled form is the line it was made from.
    bool Holds(std::string_view text) const { return text == text_; }
#endif

    // The slot of a 1-based position within the line or just past its end, made at its first use;
    // nullptr for any other position. Slots are kept in position order; a pass over a line asks for
    // them in that order, often twice in a row for one position (a sentence and its first command),
    // and the next pass starts again at the first; so the slot last found, the one after it and the
    // first are tried before a search. The pointer is valid until the next call.
    Slot* At(int32_t pos) {
        if (last_ < slots_.size()) {
            if (slots_[last_].pos == pos) return &slots_[last_];
            if (last_ + 1 < slots_.size() && slots_[last_ + 1].pos == pos) return &slots_[++last_];
            if (slots_[0].pos == pos) return &slots_[last_ = 0];
        }
        return Find(pos);
    }
    ScriptImage* Image() const { return image_; }

    // Compiles the part that begins at pos in text (the line itself); -1 when the parse fails.
    int32_t CompileNum(std::string_view text, int32_t pos);
    int32_t CompileStr(std::string_view text, int32_t pos);
    int32_t CompileVar(std::string_view text, int32_t pos);
    // The argument list at pos (on its "(") of the kinds in signature ("SV": a string, a reference).
    int32_t CompileArgs(std::string_view text, int32_t pos, std::string_view signature);

    std::vector<NumOp> numOps;
    std::vector<NumProgram> numPrograms;
    std::vector<StrTerm> strTerms;
    std::vector<StrPart> strParts;
    std::vector<StrExpr> strExprs;
    std::vector<VarRefCode> varRefs;
    std::deque<ArgsCode> argLists;  // (a deque: a list stays where it is, so a command keeps its address)
    std::vector<CommandCode> commands;

private:
    Slot* Find(int32_t pos);  // At's search, making the slot when it is missing

    ScriptImage* image_;
    size_t size_;
    std::vector<Slot> slots_;
    size_t last_ = 0;
#ifndef NDEBUG
    std::string text_;
#endif
};

// One script file's bytes and the compiled forms of its lines that have run more than once.
struct ScriptImage {
    ScriptImage(std::string p, std::string b, size_t lineCount)
        : path(std::move(p)), bytes(std::move(b)), lines(lineCount), ran(lineCount, 0) {}
    // The compiled form of line i (whose text is text) as it starts to run: nullptr at its first run,
    // made at its second.
    CompiledLine* ToRun(size_t i, std::string_view text) {
        if (lines[i] != nullptr) return lines[i].get();
        if (ran[i] == 0) {
            ran[i] = 1;
            return nullptr;
        }
        lines[i] = std::make_unique<CompiledLine>(this, text);
        return lines[i].get();
    }
    std::string path;
    std::string bytes;

private:
    std::vector<std::unique_ptr<CompiledLine>> lines;  // one per line, never resized
    std::vector<uint8_t> ran;                          // the line has run once
};

// The images of the files that a run has loaded, by path.
class ScriptImages {
public:
    // The image for the bytes just read from path: the kept one when they are unchanged, else a new
    // one. `live` tells whether an image is still referred to (by the current line or a frame);
    // images that were replaced are freed once nothing refers to them.
    template <class Live>
    ScriptImage* Load(const std::string& path, std::string&& bytes, const std::vector<std::string>& text, Live&& live) {
        auto it = images_.find(path);
        if (it != images_.end() && it->second->bytes == bytes) return it->second.get();
        if (it != images_.end()) {
            retired_.push_back(std::move(it->second));
            std::erase_if(retired_, [&](const std::unique_ptr<ScriptImage>& img) { return !live(img.get()); });
        }
        auto image = std::make_unique<ScriptImage>(path, std::move(bytes), text.size());
        ScriptImage* raw = image.get();
        images_[path] = std::move(image);
        return raw;
    }
    // At the start of a run nothing refers to a replaced image any more.
    void ForgetRetired() { retired_.clear(); }

private:
    std::unordered_map<std::string, std::unique_ptr<ScriptImage>> images_;
    std::vector<std::unique_ptr<ScriptImage>> retired_;
};

}  // namespace engine
