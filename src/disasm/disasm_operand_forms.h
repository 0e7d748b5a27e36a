// How the listing writes each decoded operand: the texts that stand before an operand's number and say
// how it goes on, built at compile time, and by the operand's kind, ModRM byte, SIB byte and sign the
// one that applies. Formatter side: the decoder hands over data only (disasm_decoder.h). Included by
// disasm_format_fast.h.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "disasm/disasm_decoder.h"
#include "disasm/opcode_tables.h"

namespace peview {

// How the listing goes on after an operand's text: the operand's number in exactly NameText::digits
// hexadecimal digits (none for 0), then what the flags (NameText::follow) say.
namespace follow {
inline constexpr uint8_t kClose = 1;   // a ']' after the number
inline constexpr uint8_t kImport = 2;  // a plain 32-bit displacement: may be the slot of an import
inline constexpr uint8_t kLabel = 4;   // a 32-bit target: may have a name
inline constexpr uint8_t kOwn = 8;     // written by the kind's own code (16-bit memory, short targets, ...)
}  // namespace follow

namespace operand_forms {
using opcodes::MakeNameText;
using opcodes::NameText;
using Kind = DisOperand::Kind;

// The hexadecimal digits of the value (at least one).
constexpr uint32_t HexWidth(uint32_t value) { return (35 - static_cast<uint32_t>(std::countl_zero(value | 1))) / 4; }

// The texts an operand is written with, by sign: [0] for a number written as it is (or as "+" and
// its magnitude), [1] the same texts for a signed byte below 0, ending in "-" where [0] ends in "+".
// A text of sign 1 is 256 texts on from that of sign 0, so that the SIB byte and the sign, read as one
// 16-bit word, say how far a text is from that of SIB byte 0 and sign 0.
//
// Every 32-bit ModRM memory operand is its text up to the displacement's digits, "[base+index*scale+",
// by mod and r/m (r/m 4: by mod and the SIB byte). Mod 0 with r/m 5, or with a SIB base of 5, has no
// base but a 32-bit displacement ("[00401000]", "[esi*4+00401000]"); a SIB index of 4 means none.
// Mod 3 (a register) has mod 2's texts, unused. The other kinds have a text each (`Other`).
struct Forms {
    enum Other : uint16_t {
        kHex2,            // two digits
        kHex4,            // four digits
        kHex8,            // eight digits
        kSignedByte,      // "+xx" ("-xx" of sign 1)
        kTarget32,        // eight digits, maybe a name
        kMemoryOffset16,  // "[xxxx]"
        kMemoryOffset32,  // "[xxxxxxxx]"
        kOwn,             // written by the kind's own code
        kOthers,
    };
    // by sign: the forms without a SIB byte by 8 * mod + r/m, then the other kinds' texts
    static constexpr size_t kOtherAt = 4 * 8;
    // A text on a 64-byte line of its own: the distance to another is then a shift of their index's.
    struct alignas(64) Text : NameText {};
    Text simple[2][256];
    Text sib[4][2][256];  // by mod, sign and SIB byte
    constexpr const NameText& Plain(int sign, int mod, int rm) const { return simple[sign][8 * mod + rm]; }
    constexpr const NameText& OtherText(int sign, Other other) const { return simple[sign][kOtherAt + other]; }

