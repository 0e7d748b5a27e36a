// Compiling the parts of a script line. Each compiler below follows its interpreter in expression.cpp,
// string_expression.cpp and TScriptEngine::ParseVarRef step by step, over the same bytes with the same
// scanner functions and the same operator and function tables (operations.h), so that it ends at the
// same position; where the interpreter would fail on the text itself, the compiler gives up and the
// part stays interpreted.
#include "engine/compiled_line.h"

#include <algorithm>

#include "engine/expression.h"
#include "engine/nesting.h"
#include "engine/scan.h"

namespace engine {

namespace {

// Deeper expressions stay interpreted: the evaluator's stack is a fixed array.
constexpr int kMaxDepth = 32;

// Makes a step with its kind and operand set and the rest at its defaults; callers add flags and
// name fields before or after they append it, as the kind needs.
NumOp Op(NumOp::Kind kind, int32_t a = 0) {
    NumOp op;
    op.kind = kind;
    op.a = a;
    return op;
}

// A recursive descent over one part of the line: p moves forward through the text while the
// methods append steps in postfix order, operands before their operator. Num and Str build their
// own result in a local vector and copy it to the line's tables once it is complete. What they
// return is a number into those tables, not an address, because the vectors move as they grow.
// After a failure p is left wherever the parse stopped, so a caller must not go on from it.
class Compiler {
public:
    Compiler(CompiledLine& line, std::string_view text) : line_(line), t_(text) {}

    // The numeric expression at p as a new program; -1 when its parse fails.
    int32_t Num(int32_t& p) {
        std::vector<NumOp> ops;
        int depth = 0;
        int maxDepth = 0;
        // maxDepth is the highest number of values the program holds at once. For "a+b*c" the
        // three pushes reach 3 before "*" and "+" bring the depth back to 1.
        if (!Logic(p, ops, depth, maxDepth) || maxDepth > kMaxDepth) return -1;
        // The start is taken here, after the parse, because parts nested in this one have appended
        // their own steps by now. On a fresh line "Length(a[2])" first stores the index 2 as
        // program 0 at step 0; the outer program then gets first = 1 and count = 1.
        const NumProgram prog{static_cast<uint32_t>(line_.numOps.size()), static_cast<uint32_t>(ops.size()), p};
        line_.numOps.insert(line_.numOps.end(), ops.begin(), ops.end());
        line_.numPrograms.push_back(prog);
        return static_cast<int32_t>(line_.numPrograms.size()) - 1;
    }

    // The string expression at p as a new expression; -1 when its parse fails.
    int32_t Str(int32_t& p) {
        // Counts on the same nesting_ as Logic, so strings inside numbers and numbers inside
        // strings add up to one depth.
        const NestingLevel level(nesting_);
        if (level.TooDeep()) return -1;
        std::vector<StrPart> parts;
        uint32_t term = 0;
        if (!Term(p, term)) return -1;
        parts.push_back({StrOperator::kConcat, term});
        StrOperator op;
        // There is no step over the operator here, unlike in the numeric loops: the next term
        // starts at the p that StrOperatorAt leaves.
        while (StrOperatorAt(t_, p, op)) {
            if (!Term(p, term)) return -1;
            parts.push_back({op, term});
        }
        StrExpr expr{static_cast<uint32_t>(line_.strParts.size()), static_cast<uint32_t>(parts.size()), p};
        // One function term, one indexed variable or one operator other than concatenation clears
        // joins: "a+','+b" sets it, "a[1]+','+b" does not.
        expr.joins = std::all_of(parts.begin(), parts.end(), [&](const StrPart& part) {
            const StrTerm& t = line_.strTerms[part.term];
            return part.op == StrOperator::kConcat &&
                   (t.kind == StrTerm::kLiteral || (t.kind == StrTerm::kVar && t.index < 0));
        });
        // Copied in one block so that first and count describe a contiguous run; a function term's
        // string arguments have already stored their own parts before this point.
        line_.strParts.insert(line_.strParts.end(), parts.begin(), parts.end());
        line_.strExprs.push_back(expr);
        return static_cast<int32_t>(line_.strExprs.size()) - 1;
    }

