// The string evaluator, which is also the store of the string variables. Parses a string expression
// straight out of a script line: terms joined left to right by "+", "-" and "!-".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/operations.h"
#include "engine/var_stores.h"

namespace engine {

class TScriptEngine;

class TStringExpression : public TStringArray {
public:
    explicit TStringExpression(TScriptEngine& owner) : owner_(owner) {}

    // Evaluates at pos and leaves pos on the first byte that does not continue the expression.
    // Clears result, Error and ErrorMessage first; on failure sets Error and ErrorMessage, and result
    // holds what was built before the failing term.
    void Evaluate(std::string_view text, int32_t& pos, std::string& result);

    bool Error = false;
    std::string ErrorMessage;

private:
    bool Expr(std::string_view t, int32_t& p, std::string& v);
    bool Term(std::string_view t, int32_t& p, std::string& v);
    bool VariableTerm(std::string_view t, int32_t& p, std::string& v);
    bool FunctionTerm(const StrFunctionRow& row, std::string_view t, int32_t& p, std::string& v);
    // Sets the error and cuts v back to the size it had before the failing part.
    bool Fail(std::string message, std::string& v, size_t base);
    bool NumArg(std::string_view t, int32_t& p, int32_t& n);

    TScriptEngine& owner_;
};

}  // namespace engine
