// The string evaluator: terms joined left to right by "!-", "+" and "-", no precedence.
#include "engine/string_expression.h"

#include "engine/engine.h"
#include "engine/scan.h"
#include "platform/cp932.h"

namespace engine {

// "!-" on the part of v from base on: keeps at most 255 bytes after the first occurrence of t.
void CutAfterFirst(std::string& v, size_t base, std::string_view t) {
    if (t.empty()) return;
    const size_t at = v.find(t, base);
    if (at == std::string::npos) return;
    const size_t from = at + t.size();
    v.erase(base, from - base);
    if (v.size() - base > 255) v.resize(base + 255);
}

// "-" on the part of v from base on: keeps what comes before the last occurrence of t (overlapping
// occurrences count).
void CutBeforeLast(std::string& v, size_t base, std::string_view t) {
    if (t.empty()) return;
    const size_t at = v.rfind(t);
    if (at == std::string::npos || at < base) return;
    v.resize(at);
}

std::string LowerCaseAnsi(std::string_view s) {
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        const auto b = static_cast<unsigned char>(r[i]);
        if (platform::cp932::IsLeadByte(b)) {
            ++i;  // the trail byte is never a letter of its own
            continue;
        }
        if (b >= 'A' && b <= 'Z') r[i] = static_cast<char>(b + ('a' - 'A'));
    }
    return r;
}

std::string UpperCaseAnsi(std::string_view s) {
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        const auto b = static_cast<unsigned char>(r[i]);
        if (platform::cp932::IsLeadByte(b)) {
            ++i;
            continue;
        }
        if (b >= 'a' && b <= 'z') r[i] = static_cast<char>(b - ('a' - 'A'));
    }
    return r;
}

std::string ReplaceAnsi(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string r;
    r.reserve(s.size());
    size_t i = 0;
    // The walk over the characters resumes behind each replaced match, as at a character's start.
    for (size_t p; (p = platform::cp932::FindAtCharacter(s, from, i, i)) != std::string_view::npos;
         i = p + from.size()) {
        r.append(s.substr(i, p - i));
        r.append(to);
    }
    r.append(s.substr(i));
    return r;
}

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
    // when no operator follows it.
    std::string_view literal;
    int32_t after = pos;
    if (IsQuoteChar(text, pos) && ReadLiteral(text, after, literal)) {
        const int next = ByteAt(text, after);
        if (next != '+' && next != '-' && next != '!') {
            result.assign(literal);
            pos = after;
            return;
        }
    }
    Expr(text, pos, result);
}

// Expressions and terms append their value to v, so that a chain of "+" builds its result in one
// buffer; a failing term leaves v as the terms before it built it. Nested arguments use Expr too,
// so they share Error and ErrorMessage.
bool TStringExpression::Expr(std::string_view t, int32_t& p, std::string& v) {
    const size_t base = v.size();
    if (!Term(t, p, v)) return false;
    for (;;) {
        int op;
        if (MatchAt(t, p, "!-")) {
            op = 0;
            p += 2;
        } else if (ByteAt(t, p) == '+') {
            op = 1;
            ++p;
        } else if (ByteAt(t, p) == '-') {
            op = 2;
            ++p;
        } else {
            return true;
        }
        if (op == 1) {
            if (!Term(t, p, v)) return false;
            continue;
        }
        std::string u;
        if (!Term(t, p, u)) return false;
        if (op == 0) {
            CutAfterFirst(v, base, u);
        } else {
            CutBeforeLast(v, base, u);
        }
    }
}

// A numeric argument of Right(, Left( or Mid(: a failure goes to the Trace pane as a line of its
// own and fails the term with an empty message.
bool TStringExpression::NumArg(std::string_view t, int32_t& p, int32_t& n) {
    n = owner_.NumEval.Evaluate(t, p);
    if (owner_.NumEval.Error) {
        owner_.TraceAdd(owner_.NumEval.ErrorMessage);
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
    const auto sub = [&](std::string& out) { return Expr(t, p, out); };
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
    if (MatchAt(t, p, "LowerCase(") || MatchAt(t, p, "UpperCase(")) {
        const bool lower = ByteAt(t, p) == 'L';
        p += 10;
        std::string s;
        if (!sub(s)) return Fail(ErrorMessage, v, base);
        ++p;  // the closing parenthesis, unchecked
        v += lower ? LowerCaseAnsi(s) : UpperCaseAnsi(s);
        return true;
    }
    if (MatchAt(t, p, "Replace(")) {
        p += 8;
        std::string s;
        std::string from;
        std::string to;
        if (!sub(s)) return Fail(ErrorMessage, v, base);
        if (ByteAt(t, p) != ',') return Fail("Replace Format Error", v, base);
        ++p;
        if (!sub(from)) return Fail(ErrorMessage, v, base);
        if (ByteAt(t, p) != ',') return Fail("Replace Format Error", v, base);
        ++p;
        if (!sub(to)) return Fail(ErrorMessage, v, base);
        if (ByteAt(t, p) != ')') return Fail("Replace Format Error", v, base);
        ++p;
        v += ReplaceAnsi(s, from, to);
        return true;
    }
    if (MatchAt(t, p, "Right(") || MatchAt(t, p, "Left(")) {
        const bool right = ByteAt(t, p) == 'R';
        p += right ? 6 : 5;
        std::string s;
        if (!sub(s)) return Fail(ErrorMessage, v, base);
        ++p;  // the separator, unchecked
        int32_t n = 0;
        if (!NumArg(t, p, n)) return Fail("", v, base);
        ++p;  // the closing parenthesis, unchecked
        const int32_t count = Abs32(n);
        if (right) {
            const int64_t start = static_cast<int64_t>(s.size()) - count + 1;
            v += start < 1 ? std::string_view(s) : SubStr(s, start, count);
        } else {
            v += SubStr(s, 1, count);
        }
        return true;
    }
    if (MatchAt(t, p, "Mid(")) {
        p += 4;
        std::string s;
        if (!sub(s)) return Fail(ErrorMessage, v, base);
        ++p;
        int32_t a = 0;
        int32_t b = 0;
        if (!NumArg(t, p, a)) return Fail("", v, base);
        ++p;
        if (!NumArg(t, p, b)) return Fail("", v, base);
        ++p;
        v += SubStr(s, Abs32(a), Abs32(b));
        return true;
    }
    return VariableTerm(t, p, v);
}

}  // namespace engine