    // A reference name[index] at p, as TScriptEngine::ParseVarRef reads it.
    bool VarRef(int32_t& p, VarRefCode& ref) {
        if (!IsNameStart(t_, p)) return false;
        // Positions count from 1 and offsets from 0, so a name at position 5 is stored as 4. This
        // must come before ReadName, which moves p past the name.
        ref.nameAt = static_cast<uint32_t>(p - 1);
        ref.nameSize = static_cast<uint32_t>(ReadName(t_, p).size());
        ref.index = -1;
        if (ByteAt(t_, p) == '[') {
            ++p;
            // The index becomes a program of its own, since a reference has no step list to put it
            // in; Variable below places it inline instead.
            ref.index = Num(p);
            // A failed index has to end the parse here: its -1 would otherwise read as "no index"
            // and the reference would mean index 0.
            if (ref.index < 0 || ByteAt(t_, p) != ']') return false;
            ++p;
        }
        ref.end = p;
        return true;
    }

private:
    static void Push(int& depth, int& maxDepth, int n) {
        depth += n;
        if (depth > maxDepth) maxDepth = depth;
    }

    // Takes at most one logic operator, just as Compare takes at most one comparison. In
    // "a=1&b=2&c=3" the parse ends at the second "&", and whoever called decides whether that byte
    // may stand there. Further operators need parentheses.
    bool Logic(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth) {
        const NestingLevel level(nesting_);
        if (level.TooDeep()) return false;
        if (!Compare(p, ops, depth, maxDepth)) return false;
        LogicOperator logic;
        if (!LogicOperatorAt(t_, p, logic)) return true;
        ++p;
        if (!Compare(p, ops, depth, maxDepth)) return false;
        Binary(ops, depth, NumOp::kLogic, static_cast<uint8_t>(logic));
        return true;
    }

    bool Compare(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth) {
        if (!AddSub(p, ops, depth, maxDepth)) return false;
        const ComparisonOp* op = ComparisonAt(t_, p);
        if (op == nullptr) return true;
        // A comparison operator may be longer than one byte, so its own length is stepped over,
        // where the other numeric operators take a single step.
        p += static_cast<int32_t>(op->op.size());
        if (!AddSub(p, ops, depth, maxDepth)) return false;
        Binary(ops, depth, NumOp::kCompare, static_cast<uint8_t>(op->test));
        return true;
    }

    // The optional sign belongs to the first product alone: "-a*b+c" becomes a, b, *, negate, c,
    // +. The loop appends each operator right after its right operand, so sums group from the
    // left.
    bool AddSub(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth) {
        bool negate = false;
        if (ByteAt(t_, p) == '-') {
            negate = true;
            ++p;
        } else if (ByteAt(t_, p) == '+') {
            ++p;
        }
        if (!MulDiv(p, ops, depth, maxDepth)) return false;
        // Replaces the top value, so the depth stays as it is.
        if (negate) ops.push_back(Op(NumOp::kNegate));
        NumOperator op;
        while (AddOperatorAt(t_, p, op)) {
            ++p;
            if (!MulDiv(p, ops, depth, maxDepth)) return false;
            Binary(ops, depth, NumOp::kArith, static_cast<uint8_t>(op));
        }
        return true;
    }

    // Groups from the left like AddSub: "8/2*3" becomes 8, 2, /, 3, *, which is (8/2)*3.
    bool MulDiv(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth) {
        if (!Factor(p, ops, depth, maxDepth)) return false;
        NumOperator op;
        while (MulOperatorAt(t_, p, op)) {
            ++p;
            if (!Factor(p, ops, depth, maxDepth)) return false;
            Binary(ops, depth, NumOp::kArith, static_cast<uint8_t>(op));
        }
        return true;
    }

    // An operator on the two values on top of the stack.
    static void Binary(std::vector<NumOp>& ops, int& depth, NumOp::Kind kind, uint8_t flags) {
        NumOp op = Op(kind);
        op.flags = flags;
        ops.push_back(op);
        // Two operands go and one result comes; the maximum cannot rise here, so Push is not
        // needed.
        --depth;
    }

