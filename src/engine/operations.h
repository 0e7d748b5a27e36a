// The meaning of every operator and function of the script language's numeric and string
// expressions, written once. The interpreter (expression.cpp, string_expression.cpp) and the compiled
// lines (compiled_line.cpp, compiled_eval.cpp) differ only in how they find the parts of a line:
// both recognise an operator or a function through the tables here and compute it with the
// functions here, so a change to the language is made in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scan.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Numeric expressions: signed 32-bit values; a result that does not fit is a fault, never a wrap.

// Why a numeric operation has no value.
enum class NumFault : uint8_t { kNone, kPlusOverflow, kMinusOverflow, kOverflow, kDivide };
// The message of a fault ("Expression ... Error"); empty for kNone.
std::string_view NumFaultMessage(NumFault fault);

// The operators of the additive ("+", "-") and multiplicative ("*", "/") levels.
enum class NumOperator : uint8_t { kAdd, kSub, kMul, kDiv };
// The operator of the level at p, or false; p is not moved.
inline bool AddOperatorAt(std::string_view t, int32_t p, NumOperator& op) {
    const int b = ByteAt(t, p);
    if (b != '+' && b != '-') return false;
    op = b == '+' ? NumOperator::kAdd : NumOperator::kSub;
    return true;
}
inline bool MulOperatorAt(std::string_view t, int32_t p, NumOperator& op) {
    const int b = ByteAt(t, p);
    if (b != '*' && b != '/') return false;
    op = b == '*' ? NumOperator::kMul : NumOperator::kDiv;
    return true;
}

// acc := acc op w. Division truncates toward zero; a result that does not fit, a division by zero and
// -2147483648 / -1 give their fault and leave acc as it was.
inline NumFault ApplyNum(NumOperator op, int32_t& acc, int32_t w) {
    int64_t r = 0;
    switch (op) {
    case NumOperator::kAdd: r = int64_t{acc} + w; break;
    case NumOperator::kSub: r = int64_t{acc} - w; break;
    case NumOperator::kMul: r = int64_t{acc} * w; break;
    case NumOperator::kDiv:
        if (w == 0 || (acc == INT32_MIN && w == -1)) return NumFault::kDivide;
        r = acc / w;
        break;
    }
    if (r < INT32_MIN || r > INT32_MAX) {
        return op == NumOperator::kAdd ? NumFault::kPlusOverflow
               : op == NumOperator::kSub ? NumFault::kMinusOverflow
                                         : NumFault::kOverflow;
    }
    acc = static_cast<int32_t>(r);
    return NumFault::kNone;
}

// The leading "-" of a sum: -(-2147483648) does not fit.
inline NumFault Negate(int32_t& v) {
    if (v == INT32_MIN) return NumFault::kMinusOverflow;
    v = -v;
    return NumFault::kNone;
}

// The logic level: "&" (both greater than 0) and "%" (either greater than 0), each 1 or 0.
enum class LogicOperator : uint8_t { kAnd, kOr };
inline bool LogicOperatorAt(std::string_view t, int32_t p, LogicOperator& op) {
    const int b = ByteAt(t, p);
    if (b != '&' && b != '%') return false;
    op = b == '&' ? LogicOperator::kAnd : LogicOperator::kOr;
    return true;
}
inline int32_t ApplyLogic(LogicOperator op, int32_t a, int32_t b) {
    return (op == LogicOperator::kAnd ? (a > 0 && b > 0) : (a > 0 || b > 0)) ? 1 : 0;
}

// The comparison operators in the order they are tested (two-byte operators first), with the test
// each stands for.
enum class Comparison : uint8_t { kGe, kNe, kLe, kGt, kEq, kLt };
struct ComparisonOp {
    std::string_view op;
    Comparison test;
};
inline constexpr ComparisonOp kComparisonOps[] = {
    {">=", Comparison::kGe},  // greater or equal
    {"=>", Comparison::kGe},  // greater or equal, written the other way
    {"<>", Comparison::kNe},  // unequal
    {"<=", Comparison::kLe},  // less or equal
    {"=<", Comparison::kLe},  // less or equal, written the other way
    {">", Comparison::kGt},   // greater
    {"=", Comparison::kEq},   // equal
    {"<", Comparison::kLt},   // less
};
// The comparison at p, or nullptr; p is not moved.
inline const ComparisonOp* ComparisonAt(std::string_view t, int32_t p) {
    const int first = ByteAt(t, p);
    if (first != '<' && first != '>' && first != '=') return nullptr;
    for (const ComparisonOp& op : kComparisonOps) {
        if (MatchAt(t, p, op.op)) return &op;
    }
    return nullptr;
}
// The value of a comparison, 1 or 0.
inline int32_t ApplyComparison(Comparison test, int32_t a, int32_t b) {
    switch (test) {
    case Comparison::kGe: return a >= b ? 1 : 0;
    case Comparison::kNe: return a != b ? 1 : 0;
    case Comparison::kLe: return a <= b ? 1 : 0;
    case Comparison::kGt: return a > b ? 1 : 0;
    case Comparison::kEq: return a == b ? 1 : 0;
    default: return a < b ? 1 : 0;
    }
}

