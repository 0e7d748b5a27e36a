// The numeric evaluator. Five levels: logic ("&", "%"), comparison, additive, multiplicative and
// factor. What each operator and function computes, and when it fails, is in operations.h.
#include "engine/expression.h"

#include "engine/engine.h"
#include "engine/nesting.h"
#include "engine/scan.h"

namespace engine {

// Parses and computes in one pass over the line, building no tree. Each level asks the next
// tighter one for its operands, moves the shared position past what it has read and hands its
// value back through v, while parentheses and array indexes start again at Logic. The first
// failure stores Error and its message, and the false result then ends each level above. That
// state belongs to the object, so it must be read before the next Evaluate clears it.
bool TExpression::Fail(std::string message) {
    Error = true;
    ErrorMessage = std::move(message);
    return false;
}

// The text is parsed only when CompiledNum declines. A returned 0 may be a real result, so callers
// tell failure by Error alone.
int32_t TExpression::Evaluate(std::string_view text, int32_t& pos) {
    Error = false;
    ErrorMessage.clear();
    int32_t v = 0;
    if (owner_.CompiledNum(text, pos, v)) return v;
    if (!Logic(text, pos, v)) return 0;
    return v;
}

// Every expression, the whole one and each nested one, is read here: one level of nesting each.
bool TExpression::Logic(std::string_view t, int32_t& p, int32_t& v) {
    const NestingLevel level(owner_.Stores.Nesting);
    if (level.TooDeep()) return Fail("Expression Error");
    if (!Compare(t, p, v)) return false;
    LogicOperator op;
    // At most one operator is taken per level and there is no short cut: the right side is
    // evaluated, and can fail, even when the left side already decides the result. A second logic
    // operator stays unread unless parentheses open a new level.
    if (!LogicOperatorAt(t, p, op)) return true;
    ++p;
    int32_t w = 0;
    if (!Compare(t, p, w)) return false;
    v = ApplyLogic(op, v, w);
    return true;
}

bool TExpression::Compare(std::string_view t, int32_t& p, int32_t& v) {
    if (!AddSub(t, p, v)) return false;
    const ComparisonOp* op = ComparisonAt(t, p);
    if (op == nullptr) return true;
    p += static_cast<int32_t>(op->op.size());
    int32_t w = 0;
    if (!AddSub(t, p, w)) return false;
    v = ApplyComparison(op->test, v, w);
    return true;
}

bool TExpression::AddSub(std::string_view t, int32_t& p, int32_t& v) {
    bool negate = false;
    if (ByteAt(t, p) == '-') {
        negate = true;
        ++p;
    } else if (ByteAt(t, p) == '+') {
        ++p;
    }
    int32_t acc = 0;
    if (!MulDiv(t, p, acc)) return false;
    // The sign covers the whole first term, not just its first factor: -2*3 reads 6 and negates it
    // to -6. It is applied before the loop, so -2+5 gives 3.
    if (negate) {
        if (const NumFault fault = Negate(acc); fault != NumFault::kNone) return Fail(fault);
    }
    NumOperator op;
    // Terms are folded from left to right: 10-3-2 takes acc from 10 to 7 to 5. v is written only
    // after the last term.
    while (AddOperatorAt(t, p, op)) {
        ++p;
        int32_t w = 0;
        if (!MulDiv(t, p, w)) return false;
        if (const NumFault fault = ApplyNum(op, acc, w); fault != NumFault::kNone) return Fail(fault);
    }
    v = acc;
    return true;
}

bool TExpression::MulDiv(std::string_view t, int32_t& p, int32_t& v) {
    int32_t acc = 0;
    if (!Factor(t, p, acc)) return false;
    NumOperator op;
    // Ends at the first byte that is no multiplicative operator; in 2*3+4 it hands back 6 with p
    // on the +, which AddSub then picks up.
    while (MulOperatorAt(t, p, op)) {
        ++p;
        int32_t w = 0;
        if (!Factor(t, p, w)) return false;
        if (const NumFault fault = ApplyNum(op, acc, w); fault != NumFault::kNone) return Fail(fault);
    }
    v = acc;
    return true;
}

bool TExpression::Factor(std::string_view t, int32_t& p, int32_t& v) {
    v = 0;
    const int first = ByteAt(t, p);
    if (first >= 'a' && first <= 'z') return VariableFactor(t, p, v);  // no function begins so
    if (first >= '0' && first <= '9') {
        v = ReadNumber(t, p);
        return true;
    }
    // Function words are tested before names, so a variable called Length or Abs cannot be read
    // here.
    if (MatchAt(t, p, "Distance")) {
        p += 8;
        return DistanceFunc(t, p, v, false);
    }
    if (MatchAt(t, p, "Between")) {
        p += 7;
        return DistanceFunc(t, p, v, true);
    }
    if (MatchAt(t, p, "Length")) {
        p += 6;
        return LengthFunc(t, p, v);
    }
    if (MatchAt(t, p, "Abs")) {
        p += 3 + 1;  // the opening parenthesis, unchecked
        int32_t w = 0;
        if (!Logic(t, p, w)) return false;
        ++p;  // the closing parenthesis, unchecked
        v = Abs32(w);
        return true;
    }
    if (MatchAt(t, p, "!(")) {
        p += 2;
        int32_t w = 0;
        if (!Logic(t, p, w)) return false;
        if (ByteAt(t, p) != ')') return Fail("! \")\" Error");
        ++p;
        v = Not(w);
        return true;
    }
    if (ByteAt(t, p) == '(') {
        ++p;
        if (!Logic(t, p, v)) return false;
        ++p;  // the closing parenthesis, unchecked
        return true;
    }
    if (IsNameStart(t, p)) return VariableFactor(t, p, v);
    if (IsNumChar(t, p)) {
        v = ReadNumber(t, p);
        return true;
    }
    return Fail("Expression Error");
}

bool TExpression::DistanceFunc(std::string_view t, int32_t& p, int32_t& v, bool columns) {
    if (ByteAt(t, p) != '(') return Fail("Expression \"(\" Error");
    ++p;
    std::string a;
    std::string b;
    int32_t ia = 0;
    int32_t ib = 0;
    // A reference that fails has written its own error line; the evaluation fails with it (keeping
    // the message of a failed index expression, which has already set Error).
    if (!owner_.ParseVarRef(t, p, ia, a)) return Error ? false : Fail("");
    if (ByteAt(t, p) != ',') return Fail("Expression \",\" Error");
    ++p;
    if (!owner_.ParseVarRef(t, p, ib, b)) return Error ? false : Fail("");
    if (ByteAt(t, p) != ')') return Fail("Expression \")\" Error");
    ++p;
    TTextPos pa;
    TTextPos pb;
    if (!owner_.Stores.LineVars.GetValue(a, ia, pa) || !owner_.Stores.LineVars.GetValue(b, ib, pb)) {
        return Fail("Line Variable undef Error");
    }
    v = columns ? PositionDifference(pa.Column, pb.Column) : PositionDifference(pa.Line, pb.Line);
    return true;
}

bool TExpression::LengthFunc(std::string_view t, int32_t& p, int32_t& v) {
    ++p;  // the opening parenthesis, unchecked
    std::string s;
    owner_.Stores.StrEval.Evaluate(t, p, s);
    if (owner_.Stores.StrEval.Error) {
        owner_.TraceAdd(owner_.Stores.StrEval.ErrorMessage);
        // The string evaluator's message has just gone to the trace, so this failure carries an
        // empty one.
        return Fail("");
    }
    ++p;  // the closing parenthesis, unchecked
    // Counts bytes: a two-byte character of code page 932 adds 2.
    v = static_cast<int32_t>(s.size());
    return true;
}

bool TExpression::VariableFactor(std::string_view t, int32_t& p, int32_t& v) {
    const std::string_view name = ReadName(t, p);
    if (ByteAt(t, p) != '[') {
        // A plain name is element 0 of its array, so x and x[0] read the same value; an unset one
        // is an error, not 0.
        if (!Variables.GetValue(name, 0, v)) return Fail("variable String " + std::string(name) + " Error");
        return true;
    }
    ++p;
    int32_t index = 0;
    if (!Logic(t, p, index)) return false;
    // The sign of an index is dropped: a[-3] reads a[3].
    index = Abs32(index);
    if (ByteAt(t, p) != ']') return Fail("Array \"]\" Error");
    ++p;
    if (!Variables.GetValue(name, index, v)) return Fail("Variable " + std::string(name) + " NoValue Error");
    return true;
}

}  // namespace engine
