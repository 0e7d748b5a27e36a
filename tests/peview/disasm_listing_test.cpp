// The listing of TDisAssemble over a small PE file: header lines, label lines, labelled targets,
// export names, automatic import labels, the options, the summary, and how a listing ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pe/support/pe_builder.h"
#include "peview/pe_model.h"
#include "platform/format.h"
#include "platform/text_model.h"

namespace peview {
namespace {

constexpr uint32_t kImageBase = 0x400000;

// The code at .text (RVA 0x1000); `slot` is the address of KERNEL32.ExitProcess's import slot.
std::string SampleCode(uint32_t slot) {
    petest::Bytes b;
    b.U8(0x55);                             // 1000 push ebp
    b.U8(0x8B).U8(0xEC);                    // 1001 mov ebp,esp
    b.U8(0xE8).U32(0x08);                   // 1003 call 1010
    b.U8(0x74).U8(0x06);                    // 1008 jz 1010
    b.U8(0xFF).U8(0x25).U32(slot);          // 100A jmp [slot]: the import's thunk
    b.U8(0x5D);                             // 1010 pop ebp
    b.U8(0xC3);                             // 1011 ret
    b.U8(0xE9).U32(0xFFFFFFF3);             // 1012 jmp 100A
    b.U8(0xC2).U16(4);                      // 1017 ret 4
    b.U8(0xCB);                             // 101A retf
    b.U8(0x60);                             // 101B pushad
    return b.s;
}

struct Sample {
    std::string bytes;
    int64_t text_offset = 0;  // file offset of .text
    uint32_t slot = 0;
};

Sample BuildSample(std::string code = {}, bool use_sample_code = true) {
    const auto imports = petest::BuildImports(
        0x2000, {{"KERNEL32.dll", {{false, 0, 1, "ExitProcess"}, {false, 0, 2, "GetModuleHandleA"}}, true}});
    const uint32_t slot = kImageBase + imports.iat_rva[0];
    if (use_sample_code) code = SampleCode(slot);
    petest::PeFile pe;
    pe.sections.emplace_back(".text", 0x1000, 0, code, 0x60000020);
    pe.sections.emplace_back(".rdata", 0x2000, 0, imports.bytes);
    pe.sections.emplace_back(".edata", 0x3000, 0,
                             petest::BuildExports(0x3000, "TEST.dll", 1, {0x1010, 0x1000},
                                                  {{"helper", 0}, {"start", 1}}));
    pe.SetDirectory(0, 0x3000, 0x100);
    pe.SetDirectory(1, 0x2000, static_cast<uint32_t>(imports.bytes.size()));
    Sample s;
    s.bytes = pe.Build();
    s.slot = slot;
    s.text_offset = 0x200;
    return s;
}

class ScriptedHost : public TViewerHost {
public:
    bool escape = false;
    int pumps = 0;
    std::function<void()> on_messages;
    bool EscapeHeld() override { return escape; }
    void ProcessMessages() override {
        ++pumps;
        if (on_messages) on_messages();
    }
};

class Listing : public testing::Test {
protected:
    void Load(const std::string& bytes) {
        cv.LoadFromBytes(bytes);
        cv.Attach();
        dis().TargetName = "C:\\work\\test.exe";
        dis().OutputMemo = &memo;
        dis().Host = &host;
    }
    TDisAssemble& dis() { return cv.Disassembler; }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < memo.Count(); ++i) lines.emplace_back(memo.Line(i));
        return lines;
    }
    // The instruction lines and whatever follows the eight header lines.
    std::vector<std::string> Body() const {
        auto lines = Lines();
        return {lines.begin() + std::min<size_t>(8, lines.size()), lines.end()};
    }
    static std::string L(const char* address_and_bytes, const char* mnemonic, const std::string& operands = "") {
        return platform::Format("%-27s %-7s %s", address_and_bytes, mnemonic, operands);
    }

    TCodeView cv;
    platform::TextModel memo;
    ScriptedHost host;
};

TEST_F(Listing, HeaderLinesAndSummary) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().Disassemble(s.text_offset, 0x401000, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "C:\\work\\test.exe",
                           " entry Address : 00001000",
                           " Base of code  : 00001000",
                           " ImageBase     : 00400000",
                           " Location      : 00000200",
                           " ",
                           "addr     Hex           :    command",
                           " ",
                       }));
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 0 asmsize 0");
}