    constexpr Forms() {
        // "[ebx" of "[ebx]"
        const auto base_text = [](int n) { return opcodes::Base32Names[static_cast<size_t>(n)].Text(); };
        for (int sign = 0; sign < 2; ++sign) {
            Text* const plain = simple[sign];
            Text* const other = simple[sign] + kOtherAt;
            const char* plus = sign == 1 ? "-" : "+";
            for (int mod = 0; mod < 4; ++mod) {
                const char* after = mod == 0 ? "" : mod == 1 ? plus : "+";
                const uint8_t digits = mod == 0 ? 0 : mod == 1 ? 2 : 8;
                for (int rm = 0; rm < 8; ++rm) {
                    static_cast<NameText&>(plain[8 * mod + rm]) =
                        mod == 0 && rm == 5
                            ? Form("[", "", follow::kClose | follow::kImport, 8)
                            : Form(base_text(rm)->text, base_text(rm)->size - 1, after, follow::kClose, digits);
                }
                for (int b = 0; b < 256; ++b) {
                    const int scale = b >> 6, index = (b >> 3) & 7, base = b & 7;
                    const bool noBase = mod == 0 && base == 5;
                    char text[16] = {};
                    size_t n = 0;
                    if (noBase) {
                        text[n++] = '[';
                    } else {
                        for (size_t i = 0; i + 1 < base_text(base)->size; ++i) text[n++] = base_text(base)->text[i];
                    }
                    if (index != 4) {
                        if (!noBase) text[n++] = '+';
                        for (const char* c = opcodes::Reg32Names[static_cast<size_t>(index)]; *c; ++c) text[n++] = *c;
                        if (scale > 0) {
                            text[n++] = '*';
                            text[n++] = opcodes::ScaleDigits[scale];
                        }
                    }
                    static_cast<NameText&>(sib[mod][sign][b]) = noBase ? Form(text, n, "+", follow::kClose, 8) : Form(text, n, after, follow::kClose, digits);
                }
            }
            static_cast<NameText&>(other[kHex2]) = MakeNameText("", 0, 0, 2);
            static_cast<NameText&>(other[kHex4]) = MakeNameText("", 0, 0, 4);
            static_cast<NameText&>(other[kHex8]) = MakeNameText("", 0, 0, 8);
            static_cast<NameText&>(other[kSignedByte]) = MakeNameText(plus, 1, 0, 2);
            static_cast<NameText&>(other[kTarget32]) = MakeNameText("", 0, follow::kLabel, 8);
            static_cast<NameText&>(other[kMemoryOffset16]) = MakeNameText("[", 1, follow::kClose, 4);
            static_cast<NameText&>(other[kMemoryOffset32]) = MakeNameText("[", 1, follow::kClose, 8);
            static_cast<NameText&>(other[kOwn]) = MakeNameText("", 0, follow::kOwn);
        }
    }
    // The first `size` bytes of `text`, then `after`.
    static constexpr NameText Form(const char* text, size_t size, const char* after, uint8_t follow, uint8_t digits) {
        char all[16] = {};
        size_t n = 0;
        for (; n < size; ++n) all[n] = text[n];
        for (const char* c = after; *c; ++c) all[n++] = *c;
        return MakeNameText(all, n, follow, digits);
    }
    static constexpr NameText Form(const char* text, const char* after, uint8_t follow, uint8_t digits) {
        return Form(text, std::char_traits<char>::length(text), after, follow, digits);
    }
};
inline constexpr Forms kForms;

// Of an operand, by its ModRM byte and kind (the first two bytes of a DisOperand, read as one word):
// its text for SIB byte 0 and sign 0; none for a register or fixed text, which is the operand's own.
struct Shapes {
    const NameText* of[DisOperand::kKinds * 256] = {};
    static constexpr size_t Key(DisOperand::Kind kind, int modrm) {
        return static_cast<size_t>(kind) << 8 | static_cast<size_t>(modrm);
    }
    constexpr void SetKind(DisOperand::Kind kind, Forms::Other other) {
        for (int m = 0; m < 256; ++m) of[Key(kind, m)] = &kForms.OtherText(0, other);
    }
    constexpr Shapes() {
        for (size_t kind = 0; kind < DisOperand::kKinds; ++kind) SetKind(static_cast<Kind>(kind), Forms::kOwn);
        for (int m = 0; m < 256; ++m) of[Key(Kind::kText, m)] = nullptr;
        // the kinds left out are written by their own code
        SetKind(Kind::kImm8, Forms::kHex2);                    // two digits
        SetKind(Kind::kImm16, Forms::kHex4);                   // four digits
        SetKind(Kind::kImm32, Forms::kHex8);                   // eight digits
        SetKind(Kind::kSignedImm8, Forms::kSignedByte);        // "+7F", "-80"
        SetKind(Kind::kMemoryOffset16, Forms::kMemoryOffset16);
        SetKind(Kind::kMemoryOffset32, Forms::kMemoryOffset32);
        SetKind(Kind::kNearTarget16, Forms::kHex4);            // four digits
        SetKind(Kind::kNearTarget32, Forms::kTarget32);        // eight digits, maybe a name
        for (int m = 0; m < 256; ++m) {
            const int mod = m >> 6, rm = m & 7;
            of[Key(Kind::kMemory32, m)] = rm == 4 && mod != 3 ? &kForms.sib[mod][0][0] : &kForms.Plain(0, mod, rm);
        }
    }
};
inline constexpr Shapes kShapes;

}  // namespace operand_forms
}  // namespace peview
