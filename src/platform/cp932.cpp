#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::cp932 {
namespace {

constexpr char16_t kNone = 0xFFFF;       // no character for this unit (U+FFFF is never one)
constexpr uint16_t kNoBytes = 0xFFFF;    // no bytes for this character (0xFF is never a lead byte)
constexpr char16_t kRawBase = 0xF700;    // U+F700 + byte stands for a byte of its own
constexpr char16_t kReplacement = u'?';  // what a character outside the code page is written as

constexpr bool IsRaw(char16_t c) { return c >= kRawBase && c <= kRawBase + 0xFF; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The conversion tables, filled from the C library's converter as they are first needed: the single
// bytes at once, the pairs of a lead byte and the bytes of a block of 256 characters on first use. A
// program that converts a few texts (a path, a status line) then pays for a few hundred conversions, not
// for the 25,000 of the whole tables.
//
// A character's bytes are what the converter writes for it. A byte or pair decodes to a character
// only when that character's bytes are exactly this unit; so the NEC and IBM duplicates, which the
// converter reads as characters that it writes back as other bytes, stay bytes of their own. A
// character is written only as a unit that decodes to it, so every character we write reads back as
// itself.
class Tables {
public:
    Tables() : pair_(0x10000, kNone), bytes_(0x10000, kNoBytes), read_(0x10000, kNone) {
        decoder_ = iconv_open("UTF-16LE", "CP932");
        encoder_ = iconv_open("CP932", "UTF-16LE");
        for (unsigned b = 0; b < 0x100; ++b) {
            if (IsLeadByte(b)) {
                single_[b] = kNone;
                continue;
            }
            const char in[1] = {static_cast<char>(b)};
            const char16_t c = DecodeUnit(in, 1);
            single_[b] = c != kNone && EncodeChar(c) == b ? c : kNone;
        }
    }
    Tables(const Tables&) = delete;
    Tables& operator=(const Tables&) = delete;

    // A single byte that is no lead byte: its character, or kNone.
    char16_t Single(unsigned b) const { return single_[b]; }
    // A pair (lead << 8 | trail) with a lead byte: its character, or kNone.
    char16_t Pair(unsigned code) {
        EnsureRow(code >> 8);
        return pair_[code];
    }
    // What the converter reads a pair as, the duplicates too; kNone when it reads no one character.
    char16_t Read(unsigned code) {
        EnsureRow(code >> 8);
        return read_[code];
    }
    // A character's byte (< 0x100) or pair, or kNoBytes.
    uint16_t Bytes(char16_t c) {
        if (!page_ready_[c >> 8].load(std::memory_order_acquire)) FillPage(c >> 8);
        return bytes_[c];
    }

private:
    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

    void EnsureRow(unsigned lead) {
        if (!row_ready_[lead].load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> lock(mutex_);
            FillRow(lead);
        }
    }

    // The pairs of one lead byte (with mutex_ held).
    void FillRow(unsigned lead) {
        if (row_ready_[lead].load(std::memory_order_relaxed)) return;
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const unsigned code = lead << 8 | trail;
            const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = DecodeUnit(in, 2);
            read_[code] = c;
            if (c != kNone && EncodeChar(c) == code) pair_[code] = c;
        }
        row_ready_[lead].store(true, std::memory_order_release);
    }

    // The bytes of the characters (page << 8) to (page << 8 | 0xFF).
    void FillPage(unsigned page) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (page_ready_[page].load(std::memory_order_relaxed)) return;
        for (unsigned low = 0; low < 0x100; ++low) {
            const auto c = static_cast<char16_t>(page << 8 | low);
            const uint16_t code = EncodeChar(c);
            if (code == kNoBytes) continue;
            if (code >= 0x100) FillRow(code >> 8);
            if ((code < 0x100 ? single_[code] : pair_[code]) == c) bytes_[c] = code;
        }
        page_ready_[page].store(true, std::memory_order_release);
    }

    // Converts one unit with the converter; false when it fails.
    static bool Convert(iconv_t cd, const char* in, size_t inleft, char (&out)[8], size_t& written) {
        if (cd == kNoConverter) return false;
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
    char16_t DecodeUnit(const char* in, size_t len) const {
        char out[8];
        size_t n = 0;
        if (!Convert(decoder_, in, len, out, n) || n != 2) return kNone;
        return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    }

    // The bytes the converter writes for a character, when they are one unit.
    uint16_t EncodeChar(char16_t ch) const {
        if (IsSurrogate(ch) || IsRaw(ch) || ch == kNone) return kNoBytes;
        const char in[2] = {static_cast<char>(ch & 0xFF), static_cast<char>(ch >> 8)};
        char out[8];
        size_t n = 0;
        if (!Convert(encoder_, in, 2, out, n)) return kNoBytes;
        const auto b0 = static_cast<unsigned char>(out[0]);
        if (n == 1 && !IsLeadByte(b0)) return b0;
        if (n == 2 && IsLeadByte(b0)) return static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(out[1]));
        return kNoBytes;
    }

