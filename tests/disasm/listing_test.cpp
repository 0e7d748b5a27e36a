// The listing over a file it reads through its TListingSource: header lines, label lines, labelled
// targets, export names, automatic import labels, the options, the summary, and how a listing ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "disasm/disasm_listing.h"
#include "platform/format.h"
#include "platform/text_model.h"

namespace peview {
namespace {

constexpr uint32_t kImageBase = 0x400000;
constexpr int64_t kTextOffset = 0x200;  // the code's file offset
constexpr uint32_t kSlot = 0x402040;     // KERNEL32.ExitProcess's import slot

// The code at RVA 0x1000; `slot` is the address of KERNEL32.ExitProcess's import slot.
std::string SampleCode(uint32_t slot) {
    std::string b;
    const auto u8 = [&](int v) { b += static_cast<char>(v); };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<int>((v >> (8 * i)) & 0xFF));
    };
    u8(0x55);                           // 1000 push ebp
    u8(0x8B), u8(0xEC);                 // 1001 mov ebp,esp
    u8(0xE8), u32(0x08);                // 1003 call 1010
    u8(0x74), u8(0x06);                 // 1008 jz 1010
    u8(0xFF), u8(0x25), u32(slot);      // 100A jmp [slot]: the import's thunk
    u8(0x5D);                           // 1010 pop ebp
    u8(0xC3);                           // 1011 ret
    u8(0xE9), u32(0xFFFFFFF3);          // 1012 jmp 100A
    u8(0xC2), u8(4), u8(0);             // 1017 ret 4
    u8(0xCB);                           // 101A retf
    u8(0x60);                           // 101B pushad
    return b;
}

// A loaded file as the listing sees it: its bytes, the header values, the user labels and the
// export names in the order they were added, the import slots' names, and a window whose message
// processing a test scripts.
class FakeFile final : public TListingSource {
public:
    using Names = std::vector<std::pair<uint32_t, std::string>>;

    std::string bytes;
    Names labels;
    Names exports = {{kImageBase + 0x1010, "helper.1"}, {kImageBase + 0x1000, "start.2"}};
    std::map<uint32_t, std::string> imports = {{kSlot, "KERNEL32.ExitProcess"}};
    bool escape = false;
    int pumps = 0;
    std::function<void()> on_messages;

    // The name of the first entry for the address, as the label maps answer.
    static bool Find(const Names& names, uint32_t address, std::string* name) {
        const auto it = std::find_if(names.begin(), names.end(), [&](const auto& e) { return e.first == address; });
        if (it == names.end()) return false;
        *name = it->second;
        return true;
    }

private:
    const Names& Map(TNameMap map) const { return map == TNameMap::Labels ? labels : exports; }

    const uint8_t* ListingData() const override { return reinterpret_cast<const uint8_t*>(bytes.data()); }
    int64_t ListingSize() const override { return static_cast<int64_t>(bytes.size()); }
    uint32_t EntryAddress() const override { return 0x1000; }
    uint32_t BaseOfCode() const override { return 0x1000; }
    uint32_t ImageBase() const override { return kImageBase; }
    int32_t NameCount(TNameMap map) const override { return static_cast<int32_t>(Map(map).size()); }
    uint32_t NameAddress(TNameMap map, int32_t i) const override { return Map(map)[static_cast<size_t>(i)].first; }
    bool FindName(TNameMap map, uint32_t address, std::string* name) const override { return Find(Map(map), address, name); }
    void AddLabel(uint32_t address, const std::string& name) override { labels.emplace_back(address, name); }
    bool FindImportName(uint32_t slot, std::string* name) override {
        const auto it = imports.find(slot);
        if (it == imports.end()) return false;
        *name = it->second;
        return true;
    }
    void ProcessMessages() override {
        ++pumps;
        if (on_messages) on_messages();
    }
    bool EscapeHeld() override { return escape; }
};

// The file's bytes: headers up to the code at kTextOffset, then the code.
std::string FileWith(const std::string& code) { return std::string(kTextOffset, '\0') + code; }

class Listing : public testing::Test {
protected:
    void Load(const std::string& bytes) {
        file.bytes = bytes;
        dis.TargetName = "C:\\work\\test.exe";
        dis.OutputMemo = &memo;
    }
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
    bool LabelOf(uint32_t address, std::string* name) const { return FakeFile::Find(file.labels, address, name); }

    FakeFile file;
    TListing dis{file};
    platform::TextModel memo;
};

TEST_F(Listing, HeaderLinesAndSummary) {
    Load(FileWith(SampleCode(kSlot)));
    dis.Disassemble(kTextOffset, 0x401000, 0);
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
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 0 asmsize 0");
}

TEST_F(Listing, ASinkGetsThePanesTextInPieces) {
    // Over ten thousand lines, so the text comes in several batches.
    Load(FileWith(std::string(10000, '\x90') + SampleCode(0)));
    dis.Disassemble(kTextOffset, 0x401000, 10000 + 0x1C);
    std::string streamed;
    int pieces = 0;
    dis.OutputSink = [&](std::string_view text) {
        streamed += text;
        ++pieces;
    };
    dis.Disassemble(kTextOffset, 0x401000, 10000 + 0x1C);
    EXPECT_GT(pieces, 2);
    EXPECT_EQ(streamed, memo.Text());
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 272C asmsize 272C");
}