    // On success a factor leaves exactly one more value on the stack than before, which Binary's
    // count relies on. The order of the tests matters: a name that starts with a capital letter
    // reaches Variable only after the function keywords have been tried.
    bool Factor(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth) {
        const int first = ByteAt(t_, p);
        if (first >= 'a' && first <= 'z') return Variable(p, ops, depth, maxDepth);
        if (first >= '0' && first <= '9') {
            ops.push_back(Op(NumOp::kConst, ReadNumber(t_, p)));
            Push(depth, maxDepth, 1);
            return true;
        }
        if (MatchAt(t_, p, "Distance")) {
            p += 8;
            return Distance(p, ops, depth, maxDepth, NumOp::kDistance);
        }
        if (MatchAt(t_, p, "Between")) {
            p += 7;
            return Distance(p, ops, depth, maxDepth, NumOp::kBetween);
        }
        if (MatchAt(t_, p, "Length")) {
            p += 6 + 1;  // the opening parenthesis, unchecked
            const int32_t s = Str(p);
            if (s < 0) return false;
            ++p;  // the closing parenthesis, unchecked
            // The string is a separate expression in the line's tables and this step carries its
            // number, so its evaluation takes no room on the numeric stack.
            ops.push_back(Op(NumOp::kLength, s));
            Push(depth, maxDepth, 1);
            return true;
        }
        if (MatchAt(t_, p, "Abs")) {
            p += 3 + 1;
            if (!Logic(p, ops, depth, maxDepth)) return false;
            ++p;
            // The argument's steps are already in this same program; Abs turns their one result
            // into another, so the depth does not change. The same holds for kNot below.
            ops.push_back(Op(NumOp::kAbs));
            return true;
        }
        if (MatchAt(t_, p, "!(")) {
            p += 2;
            if (!Logic(p, ops, depth, maxDepth) || ByteAt(t_, p) != ')') return false;
            ++p;
            ops.push_back(Op(NumOp::kNot));
            return true;
        }
        if (first == '(') {
            // Parentheses leave no step behind, because the order of the steps holds the grouping:
            // "(a+b)*c" becomes a, b, +, c, *.
            ++p;
            if (!Logic(p, ops, depth, maxDepth)) return false;
            ++p;
            return true;
        }
        if (IsNameStart(t_, p)) return Variable(p, ops, depth, maxDepth);
        if (IsNumChar(t_, p)) {
            ops.push_back(Op(NumOp::kConst, ReadNumber(t_, p)));
            Push(depth, maxDepth, 1);
            return true;
        }
        return false;
    }

    bool Variable(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth) {
        const auto at = static_cast<uint32_t>(p - 1);
        const std::string_view name = ReadName(t_, p);
        // NumOp keeps the name's length in 16 bits; a longer name would be cut and could match
        // another variable, so such a part stays interpreted.
        if (name.size() > UINT16_MAX) return false;
        NumOp op = Op(NumOp::kVar);
        op.nameSize = static_cast<uint16_t>(name.size());
        op.nameAt = at;
        if (ByteAt(t_, p) == '[') {
            ++p;
            // The index goes into the same program ahead of the variable: "a[i+1]" becomes i, 1,
            // +, then kVarIndex for a. That step pops the index and pushes the value, so no Push
            // follows.
            if (!Logic(p, ops, depth, maxDepth) || ByteAt(t_, p) != ']') return false;
            ++p;
            op.kind = NumOp::kVarIndex;
            ops.push_back(op);
            return true;
        }
        ops.push_back(op);
        Push(depth, maxDepth, 1);
        return true;
    }

