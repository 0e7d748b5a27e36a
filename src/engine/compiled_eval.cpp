// Evaluating the compiled parts of the current script line. Each step computes through the same
// functions as the interpreter (operations.h) and gives up wherever the interpreter would fail,
// leaving nothing changed (a string value is emptied); the caller then interprets the part, which
// reports the failure exactly as it always has.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/engine.h"

namespace engine {

namespace {

constexpr int kStack = 40;  // above the deepest program the compiler accepts

// The number of the part that a slot's field names, compiling it at its first use; -1 when the part
// is not compiled.
template <class Compile>
int32_t PartOf(int32_t& field, Compile&& compile) {
    if (field == 0) {
        const int32_t id = compile();
        field = id < 0 ? CompiledLine::kNone : id + 1;
    }
    return field < 0 ? -1 : field - 1;
}

}  // namespace

CompiledLine::Slot* TScriptEngine::PartSlotAt(std::string_view text, int32_t pos) {
    // A compiled part counts its nesting from its own start, so it stands in for the interpreter only
    // where nothing encloses it: inside an expression being interpreted, its parts are interpreted
    // too, and the depth they reach is the interpreter's.
    if (Stores.Nesting > 0) return nullptr;
    return SlotAt(text, pos);
}

struct TScriptEngine::ScratchGuard {
    explicit ScratchGuard(TScriptEngine& e) : engine(e), text(e.TakeScratch()) {}
    ~ScratchGuard() {
        if (text) --engine.scratchUsed_;
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;
    TScriptEngine& engine;
    std::string* text;
};

std::string* TScriptEngine::TakeScratch() {
    // Deeper nesting takes another string: the deque keeps the ones in use where they are.
    if (scratchUsed_ == scratch_.size()) scratch_.emplace_back();
    std::string* s = &scratch_[scratchUsed_++];
    s->clear();
    return s;
}

void TScriptEngine::AttachCompiledLine() {
    // A frame pushed while its line ran for the first time holds no compiled form: a For loop's
    // frame is pushed by the For sentence, which runs once, so without this its condition would be
    // parsed from the text at every pass. The line's compiled form belongs to the current image when
    // the frame's text is still that line's text (a caller's file may have been rewritten meanwhile).
    if (line_ != nullptr || image_ == nullptr || Ctx.LinePtr < 0) return;
    const auto at = static_cast<size_t>(Ctx.LinePtr);
    if (at >= Run.Lines().size() || Run.Lines()[at] != Ctx.ScriptLine) return;
    line_ = image_->ToRun(at, Run.Lines()[at]);
}

bool TScriptEngine::ImageInUse(const ScriptImage* image) const {
    if (line_ != nullptr && line_->Image() == image) return true;
    // Slots above the stack pointer count too: SaveContext compares their line with the current
    // one, which must never meet a freed line at a reused address.
    for (const TStack& f : Run.Frames) {
        if (f.Compiled != nullptr && f.Compiled->Image() == image) return true;
    }
    return false;
}

bool TScriptEngine::CompiledNum(std::string_view text, int32_t& pos, int32_t& value) {
    CompiledLine::Slot* slot = PartSlotAt(text, pos);
    if (slot == nullptr) return false;
    const int32_t id = PartOf(slot->num, [&] { return line_->CompileNum(text, pos); });
    int32_t v = 0;
    if (id < 0 || !RunNum(text, id, v)) return false;
    value = v;
    pos = line_->numPrograms[static_cast<size_t>(id)].end;
    return true;
}

bool TScriptEngine::CompiledStr(std::string_view text, int32_t& pos, std::string& value) {
    CompiledLine::Slot* slot = PartSlotAt(text, pos);
    if (slot == nullptr) return false;
    const int32_t id = PartOf(slot->str, [&] { return line_->CompileStr(text, pos); });
    if (id < 0) return false;
    const StrExpr& expr = line_->strExprs[static_cast<size_t>(id)];
    if (expr.count == 1) {
        // A single literal, as most arguments are.
        const StrTerm& term = line_->strTerms[line_->strParts[expr.first].term];
        if (term.kind == StrTerm::kLiteral) {
            value.assign(text.substr(term.at, term.size));
            pos = expr.end;
            return true;
        }
    }
    const int32_t end = expr.end;
    // Built aside and taken over only when the whole expression has a value, so that giving up
    // changes nothing.
    ScratchGuard built(*this);
    if (!RunStr(text, id, *built.text)) return false;
    value.swap(*built.text);
    pos = end;
    return true;
}

bool TScriptEngine::CompiledVar(std::string_view text, int32_t& pos, int32_t& index, std::string_view& name) {
    CompiledLine::Slot* slot = PartSlotAt(text, pos);
    if (slot == nullptr) return false;
    const int32_t id = PartOf(slot->var, [&] { return line_->CompileVar(text, pos); });
    if (id < 0) return false;
    const VarRefCode& ref = line_->varRefs[static_cast<size_t>(id)];
    int32_t i = 0;
    if (ref.index >= 0) {
        if (!RunNum(text, ref.index, i)) return false;
        i = Abs32(i);
    }
    index = i;
    name = text.substr(ref.nameAt, ref.nameSize);
    pos = ref.end;
    return true;
}

void TScriptEngine::CompileArgsOnce(CommandCode& command, std::string_view signature) {
    const int32_t id =
        PartOf(command.args, [&] { return line_->CompileArgs(Ctx.ScriptLine, command.pos + command.size, signature); });
    if (id >= 0) command.argsCode = &line_->argLists[static_cast<size_t>(id)];
}

const FastArgs* TScriptEngine::EvaluateArgs(CommandCode& command, std::string_view signature, int32_t& end) {
    if (command.args == 0) CompileArgsOnce(command, signature);
    ArgsCode* const code = command.argsCode;
    if (code == nullptr) return nullptr;
    const std::string_view text = Ctx.ScriptLine;
    FastArgs& args = code->constant ? code->ready : fastArgs_;
    // (the offsets lie within the line they were compiled from, which text is)
    const auto at = [&](const ArgsCode::Arg& arg) { return std::string_view(text.data() + arg.at, arg.size); };
    for (size_t i = 0; i < code->count; ++i) {
        ArgsCode::Arg& arg = code->args[i];
        switch (arg.kind) {
        case ArgsCode::kLiteral:
            args.text[i] = at(arg);
            break;
        case ArgsCode::kString: {
            // An argument that joins literals and plain variables is laid out in bytes of its own,
            // which need no zero fill before they are written.
            StrPieces pieces;
            const int gathered = GatherStr(text, line_->strExprs[static_cast<size_t>(arg.part)], pieces);
            if (gathered < 0) return nullptr;
            if (gathered > 0) {
                ArgBytes& bytes = argBytes_[i];
                if (bytes.data == nullptr || bytes.capacity < pieces.total) {
                    bytes.capacity = std::max({pieces.total, 2 * bytes.capacity, size_t{64}});
                    bytes.data = std::make_unique_for_overwrite<char[]>(bytes.capacity);
                }
                pieces.CopyTo(bytes.data.get());
                args.text[i] = std::string_view(bytes.data.get(), pieces.total);
                break;
            }
            std::string& value = argText_[i];
            value.clear();
            if (!RunStr(text, arg.part, value)) return nullptr;
            args.text[i] = value;
            break;
        }
        case ArgsCode::kNumber:
            if (!RunNum(text, arg.part, args.num[i])) return nullptr;
            break;
        case ArgsCode::kVar: {
            int32_t index = 0;
            if (arg.part >= 0) {
                if (!RunNum(text, arg.part, index)) return nullptr;
                index = Abs32(index);
                args.numSlot[i] = nullptr;
                args.strSlot[i] = nullptr;
            } else {
                // Always the same variable: the command may keep its element in these slots.
                args.numSlot[i] = &arg.num;
                args.strSlot[i] = &arg.str;
            }
            args.text[i] = at(arg);
            args.index[i] = index;
            break;
        }
        }
    }
    if (code->constant) code->readyFor = text.data();
    ArgsRead(*code, end);
    return &args;
}

bool TScriptEngine::RunNum(std::string_view text, int32_t program, int32_t& value) {
    const NumProgram prog = line_->numPrograms[static_cast<size_t>(program)];
    int32_t st[kStack];
    int sp = 0;
    const TNumArray& vars = Stores.NumEval.Variables;
    // Nothing below adds steps to the line, so the steps stay where they are.
    NumOp* const ops = line_->numOps.data() + prog.first;
    for (uint32_t i = 0; i < prog.count; ++i) {
        NumOp& op = ops[i];
        switch (op.kind) {
        case NumOp::kConst:
            st[sp++] = op.a;
            break;
        case NumOp::kVar: {
            const int32_t* v = vars.Lookup(text.substr(op.nameAt, op.nameSize), 0, op.slot);
            if (v == nullptr) return false;
            st[sp++] = *v;
            break;
        }
        case NumOp::kVarIndex: {
            int32_t v = 0;
            if (!vars.GetValue(text.substr(op.nameAt, op.nameSize), Abs32(st[sp - 1]), v)) return false;
            st[sp - 1] = v;
            break;
        }
        case NumOp::kNegate:
            if (Negate(st[sp - 1]) != NumFault::kNone) return false;
            break;
        case NumOp::kArith:
            if (ApplyNum(static_cast<NumOperator>(op.flags), st[sp - 2], st[sp - 1]) != NumFault::kNone) return false;
            --sp;
            break;
        case NumOp::kCompare:
            st[sp - 2] = ApplyComparison(static_cast<Comparison>(op.flags), st[sp - 2], st[sp - 1]);
            --sp;
            break;
        case NumOp::kLogic:
            st[sp - 2] = ApplyLogic(static_cast<LogicOperator>(op.flags), st[sp - 2], st[sp - 1]);
            --sp;
            break;
        case NumOp::kAbs:
            st[sp - 1] = Abs32(st[sp - 1]);
            break;
        case NumOp::kNot:
            st[sp - 1] = Not(st[sp - 1]);
            break;
        case NumOp::kLength: {
            ScratchGuard s(*this);
            if (!RunStr(text, op.a, *s.text)) return false;
            st[sp++] = static_cast<int32_t>(s.text->size());
            break;
        }
        case NumOp::kDistance:
        case NumOp::kBetween: {
            const int32_t second = (op.flags & 2) ? Abs32(st[--sp]) : 0;
            const int32_t first = (op.flags & 1) ? Abs32(st[--sp]) : 0;
            TTextPos a;
            TTextPos b;
            if (!Stores.LineVars.GetValue(text.substr(op.nameAt, op.nameSize), first, a) ||
                !Stores.LineVars.GetValue(text.substr(op.name2At, op.name2Size), second, b)) {
                return false;
            }
            st[sp++] = op.kind == NumOp::kBetween ? PositionDifference(a.Column, b.Column)
                                                  : PositionDifference(a.Line, b.Line);
            break;
        }
        }
    }
    value = st[0];
    return true;
}

int TScriptEngine::GatherStr(std::string_view text, const StrExpr& e, StrPieces& p) {
    if (!e.joins || e.count > StrPieces::kMax) return 0;
    p.total = 0;
    for (uint32_t n = 0; n < e.count; ++n) {
        StrTerm& term = line_->strTerms[line_->strParts[e.first + n].term];
        const std::string_view bytes(text.data() + term.at, term.size);
        if (term.kind == StrTerm::kLiteral) {
            p.piece[n] = bytes;
        } else {
            const std::string* v = Stores.StrEval.Lookup(bytes, 0, term.slot);
            if (v == nullptr) return -1;
            p.piece[n] = *v;
        }
        p.total += p.piece[n].size();
    }
    p.count = e.count;
    return 1;
}

namespace {

// Copies n bytes: the short pieces that joined strings are mostly made of (a comma, a field) are
// copied by a few overlapping moves, without a call.
inline void CopyBytes(char* out, const char* in, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(out, in, n);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, in, 8);
        std::memcpy(&b, in + n - 8, 8);
        std::memcpy(out, &a, 8);
        std::memcpy(out + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, in, 4);
        std::memcpy(&b, in + n - 4, 4);
        std::memcpy(out, &a, 4);
        std::memcpy(out + n - 4, &b, 4);
    } else if (n > 0) {
        // 1 to 3 bytes: the first, the middle and the last (some of them the same byte)
        const char first = in[0], middle = in[n / 2], last = in[n - 1];
        out[0] = first;
        out[n / 2] = middle;
        out[n - 1] = last;
    }
}

}  // namespace

