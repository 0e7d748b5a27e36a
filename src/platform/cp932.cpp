#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::cp932 {
namespace {

constexpr char16_t kNone = 0xFFFF;       // no character for this unit (U+FFFF is never one)
constexpr uint16_t kNoBytes = 0xFFFF;    // no bytes for this character (0xFF is never a lead byte)
constexpr char16_t kRawBase = 0xF700;    // U+F700 + byte stands for a byte of its own
constexpr char16_t kReplacement = u'?';  // what a character outside the code page is written as

constexpr bool IsRaw(char16_t c) { return c >= kRawBase && c <= kRawBase + 0xFF; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The conversion tables, built once from the C library's converter.
//
// A character's bytes are what the converter writes for it. A byte or pair decodes to a character
// only when that character's bytes are exactly this unit; so the NEC and IBM duplicates, which the
// converter reads as characters that it writes back as other bytes, stay bytes of their own.
struct Tables {
    std::array<char16_t, 256> single;  // single-byte units; kNone for lead bytes and undefined codes
    std::vector<char16_t> pair;        // (lead << 8 | trail); kNone where undefined
    std::vector<uint16_t> bytes;       // per character: byte (< 0x100) or lead << 8 | trail
    std::vector<char16_t> read;        // (lead << 8 | trail): what the converter reads, duplicates too

    Tables() : pair(0x10000, kNone), bytes(0x10000, kNoBytes), read(0x10000, kNone) {
        single.fill(kNone);
        const iconv_t decoder = iconv_open("UTF-16LE", "CP932");
        if (decoder == kNoConverter) return;  // no converter: only the raw bytes work
        const iconv_t encoder = iconv_open("CP932", "UTF-16LE");
        Build(decoder, encoder);
        if (encoder != kNoConverter) iconv_close(encoder);
        iconv_close(decoder);
    }

    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

    // Converts one unit with the converter; false when it fails.
    static bool Convert(iconv_t cd, const char* in, size_t inleft, char (&out)[8], size_t& written) {
        char buf[2] = {in[0], inleft > 1 ? in[1] : '\0'};
        char* inp = buf;
        char* outp = out;
        size_t outleft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<size_t>(-1) || inleft != 0) return false;
        written = sizeof out - outleft;
        return true;
    }

    // Decodes one unit; kNone when it is not exactly one character.
    static char16_t DecodeUnit(iconv_t cd, const unsigned char* unit, size_t len) {
        const char in[2] = {static_cast<char>(unit[0]), len > 1 ? static_cast<char>(unit[1]) : '\0'};
        char out[8];
        size_t n = 0;
        if (!Convert(cd, in, len, out, n) || n != 2) return kNone;
        return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    }

    // The bytes the converter writes for a character, when they are one unit.
    static uint16_t EncodeChar(iconv_t cd, char16_t ch) {
        if (cd == kNoConverter || IsSurrogate(ch) || IsRaw(ch) || ch == kNone) return kNoBytes;
        const char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
        char out[8];
        size_t n = 0;
        if (!Convert(cd, in, 2, out, n)) return kNoBytes;
        const auto b0 = static_cast<unsigned char>(out[0]);
        if (n == 1 && !IsLeadByte(b0)) return b0;
        if (n == 2 && IsLeadByte(b0)) return static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(out[1]));
        return kNoBytes;
    }