TEST_F(Listing, PlainListingHasNoLabels) {
    Load(FileWith(SampleCode(kSlot)));
    dis.Disassemble(kTextOffset, 0x401000, 0x1C);
    const std::string slot = platform::Format("%8.8x", kSlot);
    const std::string slot_bytes = platform::Format("%2.2x%2.2x%2.2x%2.2x", kSlot & 0xFF, (kSlot >> 8) & 0xFF,
                                                    (kSlot >> 16) & 0xFF, kSlot >> 24);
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
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 1C asmsize 1C");
    // the import thunk got its label even without filter mode
    std::string name;
    EXPECT_TRUE(LabelOf(0x40100A, &name));
    EXPECT_EQ(name, "KERNEL32.ExitProcess");
}

TEST_F(Listing, FilterModeLabelsTargetsAndBlocks) {
    Load(FileWith(SampleCode(kSlot)));
    file.labels.emplace_back(0x401000, "main");  // hides the export name start.2
    dis.FilterMode = true;
    dis.Disassemble(kTextOffset, 0x401000, 0x1C);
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
    const int count = static_cast<int>(file.labels.size());
    memo.Clear();
    dis.Disassemble(kTextOffset, 0x401000, 0x1C);
    EXPECT_EQ(static_cast<int>(file.labels.size()), count);
    body = Body();
    const auto thunk = std::find(body.begin(), body.end(), "KERNEL32.ExitProcess : ");
    ASSERT_NE(thunk, body.end());
    EXPECT_EQ(*(thunk - 1), " ");
    EXPECT_EQ((thunk + 1)->substr(0, 8), "0040100A");
}

// Labels added while the listing runs (from a window message) get their label lines when the
// listing reaches them; one at an address already passed changes nothing.
TEST_F(Listing, LabelsAddedWhileTheListingRuns) {
    Load(FileWith(SampleCode(kSlot)));
    dis.FilterMode = true;
    file.on_messages = [&] {
        if (static_cast<int>(file.labels.size()) > 0) return;
        file.labels.emplace_back(0x401017, "later");
        file.labels.emplace_back(0x401000, "passed");
    };
    dis.Disassemble(kTextOffset + 1, 0x401001, 0x1B);
    const auto body = Body();
    const auto later = std::find(body.begin(), body.end(), "later : ");
    ASSERT_NE(later, body.end());
    EXPECT_EQ((later + 1)->substr(0, 8), "00401017");
    EXPECT_EQ(std::find(body.begin(), body.end(), "passed : "), body.end());
}

// Call and jump targets are named by the labels as they are when the line is listed: one added from a
// window message names a later target; cleared ones name none, the export names staying.
TEST_F(Listing, TargetsNamedByTheLabelsOfTheMoment) {
    Load(FileWith(SampleCode(kSlot)));
    dis.FilterMode = true;
    file.labels.emplace_back(0x401010, "gone");
    file.on_messages = [&] {
        if (static_cast<int>(file.labels.size()) != 1) return;
        file.labels.clear();
        file.labels.emplace_back(0x40100A, "by_hand");
    };
    dis.Disassemble(kTextOffset, 0x401000, 0x1C);
    const auto body = Body();
    EXPECT_NE(std::find(body.begin(), body.end(), L("00401003 E808000000", "call", "helper.1  // 00401010")), body.end());
    EXPECT_NE(std::find(body.begin(), body.end(), L("00401012 E9F3FFFFFF", "jmp", "by_hand  // 0040100A")), body.end());
    EXPECT_EQ(std::find(body.begin(), body.end(), "gone : "), body.end());
}

TEST_F(Listing, EmptyUserLabelDoesNotHideTheExportName) {
    Load(FileWith(SampleCode(kSlot)));
    file.labels.emplace_back(0x401000, "");
    file.labels.emplace_back(0x40100A, "thunk");  // a user label keeps the import label out
    dis.FilterMode = true;
    dis.Disassemble(kTextOffset, 0x401000, 1);
    EXPECT_EQ(Body(), (std::vector<std::string>{" ", "start.2 : ", L("00401000 55", "push", "ebp")}));
    dis.Disassemble(kTextOffset + 10, 0x40100A, 1);
    std::string name;
    EXPECT_TRUE(LabelOf(0x40100A, &name));
    EXPECT_EQ(name, "thunk");
    EXPECT_EQ(static_cast<int>(file.labels.size()), 2);
}

TEST_F(Listing, CommentAndUpperModes) {
    Load(FileWith(SampleCode(kSlot)));
    file.labels.emplace_back(0x40101B, "last");
    dis.FilterMode = true;
    dis.CommentMode = true;
    dis.UpperMode = true;
    dis.Disassemble(kTextOffset + 0x1B, 0x40101B, 1);
    const auto lines = Lines();
    EXPECT_EQ(lines[0], "C:\\work\\test.exe");  // header and label lines keep their case
    EXPECT_EQ(Body(), (std::vector<std::string>{
                          " ", "last : ",
                          platform::Format("%-50s ; %s", L("0040101B 60", "PUSHAD"),
                                           "PUSH EAX,ECX,EDX,EBX,ESP,EBP,ESI,EDI"),
                      }));
}