TEST_F(Listing, ASinkGetsThePanesTextInPieces) {
    // Over ten thousand lines, so the text comes in several batches.
    const Sample big = BuildSample(std::string(10000, '\x90') + SampleCode(0), false);
    Load(big.bytes);
    dis().Disassemble(big.text_offset, 0x401000, 10000 + 0x1C);
    std::string streamed;
    int pieces = 0;
    dis().OutputSink = [&](std::string_view text) {
        streamed += text;
        ++pieces;
    };
    dis().Disassemble(big.text_offset, 0x401000, 10000 + 0x1C);
    EXPECT_GT(pieces, 2);
    EXPECT_EQ(streamed, memo.Text());
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 272C asmsize 272C");
}

TEST_F(Listing, PlainListingHasNoLabels) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().Disassemble(s.text_offset, 0x401000, 0x1C);
    const std::string slot = platform::Format("%8.8x", s.slot);
    const std::string slot_bytes = platform::Format("%2.2x%2.2x%2.2x%2.2x", s.slot & 0xFF, (s.slot >> 8) & 0xFF,
                                                    (s.slot >> 16) & 0xFF, s.slot >> 24);
    EXPECT_EQ(Body(), (std::vector<std::string>{
                          L("00401000 55", "push", "ebp"),
                          L("00401001 8BEC", "mov", "ebp,esp"),
                          L("00401003 E808000000", "call", "00401010"),
                          L("00401008 7406", "jz", "401010"),
                          L(("0040100A FF25" + slot_bytes).c_str(), "jmp", "dword ptr [KERNEL32.ExitProcess]"),
                          L("00401010 5D", "pop", "ebp"),
                          L("00401011 C3", "ret"),
                          L("00401012 E9F3FFFFFF", "jmp", "0040100A"),
                          L("00401017 C20400", "ret", "0004"),
                          L("0040101A CB", "retf"),
                          L("0040101B 60", "pushad"),
                      }));
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 1C asmsize 1C");
    // the import thunk got its label even without filter mode
    std::string name;
    EXPECT_TRUE(dis().Labels.Find(0x40100A, &name));
    EXPECT_EQ(name, "KERNEL32.ExitProcess");
    EXPECT_TRUE(dis().Labels.Modified());
}

TEST_F(Listing, FilterModeLabelsTargetsAndBlocks) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().Labels.Add(0x401000, "main");  // hides the export name start.2
    dis().FilterMode = true;
    dis().Disassemble(s.text_offset, 0x401000, 0x1C);
    auto body = Body();
    ASSERT_GE(body.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(body.begin(), body.begin() + 4),
              (std::vector<std::string>{" ", "main : ", L("00401000 55", "push", "ebp"),
                                        L("00401001 8BEC", "mov", "ebp,esp")}));
    EXPECT_EQ(body[4], L("00401003 E808000000", "call", "helper.1  // 00401010"));
    EXPECT_EQ(body[5], L("00401008 7406", "jz", "401010"));  // jz ends no block, short targets have no names
    EXPECT_EQ(std::vector<std::string>(body.begin() + 7, body.end()),
              (std::vector<std::string>{
                  " ",  // after the jmp
                  " ", "helper.1 : ",
                  L("00401010 5D", "pop", "ebp"),
                  L("00401011 C3", "ret"), " ",
                  // the thunk label, added a few lines up, names the later jump target
                  L("00401012 E9F3FFFFFF", "jmp", "KERNEL32.ExitProcess  // 0040100A"), " ",
                  L("00401017 C20400", "ret", "0004"), " ",
                  L("0040101A CB", "retf"), " ",
                  L("0040101B 60", "pushad"),
              }));

    // Listing again: the thunk label now has its own label line, and is not added twice.
    const int count = dis().Labels.Count();
    memo.Clear();
    dis().Disassemble(s.text_offset, 0x401000, 0x1C);
    EXPECT_EQ(dis().Labels.Count(), count);
    body = Body();
    const auto thunk = std::find(body.begin(), body.end(), "KERNEL32.ExitProcess : ");
    ASSERT_NE(thunk, body.end());
    EXPECT_EQ(*(thunk - 1), " ");
    EXPECT_EQ((thunk + 1)->substr(0, 8), "0040100A");
}

