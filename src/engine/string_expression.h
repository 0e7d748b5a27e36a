// The string evaluator, which is also the store of the string variables. Parses a string expression
// straight out of a script line: terms joined left to right by "+", "-" and "!-".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    // Sets the error and cuts v back to the size it had before the failing part.
    bool Fail(std::string message, std::string& v, size_t base);
    bool NumArg(std::string_view t, int32_t& p, int32_t& n);

    TScriptEngine& owner_;
};

// The ANSI case mapping of code page 932: only the ASCII letters change, and never a byte that is
// the second byte of a double-byte character.
std::string LowerCaseAnsi(std::string_view s);
std::string UpperCaseAnsi(std::string_view s);
// The operators "!-" and "-" on the part of v from base on, with the term t: "!-" keeps at most 255
// bytes after the first occurrence of t, "-" keeps what comes before the last one.
void CutAfterFirst(std::string& v, size_t base, std::string_view t);
void CutBeforeLast(std::string& v, size_t base, std::string_view t);
// Replaces every occurrence of from in s by to, left to right, never starting a match on the second
// byte of a double-byte character; an empty from changes nothing.
std::string ReplaceAnsi(std::string_view s, std::string_view from, std::string_view to);

}  // namespace engine
