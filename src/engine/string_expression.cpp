// The string evaluator: terms joined left to right by "!-", "+" and "-", no precedence. What each
// operator and function computes is in operations.h.
#include "engine/string_expression.h"

#include "engine/engine.h"
#include "engine/nesting.h"
#include "engine/scan.h"

namespace engine {

bool TStringExpression::Fail(std::string message, std::string& v, size_t base) {
    v.resize(base);
    Error = true;
    ErrorMessage = std::move(message);
    return false;
}

void TStringExpression::Evaluate(std::string_view text, int32_t& pos, std::string& result) {
    result.clear();
    Error = false;
    ErrorMessage.clear();
    if (owner_.CompiledStr(text, pos, result)) return;
    // Most arguments are one literal (a delimiter, a search text): taken here without the descent,
    // when no operator follows it. It nests as deep as any expression in its place, so one level too
    // deep it fails in Expr as they do.
    std::string_view literal;
    int32_t after = pos;
    if (owner_.Stores.Nesting < kMaxNesting && IsQuoteChar(text, pos) && ReadLiteral(text, after, literal)) {
        int32_t next = after;
        StrOperator op;
        if (!StrOperatorAt(text, next, op)) {
            result.assign(literal);
            pos = after;
            return;
        }
    }
    Expr(text, pos, result);
}

// Expressions and terms append their value to v, so that a chain of "+" builds its result in one
// buffer; a failing term leaves v as the terms before it built it. Nested arguments use Expr too,
// so they share Error and ErrorMessage; each expression is one level of nesting.
bool TStringExpression::Expr(std::string_view t, int32_t& p, std::string& v) {
    const size_t base = v.size();
    const NestingLevel level(owner_.Stores.Nesting);
    if (level.TooDeep()) return Fail("String Expression Error", v, base);
    if (!Term(t, p, v)) return false;
    StrOperator op;
    while (StrOperatorAt(t, p, op)) {
        if (op == StrOperator::kConcat) {
            if (!Term(t, p, v)) return false;
            continue;
        }
        std::string u;
        if (!Term(t, p, u)) return false;
        ApplyStr(op, v, base, u);
    }
    return true;
}

// A numeric argument of Right(, Left( or Mid(: a failure goes to the Trace pane as a line of its
// own and fails the term with an empty message.
bool TStringExpression::NumArg(std::string_view t, int32_t& p, int32_t& n) {
    n = owner_.Stores.NumEval.Evaluate(t, p);
    if (owner_.Stores.NumEval.Error) {
        owner_.TraceAdd(owner_.Stores.NumEval.ErrorMessage);
        return false;
    }
    return true;
}

bool TStringExpression::VariableTerm(std::string_view t, int32_t& p, std::string& v) {
    const size_t base = v.size();
    std::string_view name;
    int32_t index = 0;
    // A reference that fails has written its own error line; the evaluation fails with it, so the
    // command that asked for the value does nothing.
    if (!owner_.ParseVarRef(t, p, index, name)) return Fail("", v, base);
    const std::string* value = Lookup(name, index);
    if (!value) return Fail("Variable String Error", v, base);
    v += *value;
    return true;
}

bool TStringExpression::Term(std::string_view t, int32_t& p, std::string& v) {
    const size_t base = v.size();
    const int first = ByteAt(t, p);
    if (first >= 'a' && first <= 'z') return VariableTerm(t, p, v);  // no function begins so
    if (first == '"' || first == '\'') {
        std::string_view literal;
        if (!ReadLiteral(t, p, literal)) return Fail("Literal Error", v, base);
        v += literal;
        return true;
    }
    // Only these bytes begin a function; any other name is a variable.
    if (first != 'L' && first != 'U' && first != 'R' && first != 'M') {
        if (IsNameStart(t, p)) return VariableTerm(t, p, v);
        return Fail("String Expression Error", v, base);
    }
    if (const StrFunctionRow* row = StrFunctionAt(t, p)) return FunctionTerm(*row, t, p, v);
    return VariableTerm(t, p, v);
}

// A function's arguments in the order of its row, each string a full expression, each number a
// numeric expression; the punctuation between and after them is checked only where the row says so.
bool TStringExpression::FunctionTerm(const StrFunctionRow& row, std::string_view t, int32_t& p, std::string& v) {
    const size_t base = v.size();
    p += static_cast<int32_t>(row.keyword.size());
    std::string strings[3];
    StrFunctionArgs args;
    size_t s = 0;
    size_t n = 0;
    for (size_t i = 0; i < row.args.size(); ++i) {
        if (i > 0) {
            if (row.checked && ByteAt(t, p) != ',') return Fail("Replace Format Error", v, base);
            ++p;
        }
        if (row.args[i] == 'S') {
            if (!Expr(t, p, strings[s])) return Fail(ErrorMessage, v, base);
            args.s[s] = strings[s];
            ++s;
        } else if (!NumArg(t, p, args.n[n++])) {
            return Fail("", v, base);
        }
    }
    if (row.checked && ByteAt(t, p) != ')') return Fail("Replace Format Error", v, base);
    ++p;
    AppendStrFunction(row.function, args, v);
    return true;
}

}  // namespace engine
