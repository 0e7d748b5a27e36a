// The framework's Format routine over code page 932 byte strings.
//
// Directives: %[-][width][.precision]type with type d (signed decimal), u (unsigned decimal),
// x or X (hexadecimal, always upper-case digits) and s (text); "%%" is a percent sign.
// - A width pads with blanks on the left, or on the right after "-". A leading 0 is only a digit of
//   the width: "%08X" pads with blanks, not zeros.
// - A precision on d, u, x or X pads the digits with zeros to that many digits; on s it cuts the
//   text to that many bytes.
// - Integer arguments keep their C++ width: a negative int32 shown with %x or %u is its 32-bit
//   two's complement, a negative int64 its 64-bit one.
// A directive without a matching argument, or of the wrong kind, formats as nothing; the routine
// never throws and never reads past its arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Text };

    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) {  // NOLINT(google-explicit-constructor): arguments convert implicitly
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Signed;
            s_ = v;
        } else {
            kind_ = Kind::Unsigned;
            u_ = v;
        }
        bits_ = sizeof(T) * 8 > 32 ? 64 : 32;
    }
    FormatArg(std::string_view t) : kind_(Kind::Text), text_(t) {}  // NOLINT
    FormatArg(const std::string& t) : kind_(Kind::Text), text_(t) {}  // NOLINT
    FormatArg(const char* t) : kind_(Kind::Text), text_(t ? t : "") {}  // NOLINT

    Kind kind() const { return kind_; }
    int bits() const { return bits_; }
    int64_t asSigned() const { return kind_ == Kind::Signed ? s_ : static_cast<int64_t>(u_); }
    // The value's bit pattern at its own width (for %u, %x).
    uint64_t asUnsigned() const {
        uint64_t v = kind_ == Kind::Signed ? static_cast<uint64_t>(s_) : u_;
        return bits_ == 32 ? (v & 0xFFFFFFFFu) : v;
    }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    int bits_ = 32;
    int64_t s_ = 0;
    uint64_t u_ = 0;
    std::string_view text_;
};

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args);
// Appends the formatted text to `out`: a writer of many lines formats each into one reused buffer.
void FormatListTo(std::string& out, std::string_view fmt, std::initializer_list<FormatArg> args);

template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
    return FormatList(fmt, {FormatArg(args)...});
}
template <class... A>
void FormatTo(std::string& out, std::string_view fmt, const A&... args) {
    FormatListTo(out, fmt, {FormatArg(args)...});
}

}  // namespace platform
