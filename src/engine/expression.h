// The numeric evaluator: parses a numeric expression straight out of a script line by recursive
// descent and owns the numeric variables. All arithmetic is 32-bit and signed; sums, products and
// quotients that leave that range are reported, never wrapped silently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/operations.h"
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
    bool Fail(NumFault fault) { return Fail(std::string(NumFaultMessage(fault))); }

    TScriptEngine& owner_;
};

}  // namespace engine
