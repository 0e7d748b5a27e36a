#include "disasm/disasm_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp932.h"

namespace peview {

using namespace opcodes;
using Kind = DisOperand::Kind;

using namespace format_fast;

namespace {

// Value as upper-case hexadecimal with at least `digits` (up to 8) digits, zero-padded: the digits
// the value needs moved to the top of a word whose eight digits are stored at once.
[[gnu::always_inline]] inline char* PutHex(char* p, uint32_t value, int digits) {
    const auto n = static_cast<int>(std::max(operand_forms::HexWidth(value), static_cast<uint32_t>(digits)));
    StoreHex8(p, value << (32 - 4 * n));
    return p + n;
}

// "+xx" or "-xx" of a signed byte.
char* PutSigned8(char* p, uint32_t byte) {
    const auto v = static_cast<int8_t>(byte);
    *p++ = v < 0 ? '-' : '+';
    std::memcpy(p, kHexPairs.pair[static_cast<uint8_t>(v < 0 ? -static_cast<int>(v) : v)], 2);
    return p + 2;
}

char* PutDecimal(char* p, uint32_t value) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

}  // namespace

const std::array<const NameText*, format_fast::kSegments * 256> format_fast::kSizeTexts = [] {
    static std::array<NameText, kSegments * (PtrSizeNames.size() + 1)> joined;
    std::array<const NameText*, kSegments * 256> texts;
    texts.fill(kNoName.Text());
    for (size_t segment = 0; segment < kSegments; ++segment) {
        for (size_t size = 0; size <= PtrSizeNames.size(); ++size) {
            std::string text = size < PtrSizeNames.size() ? PtrSizeNames[size].Text()->text : "";
            if (segment > 0) text = text + SegRegNames[segment - 1].Text()->text + ":";
            NameText& t = joined[segment * (PtrSizeNames.size() + 1) + size];
            t = MakeNameText(text.data(), text.size());
            texts[segment << 8 | size] = &t;
        }
    }
    return texts;
}();


void AppendHex(std::string& out, uint32_t value, int digits) {
    char buf[8];
    const char* end = PutHex(buf, value, std::clamp(digits, 0, 8));
    out.append(buf, static_cast<size_t>(end - buf));
}

// Sixteen bytes at a time while they are all below $80 (the formatter's own texts are); from the first
// run that holds a byte above that (a double-byte name) on, byte by byte.
void ApplyCase(char* text, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i before_a = _mm_set1_epi8('a' - 1);
    const __m128i after_z = _mm_set1_epi8('z' + 1);
    const __m128i to_upper = _mm_set1_epi8('a' - 'A');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        if (_mm_movemask_epi8(v) != 0) break;
        const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, before_a), _mm_cmplt_epi8(v, after_z));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(text + i), _mm_sub_epi8(v, _mm_and_si128(lower, to_upper)));
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            text[i] = static_cast<char>(c - 'a' + 'A');
        } else if (platform::cp932::IsLeadByte(c)) {
            ++i;  // the trail byte may look like a letter
        }
    }
}

void ApplyCase(std::string& line) { ApplyCase(line.data(), line.size()); }





void TLineFormatter::FormatLine(const DecodedInstruction& ins, const uint8_t* bytes, uint32_t va,
                                std::string& line) {
    line.assign(Format(ins, bytes, va));
}

void TLineFormatter::FormatOperands(const DecodedInstruction& ins, uint32_t va, std::string& out) {
    char* const line = buffer_room_.Start(0, kLineRoom);
    const char* end = WriteOperands(buffer_room_, ins, va, line);
    out.append(buffer_room_.line, static_cast<size_t>(end - buffer_room_.line));
}



// The kinds the common steps do not write, and the operands that may have a name; after the size
// text and the segment.
char* TLineFormatter::WriteOwn(TLineRoom& room, const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                               char* p) {
    switch (op.kind) {
        case Kind::kMemory32:
            return WriteDisp32(room, ins, op, va, p);
        case Kind::kMemory16:
            return WriteModRm16(op, p);
        case Kind::kNearTarget32:
            return WriteNearTarget(room, op, p);
        case Kind::kDecimal:
            return PutDecimal(p, op.value);
        case Kind::kNumber:
            return PutHex(p, op.value, 1);
        case Kind::kJmpShort:
            p = PutText(p, "short ", 6);
            [[fallthrough]];
        case Kind::kShortTarget:
            return PutHex(p, op.value, 4);  // as many digits as the target needs, at least four
        case Kind::kFarPointer16:
        case Kind::kFarPointer32:
            p = PutHex(p, op.selector, 4);
            *p++ = ':';
            return PutHex(p, op.value, op.kind == Kind::kFarPointer32 ? 8 : 4);
        case Kind::kStringMemory:
            return PutText(p, "[si]", 4);
        default:
            return p;
    }
}

// A 32-bit target is shown with the name of a user label, failing that of an export, when labelled
// targets are on; a 16-bit target has no name.
// (called for a 32-bit target with labelled targets on)
char* TLineFormatter::WriteNearTarget(TLineRoom& room, const DisOperand& op, char* p) {
    if (symbols_->FindLabel(op.value, &name_) || symbols_->FindExportName(op.value, &name_)) {
        name_written_ = true;
        p = room.Room(p, name_.size() + kLineRoom);
        p = PutText(p, name_.data(), name_.size());
        p = PutText(p, "  // ", 5);
    }
    return StoreHex8(p, op.value);
}

// A 16-bit ModRM memory operand's address.
char* TLineFormatter::WriteModRm16(const DisOperand& op, char* p) {
    const int mod = op.modrm >> 6;
    const int rm = op.modrm & 7;
    if (mod == 0 && rm == 6) {
        *p++ = '[';
        p = PutHex(p, op.value, 4);
        return PutChar(p, ']');
    }
    if (mod == 0) return PutText16(p, *ModRm16Names[rm].Text());
    p = PutText16(p, *ModRm16Names[rm].Text()) - 1;  // "[bx+si" of "[bx+si]"
    if (mod == 1) {
        p = PutSigned8(p, op.value);
    } else {
        *p++ = '+';
        p = PutHex(p, op.value, 4);
    }
    return PutChar(p, ']');
}

// A plain 32-bit displacement may be an import slot: then the import's name stands for it, and an
// indirect jmp through it is the import's thunk.
char* TLineFormatter::WriteDisp32(TLineRoom& room, const DecodedInstruction& ins, const DisOperand& op, uint32_t va,
                                  char* p) {
    if (symbols_ && symbols_->FindImportName(op.value, &name_)) {
        name_written_ = true;
        p = room.Room(p, name_.size() + kLineRoom);
        *p++ = '[';
        p = PutText(p, name_.data(), name_.size());
        *p++ = ']';
        if (ins.indirectJump) symbols_->ImportThunkFound(va + ins.prefixCount, name_);
        return p;
    }
    *p++ = '[';
    p = StoreHex8(p, op.value);
    return PutChar(p, ']');
}

}  // namespace peview