void TScriptEngine::StrPieces::CopyTo(char* out) const {
    for (uint32_t i = 0; i < count; ++i) {
        CopyBytes(out, piece[i].data(), piece[i].size());
        out += piece[i].size();
    }
}

bool TScriptEngine::RunStr(std::string_view text, int32_t expr, std::string& value) {
    const StrExpr e = line_->strExprs[static_cast<size_t>(expr)];
    const size_t base = value.size();
    // Most expressions only join literals and plain variables ("a+','+b"): their pieces are found
    // first and the value grows once, instead of once per piece.
    StrPieces pieces;
    if (const int gathered = GatherStr(text, e, pieces); gathered != 0) {
        if (gathered < 0) return false;
        value.resize(base + pieces.total);
        pieces.CopyTo(value.data() + base);
        return true;
    }
    for (uint32_t i = 0; i < e.count; ++i) {
        const StrPart part = line_->strParts[e.first + i];
        if (part.op == StrOperator::kConcat) {
            // Literals and plain variables, which most expressions join, are appended here.
            StrTerm& term = line_->strTerms[part.term];
            if (term.kind == StrTerm::kLiteral) {
                value.append(text.data() + term.at, term.size);
                continue;
            }
            if (term.kind == StrTerm::kVar && term.index < 0) {
                const std::string* v = Stores.StrEval.Lookup(text.substr(term.at, term.size), 0, term.slot);
                if (v == nullptr) return false;
                value.append(*v);
                continue;
            }
            if (!RunTerm(text, part.term, value)) return false;
            continue;
        }
        ScratchGuard u(*this);
        if (!RunTerm(text, part.term, *u.text)) return false;
        ApplyStr(part.op, value, base, *u.text);
    }
    return true;
}

