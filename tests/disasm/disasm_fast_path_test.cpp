// The decoder's fast path against its general path: at every offset of random byte blocks, at every
// default operand and address size, Decode and DecodeCarefully must give the same instruction, field
// by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "disasm/disasm_decoder.h"

namespace peview {
namespace {

bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// A register or fixed text is compared as the same table entry.
bool SameOperand(const DisOperand& a, const DisOperand& b) {
    return a.kind == b.kind && a.size == b.size && a.segment == b.segment && a.modrm == b.modrm && a.sib == b.sib &&
           a.negative == b.negative && a.text == b.text && a.value == b.value && a.selector == b.selector;
}

// What the line writer relies on of the data it is handed, broken by an operand of a decoding, as a
// text, or "": a text only for a register or fixed operand, and no SIB byte or sign where the kind has
// none (they choose among the texts of a memory operand and a signed byte).
std::string Malformed(const DecodedInstruction& ins) {
    using Kind = DisOperand::Kind;
    for (uint8_t i = 0; i < ins.operandCount; ++i) {
        const DisOperand& op = ins.operands[i];
        if ((op.kind == Kind::kText) != (op.text != nullptr)) return "text of operand " + std::to_string(i);
        if (op.sib != 0 && op.kind != Kind::kMemory32) return "SIB byte of operand " + std::to_string(i);
        if (op.negative && op.kind != Kind::kMemory32 && op.kind != Kind::kSignedImm8) {
            return "sign of operand " + std::to_string(i);
        }
    }
    return "";
}

// The first difference of two decodings as a text, or "" when they agree; or how one of them is
// malformed.
std::string Difference(const DecodedInstruction& fast, const DecodedInstruction& general) {
    if (const std::string m = Malformed(fast); !m.empty()) return "fast: " + m;
    if (const std::string m = Malformed(general); !m.empty()) return "general: " + m;
    if (fast.length != general.length) return "length";
    if (fast.prefixCount != general.prefixCount) return "prefixCount";
    if (fast.mnemonic.Text() != general.mnemonic.Text()) {
        return std::string("mnemonic ") + static_cast<const char*>(fast.mnemonic) + " / " +
               static_cast<const char*>(general.mnemonic);
    }
    if (!SameText(fast.comment, general.comment)) return "comment";
    if (fast.indirectJump != general.indirectJump) return "indirectJump";
    if (fast.truncated != general.truncated) return "truncated";
    if (fast.operandCount != general.operandCount) return "operandCount";
    for (uint8_t i = 0; i < fast.operandCount; ++i) {
        if (!SameOperand(fast.operands[i], general.operands[i])) {
            const DisOperand& a = fast.operands[i];
            const DisOperand& b = general.operands[i];
            return "operand " + std::to_string(i) + ": kind " + std::to_string(int(a.kind)) + "/" +
                   std::to_string(int(b.kind)) + " size " + std::to_string(a.size) + "/" + std::to_string(b.size) +
                   " segment " + std::to_string(a.segment) + "/" + std::to_string(b.segment) + " text " + (a.text ? a.text->text : "-") + "/" +
                   (b.text ? b.text->text : "-") + " value " + std::to_string(a.value) + "/" + std::to_string(b.value);
        }
    }
    return "";
}

std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Bytes that matter to the decoder more often than uniform bytes bring them: prefixes, the $0F
// escape, ModRM bytes with a SIB byte and every displacement, SIB bases of 5, group opcodes.
constexpr uint8_t kInteresting[] = {0x66, 0x67, 0x26, 0x2E, 0x64, 0x65, 0xF2, 0xF3, 0xF0, 0x0F, 0x04, 0x05, 0x0C,
                                    0x44, 0x45, 0x84, 0x85, 0xC0, 0xC1, 0xE5, 0x24, 0x25, 0x65, 0xA5, 0xE4,
                                    0x80, 0x81, 0x83, 0x8B, 0x89, 0xF6, 0xF7, 0xFE, 0xFF, 0xB6, 0xBF, 0xE8,
                                    0xE9, 0xEB, 0x74, 0xA1, 0xA3, 0xC7, 0x69, 0x6B, 0xA4, 0xAD, 0x90};

struct Block {
    uint32_t seed;
    bool biased;  // half the bytes from kInteresting
};

TEST(DisasmFastPath, AgreesWithTheGeneralPathEverywhere) {
    const Block blocks[] = {
        {1, false},         // uniform bytes
        {20261218, false},  // uniform bytes, another draw
        {7, true},          // prefixes, escapes and addressing forms crowded together
        {424242, true},
    };
    constexpr size_t kBytes = 1 << 17;  // 2 million positions in all
    for (const Block& block : blocks) {
        std::mt19937 random(block.seed);
        std::vector<uint8_t> bytes(kBytes);
        for (auto& b : bytes) {
            const uint32_t r = random();
            b = block.biased && (r & 0x100) ? kInteresting[(r >> 9) % sizeof kInteresting] : static_cast<uint8_t>(r);
        }
        for (int sizes = 0; sizes < 4; ++sizes) {
            TDecoder decoder(bytes.data(), bytes.size());
            decoder.DefaultOperandSize = sizes & 1;
            decoder.DefaultAddressSize = sizes >> 1;
            DecodedInstruction fast;
            DecodedInstruction general;
            for (size_t pos = 0; pos < bytes.size(); ++pos) {
                const auto va = static_cast<uint32_t>(0x7FFFF000 + pos * 3);  // targets wrap past 2^32 too
                const uint32_t length = decoder.Decode(pos, va, fast);
                decoder.DecodeCarefully(pos, va, general);
                ASSERT_EQ(length, fast.length) << "returned length, at " << pos;
                ASSERT_EQ(Difference(fast, general), "") << "seed " << block.seed << " sizes " << sizes << " at " << pos << ": "
                                          << Hex(&bytes[pos], std::min<size_t>(16, bytes.size() - pos));
            }
        }
    }
}

// Every opcode of both maps behind every prefix combination that changes a size, with a ModRM byte of
// every form: the table rows themselves, not only the ones random bytes hit often.
TEST(DisasmFastPath, AgreesOnEveryOpcodeAndModRm) {
    const std::vector<std::vector<uint8_t>> leads = {{}, {0x66}, {0x64}, {0x66, 0x2E}, {0x0F}, {0x66, 0x0F}, {0x3E, 0x0F}};
    constexpr uint8_t kTail[] = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8};  // displacement and immediate
    std::vector<uint8_t> bytes(48, 0xCC);
    TDecoder decoder(bytes.data(), bytes.size());
    DecodedInstruction fast;
    DecodedInstruction general;
    for (const auto& lead : leads) {
        std::copy(lead.begin(), lead.end(), bytes.begin());
        uint8_t* const opcode = bytes.data() + lead.size();
        std::copy(std::begin(kTail), std::end(kTail), opcode + 3);
        for (int op = 0; op < 256; ++op) {
            for (int modrm = 0; modrm < 256; ++modrm) {
                for (uint8_t sib : {0x00, 0x25, 0xE5, 0x24}) {
                    opcode[0] = static_cast<uint8_t>(op);
                    opcode[1] = static_cast<uint8_t>(modrm);
                    opcode[2] = sib;
                    const uint32_t length = decoder.Decode(0, 0x401000, fast);
                    ASSERT_EQ(length, fast.length) << "returned length";
                    ASSERT_EQ(decoder.DecodeCarefully(0, 0x401000, general), general.length);
                    ASSERT_EQ(Difference(fast, general), "") << Hex(bytes.data(), lead.size() + 11);
                }
            }
        }
    }
}

}  // namespace
}  // namespace peview
