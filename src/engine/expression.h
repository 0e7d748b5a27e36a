// The numeric evaluator: parses a numeric expression straight out of a script line by recursive
// descent and owns the numeric variables. All arithmetic is 32-bit and signed; sums, products and
// quotients that leave that range are reported, never wrapped silently.
#pragma once

#include <cstdint>
#include <string_view>
#include <string>
#include <string_view>

#include "engine/var_stores.h"

namespace engine {

class TScriptEngine;

class TExpression {
public:
    explicit TExpression(TScriptEngine& owner) : owner_(owner) {}

    // Evaluates at pos (1-based) and leaves pos on the first byte that does not continue the
    // expression. Clears Error and ErrorMessage first; on failure sets them and returns 0.
    int32_t Evaluate(std::string_view text, int32_t& pos);

    void ClearVariables() { Variables.Clear(); }
    void SetVariable(std::string_view name, int32_t index, int32_t value) { Variables.SetValue(name, index, value); }
    bool GetVariable(std::string_view name, int32_t index, int32_t& value) const {
        return Variables.GetValue(name, index, value);
    }
    void DeleteVariable(std::string_view name) { Variables.Delete(name); }

    TNumArray Variables;
    bool Error = false;
    std::string ErrorMessage;

private:
    // Each level returns false when the evaluation has failed (Error is then set).
    bool Logic(std::string_view t, int32_t& p, int32_t& v);
    bool Compare(std::string_view t, int32_t& p, int32_t& v);
    bool AddSub(std::string_view t, int32_t& p, int32_t& v);
    bool MulDiv(std::string_view t, int32_t& p, int32_t& v);
    bool Factor(std::string_view t, int32_t& p, int32_t& v);
    bool DistanceFunc(std::string_view t, int32_t& p, int32_t& v, bool columns);
    bool LengthFunc(std::string_view t, int32_t& p, int32_t& v);
    bool VariableFactor(std::string_view t, int32_t& p, int32_t& v);
    bool Fail(std::string message);

    TScriptEngine& owner_;
};

// The comparison operators in the order they are tested (two-byte operators first), with the test
// each stands for.
enum class Comparison : uint8_t { kGe, kNe, kLe, kGt, kEq, kLt };
struct ComparisonOp {
    std::string_view op;
    Comparison test;
};
inline constexpr ComparisonOp kComparisonOps[] = {
    {">=", Comparison::kGe}, {"=>", Comparison::kGe}, {"<>", Comparison::kNe}, {"<=", Comparison::kLe},
    {"=<", Comparison::kLe}, {">", Comparison::kGt},  {"=", Comparison::kEq},  {"<", Comparison::kLt}};
inline bool Compares(Comparison test, int32_t a, int32_t b) {
    switch (test) {
    case Comparison::kGe: return a >= b;
    case Comparison::kNe: return a != b;
    case Comparison::kLe: return a <= b;
    case Comparison::kGt: return a > b;
    case Comparison::kEq: return a == b;
    default: return a < b;
    }
}

// abs() of a 32-bit value as the script language computes it: -2147483648 stays -2147483648.
inline int32_t Abs32(int32_t v) {
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

}  // namespace engine