TEST_F(Listing, RangeEnds) {
    std::string bytes = FileWith(SampleCode(kSlot));
    // the last instruction runs past the requested end: it is listed whole
    Load(bytes);
    dis.Disassemble(kTextOffset + 3, 0x401003, 2);
    EXPECT_EQ(Body(), (std::vector<std::string>{L("00401003 E808000000", "call", "00401010")}));
    EXPECT_EQ(dis.Summary, "disasm start 401003 size 2 asmsize 5");

    // a range past the end of the file stops at its end; a cut-off instruction shows what exists
    const auto end = static_cast<int64_t>(bytes.size());
    bytes += std::string("\x90\xE8\x00", 3);
    Load(bytes);
    memo.Clear();
    dis.Disassemble(end, 0x500000, 0x100);
    EXPECT_EQ(Body(), (std::vector<std::string>{L("00500000 90", "nop"), L("00500001 E800", "???")}));
    EXPECT_EQ(dis.Summary, "disasm start 500000 size 100 asmsize 3");

    // the end is the start plus the size in 32 bits: a negative size ends before the start
    memo.Clear();
    dis.Disassemble(end, 0x500000, 0xFFFFFFFB);
    EXPECT_EQ(Lines().size(), 8u);
    EXPECT_EQ(dis.Summary, "disasm start 500000 size FFFFFFFB asmsize 0");

    // starts outside the file list nothing
    for (int64_t offset : {end + 3, end + 100, int64_t{-5}}) {
        memo.Clear();
        dis.Disassemble(offset, 0x500000, 0x10);
        EXPECT_EQ(Lines().size(), 8u) << offset;
        EXPECT_EQ(dis.Summary, "disasm start 500000 size 10 asmsize 0");
    }
}

TEST_F(Listing, SummaryCountsEveryByte) {
    Load(FileWith(std::string(0x11000, '\x90')));
    memo.SetText("");
    dis.Disassemble(kTextOffset, 0x401000, 0x11000);
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 11000 asmsize 11000");
    EXPECT_EQ(memo.Count(), 8 + 0x11000);
    EXPECT_EQ(memo.Line(8 + 0x10FFF).substr(0, 11), "00411FFF 90");
}

TEST_F(Listing, EscapeAndStopFlagEndTheListing) {
    Load(FileWith(std::string(0x11000, '\x90')));
    file.escape = true;
    dis.Disassemble(kTextOffset, 0x401000, 0x11000);
    EXPECT_TRUE(dis.StopFlag);
    EXPECT_EQ(Lines().size(), 8u);
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 11000 asmsize 0");

    // the owner sets the stop flag from a window message
    file.escape = false;
    file.on_messages = [&] { dis.StopFlag = true; };
    memo.Clear();
    dis.Disassemble(kTextOffset, 0x401000, 0x11000);
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 11000 asmsize 0");

    // a listing that runs long keeps processing messages, and Escape stops it where it is
    file.on_messages = [&] {
        if (file.pumps == 3) file.escape = true;
    };
    file.pumps = 0;
    memo.Clear();
    dis.Disassemble(kTextOffset, 0x401000, 0x11000);
    // with 70K instructions the clock may or may not come round three times; either way the
    // summary counts what was listed
    const auto listed = static_cast<int64_t>(memo.Count()) - 8;
    EXPECT_EQ(dis.Summary, platform::Format("disasm start 401000 size 11000 asmsize %x", listed));
}

TEST_F(Listing, ListingStartedFromAMessageTakesOver) {
    Load(FileWith(std::string(0x11000, '\x90')));
    file.on_messages = [&] {
        if (file.pumps != 1) return;
        memo.Clear();  // as the window does before a listing
        dis.Disassemble(kTextOffset, 0x402000, 2);
    };
    dis.Disassemble(kTextOffset, 0x401000, 0x11000);
    EXPECT_FALSE(dis.Running());
    EXPECT_EQ(Body(), (std::vector<std::string>{L("00402000 90", "nop"), L("00402001 90", "nop")}));
    EXPECT_EQ(dis.Summary, "disasm start 402000 size 2 asmsize 2");
}

TEST_F(Listing, FileReplacedDuringAListing) {
    Load(FileWith(std::string(0x11000, '\x90')));
    file.on_messages = [&] { file.bytes = "MZ"; };
    dis.Disassemble(kTextOffset, 0x401000, 0x11000);
    EXPECT_EQ(dis.Summary, "disasm start 401000 size 11000 asmsize 0");
}

TEST(DisasmListing, BlockEnds) {
    for (const char* m : {"ret", "retf", "jmp"}) EXPECT_TRUE(TListing::IsBlockEnd(m)) << m;
    for (const char* m : {"jz", "rep", "re", "call", ""}) EXPECT_FALSE(TListing::IsBlockEnd(m)) << m;
}

}  // namespace
}  // namespace peview
