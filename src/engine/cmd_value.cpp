// Value commands: String, Num, Inc, Dec, Str, Int and Input.
#include "engine/engine.h"
#include "engine/messages.h"

namespace engine {

void TScriptEngine::CmdString() {
    std::string value;
    std::string_view name;  // in the script line, which nothing below changes
    int32_t index = 0;
    if (!ExpectOpen() || !ArgString(value) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    // Assignment waits until the closing parenthesis has been seen, so a malformed command leaves
    // the variable alone.
    StringWith(value, name, index);
}

// `slot` is an optional place where the variable's element can be remembered between runs.
// EvaluateArgs supplies one only when the index is not computed, since a computed index may name
// another element next time; without a slot the store is searched by name and index.
void TScriptEngine::StringWith(std::string_view value, std::string_view name, int32_t index, VarSlot<std::string>* slot) {
    if (slot != nullptr) return Stores.StrEval.Assign(name, index, value, *slot);
    Stores.StrEval.Assign(name, index, value);
}

void TScriptEngine::NumWith(int32_t value, std::string_view name, int32_t index, VarSlot<int32_t>* slot) {
    if (slot != nullptr) return Stores.NumEval.Variables.SetValue(name, index, value, *slot);
    Stores.NumEval.SetVariable(name, index, value);
}

void TScriptEngine::CmdNum() {
    if (!ExpectOpen()) return;
    const int32_t n = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
    // Evaluate returns a plain number, so failure shows only in the Error member, which must be
    // tested before `n` is used.
    if (Stores.NumEval.Error) {
        ErrorLineBare("Numerical Error >");
        return;
    }
    std::string_view name;  // in the script line, which nothing below changes
    int32_t index = 0;
    if (!ExpectComma() || !ArgVar(name, index)) return;
    NumWith(n, name, index);  // stored before the closing parenthesis is checked
    if (ByteAt(Ctx.ScriptLine, Ctx.TextPtr) != ')') {
        ErrorLine("Num \")\" Error >");
        return;
    }
    // The parenthesis was checked by hand for the sake of its own message, so the text pointer has
    // to be moved past it here.
    ++Ctx.TextPtr;
}

void TScriptEngine::CmdInc() {
    std::string_view name;  // in the script line, which nothing below changes
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    IncWith(name, index);
}

void TScriptEngine::IncWith(std::string_view name, int32_t index, VarSlot<int32_t>* slot) {
    if (slot != nullptr) {
        // Lookup gives a pointer to the element itself, so the increment is done in place without
        // a second search. A null pointer means the variable is undefined: Inc does not create it.
        int32_t* element = Stores.NumEval.Variables.Lookup(name, index, *slot);
        if (element == nullptr) return ErrorLine(kMsgIncUndefined);
        *element = static_cast<int32_t>(static_cast<uint32_t>(*element) + 1u);
        return;
    }
    int32_t v = 0;
    if (!Stores.NumEval.GetVariable(name, index, v)) {
        ErrorLine(kMsgIncUndefined);
        return;
    }
    // Adding in unsigned arithmetic makes overflow wrap instead of being undefined behaviour:
    // 2147483647 becomes -2147483648.
    Stores.NumEval.SetVariable(name, index, static_cast<int32_t>(static_cast<uint32_t>(v) + 1u));
}

void TScriptEngine::CmdDec() {
    std::string_view name;  // in the script line, which nothing below changes
    int32_t index = 0;
    if (!ExpectOpen() || !ArgVar(name, index) || !ExpectClose()) return;
    int32_t v = 0;
    if (!Stores.NumEval.GetVariable(name, index, v)) {
        ErrorLine("Array Ref Error >");
        return;
    }
    // The same unsigned detour as in IncWith, in the other direction: -2147483648 wraps to
    // 2147483647.
    Stores.NumEval.SetVariable(name, index, static_cast<int32_t>(static_cast<uint32_t>(v) - 1u));
}

void TScriptEngine::CmdStr() {
    if (!ExpectOpen()) return;
    const int32_t n = Stores.NumEval.Evaluate(Ctx.ScriptLine, Ctx.TextPtr);
    if (Stores.NumEval.Error) {
        ErrorLineBare("Numerical Error >");
        return;
    }
    std::string_view name;  // in the script line, which nothing below changes
    int32_t index = 0;
    if (!ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    // Unlike Num, the variable is written only after the closing parenthesis has been accepted.
    Stores.StrEval.SetValue(name, index, std::to_string(n));
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdInt() {
    std::string s;
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgString(s) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    // Cleared once the arguments are valid, so every early return below reports failure and leaves
    // the variable unchanged.
    Run.ResultFlag = 0;
    int32_t sign = 1;
    std::string_view digits(s);
    if (!digits.empty() && digits[0] == '-') {
        sign = -1;
        // For a lone "-" this yields an empty view, which the test for no digits then rejects.
        digits = digits.substr(1, 255);
    }
    int64_t value = 0;
    size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') {
        // Accumulation stops once the value exceeds the 32-bit range, so a long digit string
        // cannot overflow the 64-bit total; `n` still advances to end the loop. Text after the
        // digits is ignored: "12ab" gives 12.
        if (value <= INT32_MAX) value = value * 10 + (digits[n] - '0');
        ++n;
    }
    // The limit applies to the magnitude before the sign, so accepted results run from -2147483647
    // to 2147483647.
    if (n == 0 || value > INT32_MAX) return;
    Stores.NumEval.SetVariable(name, index, static_cast<int32_t>(value * sign));
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdInput() {
    std::string prompt;
    std::string name;
    int32_t index = 0;
    if (!ExpectOpen() || !ArgString(prompt) || !ExpectComma() || !ArgVar(name, index) || !ExpectClose()) return;
    Run.ResultFlag = 0;
    std::string answer;
    // At most the first 30 bytes of the prompt are passed on. When ShowInput returns false the
    // variable keeps its value and the flag stays 0, which lets a script tell this from an empty
    // answer.
    if (!host_.ShowInput(std::string_view(prompt).substr(0, 30), answer)) return;
    Stores.StrEval.SetValue(name, index, std::move(answer));
    Run.ResultFlag = 1;
}

}  // namespace engine