    // Distance( and Between(: two references, each read as TScriptEngine::ParseVarRef reads it; their
    // index expressions run before the two lookups.
    bool Distance(int32_t& p, std::vector<NumOp>& ops, int& depth, int& maxDepth, NumOp::Kind kind) {
        if (ByteAt(t_, p) != '(') return false;
        ++p;
        NumOp op = Op(kind);
        // The final step takes none, one or two indexes from the stack and leaves one value, so
        // the depth is reset from here instead of being counted down. From base 0,
        // "Distance(a[1],b[2])" climbs to 2 and ends at 1, with flags 3; without indexes it goes
        // straight to 1.
        const int base = depth;
        for (int which = 0; which < 2; ++which) {
            if (!IsNameStart(t_, p)) return false;
            const auto at = static_cast<uint32_t>(p - 1);
            const size_t size = ReadName(t_, p).size();
            if (size > UINT16_MAX) return false;
            if (which == 0) {
                op.nameAt = at;
                op.nameSize = static_cast<uint16_t>(size);
            } else {
                op.name2At = at;
                op.name2Size = static_cast<uint16_t>(size);
            }
            if (ByteAt(t_, p) == '[') {
                ++p;
                if (!Logic(p, ops, depth, maxDepth) || ByteAt(t_, p) != ']') return false;
                ++p;
                // Tells the evaluator which indexes lie on the stack. With both bits set the
                // second name's index is on top.
                op.flags |= static_cast<uint8_t>(1 << which);
            }
            if (ByteAt(t_, p) != (which == 0 ? ',' : ')')) return false;
            ++p;
        }
        ops.push_back(op);
        depth = base;
        Push(depth, maxDepth, 1);
        return true;
    }

    bool Term(int32_t& p, uint32_t& out) {
        StrTerm term;
        const int first = ByteAt(t_, p);
        if (first >= 'a' && first <= 'z') return VarTerm(p, out);
        if (first == '"' || first == '\'') {
            std::string_view literal;
            const int32_t open = p;
            if (!ReadLiteral(t_, p, literal)) return false;
            term.kind = StrTerm::kLiteral;
            term.at = static_cast<uint32_t>(open);  // the byte after the opening quote, from 0
            term.size = static_cast<uint32_t>(literal.size());
            return Add(term, out);
        }
        // These are the only initials for which the function table is searched; a function added
        // there with another first letter would need it listed here too.
        if (first != 'L' && first != 'U' && first != 'R' && first != 'M') {
            if (IsNameStart(t_, p)) return VarTerm(p, out);
            return false;
        }
        const StrFunctionRow* row = StrFunctionAt(t_, p);
        if (row == nullptr) return VarTerm(p, out);
        // The arguments as the interpreter reads them (TStringExpression::FunctionTerm).
        term.kind = StrTerm::kFunction;
        term.function = row;
        // Nothing steps over a "(" here: the first argument is read directly where the keyword's
        // bytes end.
        p += static_cast<int32_t>(row->keyword.size());
        size_t s = 0;
        size_t n = 0;
        // Strings and numbers are numbered separately, so the signature "SNN" fills sub[0], num[0]
        // and num[1]. Letters other than 'S' count as numeric, and a row may have at most three
        // strings and two numbers, the sizes of the arrays in StrTerm.
        for (size_t i = 0; i < row->args.size(); ++i) {
            if (i > 0) {
                if (row->checked && ByteAt(t_, p) != ',') return false;
                ++p;
            }
            if (row->args[i] == 'S') {
                if ((term.sub[s++] = Str(p)) < 0) return false;
            } else if ((term.num[n++] = Num(p)) < 0) {
                return false;
            }
        }
        if (row->checked && ByteAt(t_, p) != ')') return false;
        ++p;
        return Add(term, out);
    }

    bool VarTerm(int32_t& p, uint32_t& out) {
        VarRefCode ref;
        if (!VarRef(p, ref)) return false;
        StrTerm term;
        term.kind = StrTerm::kVar;
        term.at = ref.nameAt;
        term.size = ref.nameSize;
        term.index = ref.index;
        return Add(term, out);
    }

    // Reports success in all cases so that Term and VarTerm can return it directly.
    bool Add(const StrTerm& term, uint32_t& out) {
        out = static_cast<uint32_t>(line_.strTerms.size());
        line_.strTerms.push_back(term);
        return true;
    }

