#include "platform/format.h"

namespace platform {

namespace {

std::string Digits(uint64_t v, unsigned base) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buf[24];
    int n = 0;
    do {
        buf[n++] = kDigits[v % base];
        v /= base;
    } while (v != 0);
    std::string out;
    out.reserve(n);
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

void Pad(std::string& out, std::string_view body, int width, bool left) {
    const int fill = width > static_cast<int>(body.size()) ? width - static_cast<int>(body.size()) : 0;
    if (!left) out.append(fill, ' ');
    out.append(body);
    if (left) out.append(fill, ' ');
}

}  // namespace

std::string FormatList(std::string_view fmt, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    auto next = args.begin();
    size_t i = 0;
    while (i < fmt.size()) {
        const char c = fmt[i++];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i < fmt.size() && fmt[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        const size_t start = i - 1;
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
        std::string body;
        switch (type) {
            case 'd':
            case 'D':
            case 'u':
            case 'U':
            case 'x':
            case 'X': {
                if (arg == nullptr || arg->kind() == FormatArg::Kind::Text) break;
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
                std::string digits = Digits(magnitude, base);
                if (precision > static_cast<int>(digits.size()))
                    digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
                if (negative) body.push_back('-');
                body += digits;
                break;
            }
            case 's':
            case 'S': {
                if (arg == nullptr || arg->kind() != FormatArg::Kind::Text) break;
                std::string_view t = arg->text();
                if (precision >= 0 && static_cast<size_t>(precision) < t.size()) t = t.substr(0, precision);
                body.assign(t);
                break;
            }
            default:  // an unknown directive is copied as it stands
                out.append(fmt.substr(start, i - start));
                continue;
        }
        Pad(out, body, width, left);
    }
    return out;
}

}  // namespace platform
