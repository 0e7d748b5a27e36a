// The operators and functions of the string expressions (operations.h).
#include "engine/operations.h"

#include "platform/cp932.h"

namespace engine {

namespace {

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

}  // namespace

void ApplyStr(StrOperator op, std::string& v, size_t base, std::string_view t) {
    switch (op) {
    case StrOperator::kCutAfter: CutAfterFirst(v, base, t); break;
    case StrOperator::kConcat: v += t; break;
    case StrOperator::kCutBefore: CutBeforeLast(v, base, t); break;
    }
}

void AppendStrFunction(StrFunction function, const StrFunctionArgs& a, std::string& v) {
    const std::string_view s = a.s[0];
    switch (function) {
    case StrFunction::kLower: v += LowerCaseAnsi(s); break;
    case StrFunction::kUpper: v += UpperCaseAnsi(s); break;
    case StrFunction::kReplace: v += ReplaceAnsi(s, a.s[1], a.s[2]); break;
    case StrFunction::kRight: {
        // The start Length - abs(n) + 1; below 1 the whole of s.
        const int32_t count = Abs32(a.n[0]);
        const int64_t start = static_cast<int64_t>(s.size()) - count + 1;
        v += start < 1 ? s : SubStr(s, start, count);
        break;
    }
    case StrFunction::kLeft: v += SubStr(s, 1, Abs32(a.n[0])); break;
    case StrFunction::kMid: v += SubStr(s, Abs32(a.n[0]), Abs32(a.n[1])); break;
    }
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

std::string_view NumFaultMessage(NumFault fault) {
    switch (fault) {
    case NumFault::kNone: return {};
    case NumFault::kPlusOverflow: return "Expression Plus Overflow Error";
    case NumFault::kMinusOverflow: return "Expression Minus Overflow Error";
    case NumFault::kOverflow: return "Expression Overflow Error";
    case NumFault::kDivide: return "Expression 0 Divide Error";
    }
    return {};
}

}  // namespace engine