// Labels added while the listing runs (from a window message) get their label lines when the
// listing reaches them; one at an address already passed changes nothing.
TEST_F(Listing, LabelsAddedWhileTheListingRuns) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().FilterMode = true;
    host.on_messages = [&] {
        if (dis().Labels.Count() > 0) return;
        dis().Labels.Add(0x401017, "later");
        dis().Labels.Add(0x401000, "passed");
    };
    dis().Disassemble(s.text_offset + 1, 0x401001, 0x1B);
    const auto body = Body();
    const auto later = std::find(body.begin(), body.end(), "later : ");
    ASSERT_NE(later, body.end());
    EXPECT_EQ((later + 1)->substr(0, 8), "00401017");
    EXPECT_EQ(std::find(body.begin(), body.end(), "passed : "), body.end());
}

// Call and jump targets are named by the labels as they are when the line is listed: one added from a
// window message names a later target; cleared ones name none, the export names staying.
TEST_F(Listing, TargetsNamedByTheLabelsOfTheMoment) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().FilterMode = true;
    dis().Labels.Add(0x401010, "gone");
    host.on_messages = [&] {
        if (dis().Labels.Count() != 1) return;
        dis().Labels.Clear();
        dis().Labels.Add(0x40100A, "by_hand");
    };
    dis().Disassemble(s.text_offset, 0x401000, 0x1C);
    const auto body = Body();
    EXPECT_NE(std::find(body.begin(), body.end(), L("00401003 E808000000", "call", "helper.1  // 00401010")), body.end());
    EXPECT_NE(std::find(body.begin(), body.end(), L("00401012 E9F3FFFFFF", "jmp", "by_hand  // 0040100A")), body.end());
    EXPECT_EQ(std::find(body.begin(), body.end(), "gone : "), body.end());
}

TEST_F(Listing, EmptyUserLabelDoesNotHideTheExportName) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().Labels.Add(0x401000, "");
    dis().Labels.Add(0x40100A, "thunk");  // a user label keeps the import label out
    dis().FilterMode = true;
    dis().Disassemble(s.text_offset, 0x401000, 1);
    EXPECT_EQ(Body(), (std::vector<std::string>{" ", "start.2 : ", L("00401000 55", "push", "ebp")}));
    dis().Disassemble(s.text_offset + 10, 0x40100A, 1);
    std::string name;
    EXPECT_TRUE(dis().Labels.Find(0x40100A, &name));
    EXPECT_EQ(name, "thunk");
    EXPECT_EQ(dis().Labels.Count(), 2);
}

TEST_F(Listing, CommentAndUpperModes) {
    const Sample s = BuildSample();
    Load(s.bytes);
    dis().Labels.Add(0x40101B, "last");
    dis().FilterMode = true;
    dis().CommentMode = true;
    dis().UpperMode = true;
    dis().Disassemble(s.text_offset + 0x1B, 0x40101B, 1);
    const auto lines = Lines();
    EXPECT_EQ(lines[0], "C:\\work\\test.exe");  // header and label lines keep their case
    EXPECT_EQ(Body(), (std::vector<std::string>{
                          " ", "last : ",
                          platform::Format("%-50s ; %s", L("0040101B 60", "PUSHAD"),
                                           "PUSH EAX,ECX,EDX,EBX,ESP,EBP,ESI,EDI"),
                      }));
}

