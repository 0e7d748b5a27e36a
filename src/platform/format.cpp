#include "platform/format.h"

#include <cstring>

namespace platform {

namespace {

// Writes v in `base` (10 or 16) just before `end` and returns where its digits start.
char* PutDigits(char* end, uint64_t v, unsigned base) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    do {
        *--end = kDigits[v % base];
        v /= base;
    } while (v != 0);
    return end;
}

// Appends a field: a minus sign when `minus`, `zeros` zeros and `body`, padded with blanks to `width`
// on the left (or on the right when `left`). Written in place: a format runs for every line of a dump.
void PutField(std::string& out, bool minus, size_t zeros, std::string_view body, int width, bool left) {
    const size_t size = (minus ? 1 : 0) + zeros + body.size();
    const size_t fill = static_cast<size_t>(width) > size ? static_cast<size_t>(width) - size : 0;
    const size_t at = out.size();
    out.resize(at + fill + size);
    char* p = out.data() + at;
    if (!left) p = static_cast<char*>(std::memset(p, ' ', fill)) + fill;
    if (minus) *p++ = '-';
    p = static_cast<char*>(std::memset(p, '0', zeros)) + zeros;
    if (!body.empty()) p = static_cast<char*>(std::memcpy(p, body.data(), body.size())) + body.size();
    if (left) std::memset(p, ' ', fill);
}

}  // namespace

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args) {
    std::string out;
    // A short format (a label's "%8.8X") most often fits the string's own room and takes no heap.
    if (fmt.size() > 8) out.reserve(fmt.size() + 16);
    FormatListTo(out, fmt, args);
    return out;
}

void FormatListTo(std::string& out, std::string_view fmt, std::initializer_list<FormatArg> args) {
    auto next = args.begin();
    size_t i = 0;
    while (i < fmt.size()) {
        const size_t percent = fmt.find('%', i);
        out.append(fmt.substr(i, percent == std::string_view::npos ? std::string_view::npos : percent - i));
        if (percent == std::string_view::npos) break;
        i = percent + 1;
        if (i < fmt.size() && fmt[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        const size_t start = percent;
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int width = 0;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
            if (width < 100000) width = width * 10 + (fmt[i] - '0');
            ++i;
        }
        int precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            precision = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                if (precision < 100000) precision = precision * 10 + (fmt[i] - '0');
                ++i;
            }
        }
        if (i >= fmt.size()) {  // a directive cut short is copied as it stands
            out.append(fmt.substr(start));
            break;
        }
        const char type = fmt[i++];
        const FormatArg* arg = next != args.end() ? &*next++ : nullptr;
        // A missing argument, or one of the wrong kind, is an empty field (still padded to its width).
        switch (type) {
            case 'd':
            case 'D':
            case 'u':
            case 'U':
            case 'x':
            case 'X': {
                if (arg == nullptr || arg->kind() == FormatArg::Kind::Text) {
                    PutField(out, false, 0, {}, width, left);
                    break;
                }
                bool negative = false;
                uint64_t magnitude;
                unsigned base = 10;
                if (type == 'd' || type == 'D') {
                    const int64_t v = arg->kind() == FormatArg::Kind::Signed
                                          ? arg->asSigned()
                                          : static_cast<int64_t>(arg->asUnsigned());
                    negative = v < 0;
                    magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                } else {
                    magnitude = arg->asUnsigned();
                    if (type == 'x' || type == 'X') base = 16;
                }
                char buf[24];
                char* const end = buf + sizeof buf;
                const char* const digits = PutDigits(end, magnitude, base);
                const auto count = static_cast<size_t>(end - digits);
                const size_t zeros = precision > static_cast<int>(count) ? static_cast<size_t>(precision) - count : 0;
                PutField(out, negative, zeros, std::string_view(digits, count), width, left);
                break;
            }
            case 's':
            case 'S': {
                std::string_view t;
                if (arg != nullptr && arg->kind() == FormatArg::Kind::Text) {
                    t = arg->text();
                    if (precision >= 0 && static_cast<size_t>(precision) < t.size()) t = t.substr(0, precision);
                }
                PutField(out, false, 0, t, width, left);
                break;
            }
            default:  // an unknown directive is copied as it stands
                out.append(fmt.substr(start, i - start));
                break;
        }
    }
}

}  // namespace platform
