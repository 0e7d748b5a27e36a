// The listing line of one instruction: column layout, comments, upper case, and the names shown for
// call and jump targets and import slots.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "disasm/disasm_decoder.h"
#include "disasm/disasm_format.h"

namespace peview {
namespace {

class FakeSymbols : public TDisasmSymbols {
public:
    std::map<uint32_t, std::string> labels, exports, imports;
    std::vector<std::pair<uint32_t, std::string>> thunks;

    bool FindLabel(uint32_t a, std::string* name) override { return Find(labels, a, name); }
    bool FindExportName(uint32_t a, std::string* name) override { return Find(exports, a, name); }
    bool FindImportName(uint32_t a, std::string* name) override { return Find(imports, a, name); }
    void ImportThunkFound(uint32_t a, const std::string& name) override { thunks.emplace_back(a, name); }

private:
    static bool Find(const std::map<uint32_t, std::string>& m, uint32_t a, std::string* name) {
        auto it = m.find(a);
        if (it == m.end()) return false;
        *name = it->second;
        return true;
    }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

struct Formatted {
    std::string line;
    uint32_t length;
};

Formatted Line(const std::vector<uint8_t>& bytes, TFormatOptions options = {}, FakeSymbols* symbols = nullptr,
               uint32_t va = 0x00401000) {
    TDecoder decoder(bytes.data(), bytes.size());
    DecodedInstruction ins;
    decoder.Decode(0, va, ins);
    TLineFormatter formatter(symbols);
    formatter.Options = options;
    std::string line;
    formatter.FormatLine(ins, bytes.data(), va, line);
    return {line, ins.length};
}

TEST(DisasmFormat, ColumnLayout) {
    // "%-27s %-7s %s" of address and bytes, mnemonic, operands
    EXPECT_EQ(Line(Bytes({0x90})).line, "00401000 90                 nop     ");
    EXPECT_EQ(Line(Bytes({0x8B, 0x44, 0x24, 0x04})).line,
              "00401000 8B442404           mov     eax,dword ptr [esp+04]");
    EXPECT_EQ(Line(Bytes({0x0F, 0x0F, 0xC1, 0x9E})).line,
              "00401000 0F0FC19E           pfaddinst: mm0,mm1");
    // nine bytes fill the column exactly; more push the mnemonic to the right
    EXPECT_EQ(Line(Bytes({0x2E, 0xC7, 0x44, 0x24, 0x04, 0x78, 0x56, 0x34, 0x12})).line,
              "00401000 2EC744240478563412 mov     dword ptr cs:[esp+04],12345678");
    EXPECT_EQ(Line(Bytes({0xC7, 0x84, 0x24, 0, 1, 0, 0, 0x78, 0x56, 0x34, 0x12})).line,
              "00401000 C784240001000078563412 mov     dword ptr [esp+00000100],12345678");
    // sixteen bytes, the most an instruction here has: five prefixes, ModRM, SIB, two double words
    EXPECT_EQ(Line(Bytes({0x26, 0x2E, 0x36, 0x3E, 0x64, 0x81, 0x84, 0x88, 0x44, 0x33, 0x22, 0x11, 0x78, 0x56,
                          0x34, 0x12}))
                  .line,
              "00401000 262E363E648184884433221178563412 add     dword ptr fs:[eax+ecx*4+11223344],12345678");
}

// The instruction's bytes are read sixteen at a time when the bytes that may be read reach that far,
// else copied out first: the line is the same, however near its end the instruction is.
TEST(DisasmFormat, BytesReadNearTheirEnd) {
    std::vector<uint8_t> bytes(40, 0x90);
    const std::vector<uint8_t> ins = {0x8B, 0x84, 0x88, 0x44, 0x33, 0x22, 0x11};
    for (size_t at = 0; at + ins.size() <= bytes.size(); ++at) {
        std::vector<uint8_t> b = bytes;
        std::copy(ins.begin(), ins.end(), b.begin() + static_cast<long>(at));
        TDecoder decoder(b.data(), b.size());
        DecodedInstruction decoded;
        decoder.Decode(at, 0x401000, decoded);
        TLineFormatter copied, read;
        read.SetReadableEnd(b.data() + b.size());
        const std::string line(copied.Format(decoded, b.data() + at, 0x401000));
        EXPECT_EQ(line, "00401000 8B848844332211     mov     eax,dword ptr [eax+ecx*4+11223344]") << at;
        EXPECT_EQ(read.Format(decoded, b.data() + at, 0x401000), line) << at;
    }
}

TEST(DisasmFormat, Comments) {
    const TFormatOptions on{.FilterMode = false, .CommentMode = true, .UpperMode = false};
    struct Row {
        std::vector<uint8_t> bytes;
        std::string line;
    } rows[] = {
        {Bytes({0x60}), "00401000 60                 pushad                 ; push eax,ecx,edx,ebx,esp,ebp,esi,edi"},
        {Bytes({0x66, 0x61}), "00401000 6661               popa                   ; pop di,si,bp,--,bx,dx,cx,ax"},
        {Bytes({0xD4, 0x08}), "00401000 D408               aam     8              ; AH=AL/N;AL=AL%N"},
        {Bytes({0x0F, 0x31}), "00401000 0F31               rdtsc                  ; read time stamp counter into edx:eax"},
        {Bytes({0x0F, 0x0F, 0xC1, 0x9E}),
         "00401000 0F0FC19E           pfaddinst: mm0,mm1     ; 3DNow!"},
        {Bytes({0xF1}), "00401000 F1                 icebp                  ; (386+) int 1h  (AMD386SXLV) SMI"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Line(row.bytes, on).line, row.line);
        // without comment mode the comment column never appears
        EXPECT_EQ(Line(row.bytes).line.find(';'), std::string::npos) << row.line;
    }
}

TEST(DisasmFormat, UpperModeKeepsDoubleByteCharacters) {
    FakeSymbols symbols;
    // a label whose second byte is the lead byte's trail and looks like "a"
    symbols.labels[0x00401005] = "\x83\x61mix\x82\x60";
    const TFormatOptions upper{.FilterMode = true, .CommentMode = false, .UpperMode = true};
    EXPECT_EQ(Line(Bytes({0xE8, 0, 0, 0, 0}), upper, &symbols).line,
              "00401000 E800000000         CALL    \x83\x61MIX\x82\x60  // 00401005");
    EXPECT_EQ(Line(Bytes({0x8B, 0x44, 0x24, 0x04}), upper).line,
              "00401000 8B442404           MOV     EAX,DWORD PTR [ESP+04]");

    std::string s = "ab\x81z\xE0q\xFCwz";
    ApplyCase(s);
    EXPECT_EQ(s, "AB\x81z\xE0q\xFCwZ");
    s = "a\x81";  // a lead byte at the very end
    ApplyCase(s);
    EXPECT_EQ(s, "A\x81");
    // sixteen bytes at a time: a character after a run of plain ones, and one across two runs
    s = "mov     eax,ecx  ; \x83\x61z";
    ApplyCase(s);
    EXPECT_EQ(s, "MOV     EAX,ECX  ; \x83\x61Z");
    s = "aaaaaaaaaaaaaaa\x83" "abbbbbbbbbbbbbbbbc";
    ApplyCase(s);
    EXPECT_EQ(s, "AAAAAAAAAAAAAAA\x83" "aBBBBBBBBBBBBBBBBC");
}

TEST(DisasmFormat, NearTargetNames) {
    FakeSymbols symbols;
    symbols.labels[0x00401005] = "start";
    symbols.exports[0x00401005] = "Hidden.1";
    symbols.exports[0x0040100A] = "Exported.7";
    symbols.labels[0x0040100F] = "";  // a user label with an empty name
    const TFormatOptions filter{.FilterMode = true};
    struct Row {
        std::vector<uint8_t> bytes;
        TFormatOptions options;
        std::string operands;
    } rows[] = {
        {Bytes({0xE8, 0, 0, 0, 0}), filter, "start  // 00401005"},        // user label first
        {Bytes({0xE9, 5, 0, 0, 0}), filter, "Exported.7  // 0040100A"},   // then the export name
        {Bytes({0xE8, 10, 0, 0, 0}), filter, "  // 0040100F"},            // an empty user label is found
        {Bytes({0x0F, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}), filter, "start  // 00401005"},
        {Bytes({0xE8, 1, 0, 0, 0}), filter, "00401006"},                   // no name
        {Bytes({0xE8, 0, 0, 0, 0}), {}, "00401005"},                       // names only in filter mode
        {Bytes({0x66, 0xE8, 1, 0}), filter, "1005"},                       // 16-bit targets have none
        {Bytes({0xEB, 0x03}), filter, "short 401005"},                     // nor short ones
    };
    for (const auto& row : rows) {
        const auto line = Line(row.bytes, row.options, &symbols).line;
        EXPECT_EQ(line.substr(36), row.operands) << line;
    }
}

TEST(DisasmFormat, ImportSlots) {
    FakeSymbols symbols;
    symbols.imports[0x00402000] = "KERNEL32.ExitProcess";
    struct Row {
        std::vector<uint8_t> bytes;
        std::string operands;
        bool thunk;
    } rows[] = {
        {Bytes({0xFF, 0x25, 0x00, 0x20, 0x40, 0x00}), "dword ptr [KERNEL32.ExitProcess]", true},
        {Bytes({0x3E, 0xFF, 0x25, 0x00, 0x20, 0x40, 0x00}), "dword ptr ds:[KERNEL32.ExitProcess]", true},
        {Bytes({0xFF, 0x2D, 0x00, 0x20, 0x40, 0x00}), "dword ptr [KERNEL32.ExitProcess]", true},
        {Bytes({0xFF, 0x15, 0x00, 0x20, 0x40, 0x00}), "dword ptr [KERNEL32.ExitProcess]", false},
        {Bytes({0x8B, 0x05, 0x00, 0x20, 0x40, 0x00}), "eax,dword ptr [KERNEL32.ExitProcess]", false},
        {Bytes({0xFF, 0x25, 0x04, 0x20, 0x40, 0x00}), "dword ptr [00402004]", false},
        // a memory offset, a SIB form and 16-bit addressing are never import slots
        {Bytes({0xA1, 0x00, 0x20, 0x40, 0x00}), "eax,[00402000]", false},
        {Bytes({0xFF, 0x24, 0x25, 0x00, 0x20, 0x40, 0x00}), "dword ptr [+00402000]", false},
        {Bytes({0xFF, 0x24, 0x85, 0x00, 0x20, 0x40, 0x00}), "dword ptr [eax*4+00402000]", false},
    };
    for (const auto& row : rows) {
        symbols.thunks.clear();
        const auto line = Line(row.bytes, {}, &symbols).line;
        EXPECT_EQ(line.substr(36), row.operands) << line;
        if (row.thunk) {
            ASSERT_EQ(symbols.thunks.size(), 1u) << line;
            // the label goes at the opcode, after any prefix
            EXPECT_EQ(symbols.thunks[0].first, 0x00401000u + (row.bytes[0] == 0x3E ? 1 : 0));
            EXPECT_EQ(symbols.thunks[0].second, "KERNEL32.ExitProcess");
        } else {
            EXPECT_TRUE(symbols.thunks.empty()) << line;
        }
    }
}

TEST(DisasmFormat, HexDigits) {
    std::string s;
    AppendHex(s, 0, 0);
    AppendHex(s, 0xAB, 0);
    AppendHex(s, 0xA, 2);
    AppendHex(s, 0x401005, 4);
    AppendHex(s, 0xFFFFFFFF, 8);
    EXPECT_EQ(s, "0AB0A401005FFFFFFFF");
}

// The size texts and address registers are written from copies padded to 16 bytes.

}  // namespace
}  // namespace peview