TEST_F(Listing, RangeEnds) {
    Sample s = BuildSample();
    // the last instruction runs past the requested end: it is listed whole
    Load(s.bytes);
    dis().Disassemble(s.text_offset + 3, 0x401003, 2);
    EXPECT_EQ(Body(), (std::vector<std::string>{L("00401003 E808000000", "call", "00401010")}));
    EXPECT_EQ(dis().Summary, "disasm start 401003 size 2 asmsize 5");

    // a range past the end of the file stops at its end; a cut-off instruction shows what exists
    const auto end = static_cast<int64_t>(s.bytes.size());
    s.bytes += std::string("\x90\xE8\x00", 3);
    Load(s.bytes);
    memo.Clear();
    dis().Disassemble(end, 0x500000, 0x100);
    EXPECT_EQ(Body(), (std::vector<std::string>{L("00500000 90", "nop"), L("00500001 E800", "???")}));
    EXPECT_EQ(dis().Summary, "disasm start 500000 size 100 asmsize 3");

    // the end is the start plus the size in 32 bits: a negative size ends before the start
    memo.Clear();
    dis().Disassemble(end, 0x500000, 0xFFFFFFFB);
    EXPECT_EQ(Lines().size(), 8u);
    EXPECT_EQ(dis().Summary, "disasm start 500000 size FFFFFFFB asmsize 0");

    // starts outside the file list nothing
    for (int64_t offset : {end + 3, end + 100, int64_t{-5}}) {
        memo.Clear();
        dis().Disassemble(offset, 0x500000, 0x10);
        EXPECT_EQ(Lines().size(), 8u) << offset;
        EXPECT_EQ(dis().Summary, "disasm start 500000 size 10 asmsize 0");
    }
}

TEST_F(Listing, SummaryCountsEveryByte) {
    const Sample s = BuildSample(std::string(0x11000, '\x90'), false);
    Load(s.bytes);
    memo.SetText("");
    dis().Disassemble(s.text_offset, 0x401000, 0x11000);
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 11000 asmsize 11000");
    EXPECT_EQ(memo.Count(), 8 + 0x11000);
    EXPECT_EQ(memo.Line(8 + 0x10FFF).substr(0, 11), "00411FFF 90");
}

TEST_F(Listing, EscapeAndStopFlagEndTheListing) {
    const Sample s = BuildSample(std::string(0x11000, '\x90'), false);
    Load(s.bytes);
    host.escape = true;
    dis().Disassemble(s.text_offset, 0x401000, 0x11000);
    EXPECT_TRUE(dis().StopFlag);
    EXPECT_EQ(Lines().size(), 8u);
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 11000 asmsize 0");

    // the owner sets the stop flag from a window message
    host.escape = false;
    host.on_messages = [&] { dis().StopFlag = true; };
    memo.Clear();
    dis().Disassemble(s.text_offset, 0x401000, 0x11000);
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 11000 asmsize 0");

    // a listing that runs long keeps processing messages, and Escape stops it where it is
    host.on_messages = [&] {
        if (host.pumps == 3) host.escape = true;
    };
    host.pumps = 0;
    memo.Clear();
    dis().Disassemble(s.text_offset, 0x401000, 0x11000);
    // with 70K instructions the clock may or may not come round three times; either way the
    // summary counts what was listed
    const auto listed = static_cast<int64_t>(memo.Count()) - 8;
    EXPECT_EQ(dis().Summary, platform::Format("disasm start 401000 size 11000 asmsize %x", listed));
}

TEST_F(Listing, ListingStartedFromAMessageTakesOver) {
    const Sample s = BuildSample(std::string(0x11000, '\x90'), false);
    Load(s.bytes);
    host.on_messages = [&] {
        if (host.pumps != 1) return;
        memo.Clear();  // as the window does before a listing
        dis().Disassemble(s.text_offset, 0x402000, 2);
    };
    dis().Disassemble(s.text_offset, 0x401000, 0x11000);
    EXPECT_FALSE(dis().Running());
    EXPECT_EQ(Body(), (std::vector<std::string>{L("00402000 90", "nop"), L("00402001 90", "nop")}));
    EXPECT_EQ(dis().Summary, "disasm start 402000 size 2 asmsize 2");
}

TEST_F(Listing, FileReplacedDuringAListing) {
    const Sample s = BuildSample(std::string(0x11000, '\x90'), false);
    Load(s.bytes);
    host.on_messages = [&] { cv.LoadFromBytes("MZ"); };
    dis().Disassemble(s.text_offset, 0x401000, 0x11000);
    EXPECT_EQ(dis().Summary, "disasm start 401000 size 11000 asmsize 0");
}

TEST(DisasmListing, BlockEnds) {
    for (const char* m : {"ret", "retf", "jmp"}) EXPECT_TRUE(TDisAssemble::IsBlockEnd(m)) << m;
    for (const char* m : {"jz", "rep", "re", "call", ""}) EXPECT_FALSE(TDisAssemble::IsBlockEnd(m)) << m;
}

}  // namespace
}  // namespace peview