// abs() of a 32-bit value as the script language computes it: -2147483648 stays -2147483648. Also
// every index and count that the language takes as its absolute value.
inline int32_t Abs32(int32_t v) {
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

// "!(e)": 1 when e is 0, else 0.
inline int32_t Not(int32_t v) { return v == 0 ? 1 : 0; }

// Distance and Between: a line or a column minus another, wrapping as a 32-bit subtraction does.
inline int32_t PositionDifference(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---------------------------------------------------------------------------------------------
// String expressions: byte strings in code page 932.

// The operators between terms, tested in this order.
enum class StrOperator : uint8_t { kCutAfter, kConcat, kCutBefore };
// The operator at p, moving p past it; false, with p unchanged, when none stands there.
inline bool StrOperatorAt(std::string_view t, int32_t& p, StrOperator& op) {
    if (MatchAt(t, p, "!-")) {
        op = StrOperator::kCutAfter;  // "!-": at most 255 bytes after the first occurrence
        p += 2;
        return true;
    }
    const int b = ByteAt(t, p);
    if (b != '+' && b != '-') return false;
    op = b == '+' ? StrOperator::kConcat : StrOperator::kCutBefore;  // "-": before the last occurrence
    ++p;
    return true;
}
// V op T, where V is the part of v from base on.
void ApplyStr(StrOperator op, std::string& v, size_t base, std::string_view t);

// The string functions, each a keyword with its "(" and a list of arguments.
enum class StrFunction : uint8_t { kLower, kUpper, kReplace, kRight, kLeft, kMid };
struct StrFunctionRow {
    std::string_view keyword;  // with its opening parenthesis
    StrFunction function;
    std::string_view args;     // 'S' a string expression, 'N' a numeric expression
    bool checked;              // the "," between the arguments and the closing ")" are checked
};
inline constexpr StrFunctionRow kStrFunctions[] = {
    {"LowerCase(", StrFunction::kLower, "S", false},    // lower-cased by the ANSI case mapping
    {"UpperCase(", StrFunction::kUpper, "S", false},    // upper-cased by the ANSI case mapping
    {"Replace(", StrFunction::kReplace, "SSS", true},   // every occurrence of from replaced by to
    {"Right(", StrFunction::kRight, "SN", false},       // the last abs(n) bytes
    {"Left(", StrFunction::kLeft, "SN", false},         // the first abs(n) bytes
    {"Mid(", StrFunction::kMid, "SNN", false},          // abs(b) bytes from position abs(a)
};
// The function whose keyword stands at p, or nullptr; p is not moved. Only the bytes L, U, R and M
// begin one.
inline const StrFunctionRow* StrFunctionAt(std::string_view t, int32_t p) {
    for (const StrFunctionRow& row : kStrFunctions) {
        if (MatchAt(t, p, row.keyword)) return &row;
    }
    return nullptr;
}
// The arguments of a function: its strings and its numbers, each in the order written.
struct StrFunctionArgs {
    std::string_view s[3];
    int32_t n[2] = {0, 0};
};
// Appends the function's value to v.
void AppendStrFunction(StrFunction function, const StrFunctionArgs& args, std::string& v);

// The ANSI case mapping of code page 932: only the ASCII letters change, and never a byte that is
// the second byte of a double-byte character.
std::string LowerCaseAnsi(std::string_view s);
std::string UpperCaseAnsi(std::string_view s);
// Replaces every occurrence of from in s by to, left to right, never starting a match on the second
// byte of a double-byte character; an empty from changes nothing.
std::string ReplaceAnsi(std::string_view s, std::string_view from, std::string_view to);

}  // namespace engine