    // Every unit is decoded first; then only the characters that some unit decodes to are encoded (a
    // character no unit decodes to is never written, see below): about 9,400 encodings instead of one
    // for each of the 63,000 characters, a cost every program pays at start.
    void Build(iconv_t decoder, iconv_t encoder) {
        std::array<char16_t, 256> one;
        one.fill(kNone);
        for (unsigned b = 0; b < 0x100; ++b) {
            if (IsLeadByte(b)) continue;
            const unsigned char unit[1] = {static_cast<unsigned char>(b)};
            one[b] = DecodeUnit(decoder, unit, 1);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(lead)) continue;
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                const unsigned char unit[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
                read[lead << 8 | trail] = DecodeUnit(decoder, unit, 2);
            }
        }
        std::vector<bool> encoded(0x10000, false);
        const auto encode = [&](char16_t c) {
            if (c == kNone || encoded[c]) return;
            encoded[c] = true;
            bytes[c] = EncodeChar(encoder, c);
        };
        for (const char16_t c : one) encode(c);
        for (const char16_t c : read) encode(c);
        // A unit decodes to a character only when that character's bytes are exactly this unit.
        for (unsigned b = 0; b < 0x100; ++b) {
            if (one[b] != kNone && bytes[one[b]] == b) single[b] = one[b];
        }
        for (unsigned code = 0; code < 0x10000; ++code) {
            const char16_t c = read[code];
            if (c != kNone && bytes[c] == code) pair[code] = c;
        }
        // A character that no unit decodes to is not written either: every character we write then
        // reads back as itself.
        for (unsigned c = 0; c < 0x10000; ++c) {
            const uint16_t code = bytes[c];
            if (code == kNoBytes) continue;
            const char16_t back = code < 0x100 ? single[code] : pair[code];
            if (back != c) bytes[c] = kNoBytes;
        }
    }
};

const Tables& GetTables() {
    static const Tables tables;  // built on first use; thread-safe
    return tables;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::u16string Decode(std::string_view bytes) {
    const Tables& t = GetTables();
    const size_t n = bytes.size();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string out(n, u'\0');  // never more characters than bytes
    char16_t* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const unsigned b = in[i];
        if (IsLeadByte(b) && i + 1 < n) {
            const char16_t c = t.pair[b << 8 | in[i + 1]];
            if (c != kNone) {
                *o++ = c;
                ++i;
                continue;
            }
        }
        const char16_t c = t.single[b];
        *o++ = c != kNone ? c : static_cast<char16_t>(kRawBase + b);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

ShownUnit ShowUnit(std::string_view bytes, size_t i) {
    const Tables& t = GetTables();
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(b) && i + 1 < bytes.size()) {
        const char16_t c = t.read[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
        if (c != kNone) return {2, c};
    }
    const char16_t c = t.single[b];
    return {1, c != kNone ? c : u'\0'};
}

std::string Encode(std::u16string_view text) {
    const Tables& t = GetTables();
    const size_t n = text.size();
    std::string out(n * 2, '\0');  // never more than two bytes a character
    char* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (IsRaw(c)) {
            *o++ = static_cast<char>(c - kRawBase);
            continue;
        }
        const uint16_t code = t.bytes[c];
        if (code < 0x100) {
            *o++ = static_cast<char>(code);
        } else if (code != kNoBytes) {
            *o++ = static_cast<char>(code >> 8);
            *o++ = static_cast<char>(code & 0xFF);
        } else {
            // A surrogate pair is one character outside the code page: one replacement for both.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
            *o++ = static_cast<char>(kReplacement);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string ToUtf8(std::string_view bytes) {
    const std::u16string text = Decode(bytes);
    std::string out;
    out.reserve(text.size() * 3);
    for (char16_t c : text) AppendUtf8(out, c);  // CP932 has no characters outside the BMP
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    // Decodes UTF-8 to UTF-16; a malformed sequence becomes U+FFFD, written as a replacement.
    std::u16string text;
    text.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int len;
        uint32_t cp;
        if (b < 0x80) {
            len = 1, cp = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, cp = b & 0x07;
        } else {
            text += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(utf8[i + k]);
            if ((cb & 0xC0) != 0x80) ok = false;
            else cp = cp << 6 | (cb & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are malformed too.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
            ok = false;
        }
        if (!ok) {
            text += u'\uFFFD';
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            text += static_cast<char16_t>(0xD800 | cp >> 10);
            text += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        } else {
            text += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return Encode(text);
}

}  // namespace platform::cp932