    CompiledLine& line_;
    // Read during compilation only; the compiled parts keep offsets into the line, not pointers.
    std::string_view t_;
    // Nesting counted as the evaluators count it (Logic and Str for theirs), from the part's start: a
    // part nested deeper than they read stays interpreted, and they report it.
    int32_t nesting_ = 0;
};

}  // namespace

CompiledLine::Slot* CompiledLine::Find(int32_t pos) {
    // The position just past the end is allowed: a line of 10 bytes has slots for 1 to 11.
    if (pos < 1 || static_cast<size_t>(pos) > size_ + 1) return nullptr;
    auto it = std::lower_bound(slots_.begin(), slots_.end(), pos, [](const Slot& s, int32_t p) { return s.pos < p; });
    if (it == slots_.end() || it->pos != pos) {
        Slot made;
        made.pos = pos;
        // Inserting at the place the search found keeps the slots sorted, which the search depends
        // on, but shifts those behind it and may move them all; hence a slot pointer does not
        // outlive the next call.
        it = slots_.insert(it, made);
    }
    // Lets the next At try this slot and its successor before searching.
    last_ = static_cast<size_t>(it - slots_.begin());
    return &*it;
}

// pos is a copy, so the caller's position does not move; the place where the parse ended is kept
// in the program's end.
int32_t CompiledLine::CompileNum(std::string_view text, int32_t pos) {
    return Compiler(*this, text).Num(pos);
}

int32_t CompiledLine::CompileStr(std::string_view text, int32_t pos) {
    return Compiler(*this, text).Str(pos);
}

int32_t CompiledLine::CompileVar(std::string_view text, int32_t pos) {
    VarRefCode ref;
    if (!Compiler(*this, text).VarRef(pos, ref)) return -1;
    varRefs.push_back(ref);
    return static_cast<int32_t>(varRefs.size()) - 1;
}

int32_t CompiledLine::CompileArgs(std::string_view text, int32_t pos, std::string_view signature) {
    ArgsCode args;
    // The signature must fit the fixed array of arguments, and pos must stand on the "(".
    if (signature.size() > static_cast<size_t>(ArgsCode::kMax) || ByteAt(text, pos) != '(') return -1;
    Compiler c(*this, text);
    ++pos;
    for (size_t i = 0; i < signature.size(); ++i) {
        if (i > 0) {
            if (ByteAt(text, pos) != ',') return -1;
            ++pos;
        }
        ArgsCode::Arg& arg = args.args[i];
        switch (signature[i]) {
        case 'S': {
            arg.kind = ArgsCode::kString;
            if ((arg.part = c.Str(pos)) < 0) return -1;
            const StrExpr& expr = strExprs[static_cast<size_t>(arg.part)];
            const StrTerm& first = strTerms[strParts[expr.first].term];
            // A lone literal needs no evaluation, so its bytes are copied into the argument: 'ab'
            // becomes kLiteral, while 'a'+'b' stays kString although its value never changes.
            if (expr.count == 1 && first.kind == StrTerm::kLiteral) {
                arg.kind = ArgsCode::kLiteral;
                arg.at = first.at;
                arg.size = first.size;
            }
            break;
        }
        case 'N':
            arg.kind = ArgsCode::kNumber;
            if ((arg.part = c.Num(pos)) < 0) return -1;
            break;
        // Signature letters other than 'S' and 'N' are taken as references.
        default: {
            VarRefCode ref;
            if (!c.VarRef(pos, ref)) return -1;
            arg.kind = ArgsCode::kVar;
            arg.at = ref.nameAt;
            arg.size = ref.nameSize;
            arg.part = ref.index;
            break;
        }
        }
    }
    // An empty signature arrives here straight after the "(", so "()" gives a list with count 0
    // and an end just past the ")".
    if (ByteAt(text, pos) != ')') return -1;
    args.count = static_cast<uint8_t>(signature.size());
    args.end = pos + 1;
    // Starts true and is cleared by the first argument that needs evaluation. For the signature
    // "SV", ('x',a) sets strings and keeps constant; ('x',a[1]) also sets numbers, because of the
    // index, and clears constant.
    args.constant = true;
    for (size_t i = 0; i < signature.size(); ++i) {
        const ArgsCode::Arg& arg = args.args[i];
        args.strings = args.strings || arg.kind == ArgsCode::kLiteral || arg.kind == ArgsCode::kString;
        args.numbers = args.numbers || arg.kind == ArgsCode::kNumber || (arg.kind == ArgsCode::kVar && arg.part >= 0);
        args.constant = args.constant && (arg.kind == ArgsCode::kLiteral || (arg.kind == ArgsCode::kVar && arg.part < 0));
    }
    // Stored once the whole list has parsed, so a list in argLists is never partial.
    argLists.push_back(args);
    return static_cast<int32_t>(argLists.size()) - 1;
}

}  // namespace engine