bool TScriptEngine::RunTerm(std::string_view text, uint32_t index, std::string& value) {
    StrTerm& term = line_->strTerms[index];
    switch (term.kind) {
    case StrTerm::kLiteral:
        value.append(text.substr(term.at, term.size));
        return true;
    case StrTerm::kVar: {
        const std::string_view name = text.substr(term.at, term.size);
        if (term.index < 0) {
            const std::string* v = Stores.StrEval.Lookup(name, 0, term.slot);
            if (v == nullptr) return false;
            value += *v;
            return true;
        }
        int32_t i = 0;
        if (!RunNum(text, term.index, i)) return false;
        const std::string* v = Stores.StrEval.Lookup(name, Abs32(i));
        if (v == nullptr) return false;
        value += *v;
        return true;
    }
    case StrTerm::kFunction:
        break;
    }
    // The arguments in the order of the function's row, each string into a buffer of its own.
    const StrFunctionRow& row = *term.function;
    ScratchGuard a(*this);
    ScratchGuard b(*this);
    ScratchGuard c(*this);
    std::string* const buffers[3] = {a.text, b.text, c.text};
    StrFunctionArgs args;
    size_t s = 0;
    size_t n = 0;
    for (const char kind : row.args) {
        if (kind == 'S') {
            if (!RunStr(text, term.sub[s], *buffers[s])) return false;
            args.s[s] = *buffers[s];
            ++s;
        } else if (!RunNum(text, term.num[n], args.n[n])) {
            return false;
        } else {
            ++n;
        }
    }
    AppendStrFunction(row.function, args, value);
    return true;
}

}  // namespace engine