    iconv_t decoder_ = kNoConverter;
    iconv_t encoder_ = kNoConverter;
    std::mutex mutex_;  // the converters and the filling of rows and pages
    std::array<char16_t, 256> single_{};
    std::vector<char16_t> pair_;
    std::vector<uint16_t> bytes_;
    std::vector<char16_t> read_;
    std::array<std::atomic<bool>, 256> row_ready_{};
    std::array<std::atomic<bool>, 256> page_ready_{};
};

Tables& GetTables() {
    static Tables* const tables = new Tables;  // made on first use (thread-safe), kept to the end
    return *tables;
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

size_t FindAtCharacter(std::string_view text, std::string_view needle, size_t from, size_t walk_from) {
    if (needle.empty()) return std::string_view::npos;
    for (;;) {
        const size_t p = text.find(needle, from);
        if (p == std::string_view::npos) return p;
        // The byte after a byte that is no lead byte starts a character, whether that byte stood alone
        // or was a second byte; so does walk_from. From there on lead bytes pair up: p starts a
        // character when an even number of them lie directly before it.
        size_t j = p;
        while (j > walk_from && IsLeadByte(static_cast<unsigned char>(text[j - 1]))) --j;
        if ((p - j) % 2 == 0) return p;
        walk_from = from = p + 1;  // p is the second byte of the pair before it
    }
}

std::u16string Decode(std::string_view bytes) {
    Tables& t = GetTables();
    const size_t n = bytes.size();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string out(n, u'\0');  // never more characters than bytes
    char16_t* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const unsigned b = in[i];
        if (IsLeadByte(b) && i + 1 < n) {
            const char16_t c = t.Pair(b << 8 | in[i + 1]);
            if (c != kNone) {
                *o++ = c;
                ++i;
                continue;
            }
        }
        const char16_t c = t.Single(b);
        *o++ = c != kNone ? c : static_cast<char16_t>(kRawBase + b);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

ShownUnit ShowUnit(std::string_view bytes, size_t i) {
    Tables& t = GetTables();
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(b) && i + 1 < bytes.size()) {
        const char16_t c = t.Read(b << 8 | static_cast<unsigned char>(bytes[i + 1]));
        if (c != kNone) return {2, c};
    }
    const char16_t c = t.Single(b);
    return {1, c != kNone ? c : u'\0'};
}

namespace {

// Signs that Unicode holds twice, in a JIS form (how the other Japanese encodings decode them) and
// in the form code page 932 decodes to; incoming text takes the code page 932 sign for the JIS one.
struct TwinRow {
    char16_t jis;
    uint16_t bytes;
};
constexpr TwinRow kTwins[] = {
    {0x301C, 0x8160},  // wave dash: "～" (U+FF5E)
    {0x2212, 0x817C},  // minus sign: "－" (U+FF0D)
    {0x2016, 0x8161},  // double vertical line: "∥" (U+2225)
    {0x2014, 0x815C},  // em dash: "―" (U+2015)
    {0x00A2, 0x8191},  // cent sign: "￠" (U+FFE0)
    {0x00A3, 0x8192},  // pound sign: "￡" (U+FFE1)
    {0x00AC, 0x81CA},  // not sign: "￢" (U+FFE2)
};

uint16_t TwinBytes(char16_t c) {
    for (const TwinRow& t : kTwins)
        if (t.jis == c) return t.bytes;
    return kNoBytes;
}

std::string EncodeWith(std::u16string_view text, bool twins, bool* lost) {
    Tables& t = GetTables();
    const size_t n = text.size();
    std::string out(n * 2, '\0');  // never more than two bytes a character
    char* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (IsRaw(c)) {
            *o++ = static_cast<char>(c - kRawBase);
            continue;
        }
        uint16_t code = t.Bytes(c);
        if (code == kNoBytes && twins) code = TwinBytes(c);
        if (code < 0x100) {
            *o++ = static_cast<char>(code);
        } else if (code != kNoBytes) {
            *o++ = static_cast<char>(code >> 8);
            *o++ = static_cast<char>(code & 0xFF);
        } else {
            // A surrogate pair is one character outside the code page: one replacement for both.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
            *o++ = static_cast<char>(kReplacement);
            if (lost != nullptr) *lost = true;
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

}  // namespace

std::string Encode(std::u16string_view text) { return EncodeWith(text, false, nullptr); }

std::string EncodeIncoming(std::u16string_view text, bool* lost) { return EncodeWith(text, true, lost); }

std::string ToUtf8(std::string_view bytes) {
    const std::u16string text = Decode(bytes);
    std::string out;
    out.reserve(text.size() * 3);
    for (char16_t c : text) AppendUtf8(out, c);  // CP932 has no characters outside the BMP
    return out;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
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
    return text;
}

std::string FromUtf8(std::string_view utf8) { return Encode(Utf16FromUtf8(utf8)); }

}  // namespace platform::cp932
