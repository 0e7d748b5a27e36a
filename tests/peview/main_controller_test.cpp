// The main window's commands run headlessly: open, the tree's dispatch, the view modes, the listings
// with their address rules, the label commands and the close.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "pe/common.h"
#include "pe/support/fixtures.h"
#include "pe/support/pe_builder.h"
#include "peview/main_controller.h"
#include "platform/clipboard.h"
#include "platform/format.h"
#include "platform/registry.h"
#include "platform/support/temp_dir.h"

namespace peview {
namespace {

using petest::PeFile;

// Answers the controller's dialogs from the test's settings and records what it was told.
class ScriptedUi : public TViewerUi {
public:
    std::optional<TOpenChoice> open;
    std::vector<std::string> errors;
    std::function<bool(TIAsmFields&, int32_t*, int32_t*)> iasm;
    std::function<bool(const std::vector<std::string>&, int32_t*, int32_t*)> list;
    std::function<bool(TLabelFields&, int32_t*, std::string*)> label;
    std::function<void()> on_pump;
    std::function<void(TParamFields&)> param;
    std::function<void(int32_t, uint32_t)> resource;
    std::optional<std::string> save_path;
    TPrintResult print = TPrintResult::Printed;
    int states = 0;

    void StateChanged() override { ++states; }
    void ProcessMessages() override {
        if (on_pump) on_pump();
    }
    void ErrorBox(std::string_view m) override { errors.emplace_back(m); }
    std::optional<TOpenChoice> OpenExeDialog(const std::string&, int32_t) override { return open; }
    bool IAsmDialog(TIAsmFields& f, int32_t* a, int32_t* s) override { return iasm && iasm(f, a, s); }
    bool ExportsDialog(const std::vector<std::string>& l, int32_t* i, int32_t* s) override { return list && list(l, i, s); }
    bool MapAsmDialog(const std::vector<std::string>& l, int32_t* i, int32_t* s) override { return list && list(l, i, s); }
    bool LabelDialog(TLabelFields& f, int32_t* a, std::string* n) override { return label && label(f, a, n); }
    std::optional<std::string> SavePaneDialog() override { return save_path; }
    void ParamDialog(TParamFields& f) override {
        if (param) param(f);
    }
    TPrintResult PrintMemo(const platform::TextModel&) override { return print; }
    void ResourceDialog(int32_t offset, uint32_t rva) override {
        if (resource) resource(offset, rva);
    }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PE file with one code section whose bytes are `code` (at RVA 0x1000, raw offset 0x200).
std::string CodeFile(const std::string& code, uint32_t flags = 0x60000020) {
    PeFile pe;
    pe.sections = {{".text", 0x1000, static_cast<uint32_t>(code.size()), code, flags}};
    return pe.Build();
}

class Controller : public ::testing::Test {
protected:
    Controller() : c(ui, settings, store, "/nonexistent-program-folder") { c.FormShow(); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = temp.path() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Open(const std::string& name, const std::string& bytes) {
        const std::string path = Write(name, bytes);
        ui.open = TOpenChoice{path, 1};
        c.OpenExeFileClick();
        return path;
    }
    std::vector<std::string> TreeTexts() {
        std::vector<std::string> out;
        for (const auto* n : c.Panes().Tree.Nodes()) out.push_back(n->text);
        return out;
    }
    std::string Listing() { return c.Panes().AssembleOut.Text(); }

    test::TempDir temp;
    ScriptedUi ui;
    TRegistory settings;
    platform::MemoryRegistryStore store;
    TViewerController c;
};

// ---- open

TEST_F(Controller, OpenChecksTheSignaturesAndSaysWhy) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file does not exist
        const char* status0;
        const char* status1;
        bool attached;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"missing", "", "---", "*** Load Error ***", false, {}},                      // cannot be read
        {"not_mz", petest::FixtureNamed("not_mz").bytes, "---", "*** Not Exe File Error ***", false, {}},
        {"ne_exe", petest::FixtureNamed("ne_exe").bytes, "2", "fatal:unknown executable format!", false,
         {"ne_exe.exe", "DOS", "Signature"}},                                        // MZ without PE
        {"basic", petest::FixtureNamed("basic_exe").bytes, "", "", true,
         {"basic.exe", "DOS", "Signature", "FileHeader", "OptionalHeader", "Directory", "Sections"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = temp.path() + "/" + k.name + ".exe";
        if (!k.bytes.empty()) Write(std::string(k.name) + ".exe", k.bytes);
        ui.open = TOpenChoice{path, 2};
        c.OpenExeFileClick();
        EXPECT_EQ(c.Panes().Status(0), k.status0);
        EXPECT_EQ(c.Panes().Status(1), k.status1);
        EXPECT_EQ(c.Attached(), k.attached);
        EXPECT_EQ(TreeTexts(), k.tree);
        EXPECT_EQ(settings.TargetPath, path);
        EXPECT_EQ(settings.Dialogfilter, 2);
    }
}

TEST_F(Controller, AFileWithoutPeAfterAPeFileDisablesTheCommandsAndACancelKeepsThem) {
    Open("a.exe", petest::FixtureNamed("basic_exe").bytes);
    ASSERT_TRUE(c.PeCommandsEnabled());
    ui.open.reset();
    c.OpenExeFileClick();  // cancelled: the file stays attached
    EXPECT_TRUE(c.PeCommandsEnabled());
    Open("b.exe", petest::FixtureNamed("ne_exe").bytes);
    EXPECT_FALSE(c.PeCommandsEnabled());
}

TEST_F(Controller, TargetNameAndLabelFile) {
    struct Case {
        const char* path;  // under the temporary folder
        const char* target;
        const char* map;
    };
    const Case cases[] = {
        {"tools/program", "tools/program.exe", "tools/program.map"},  // no "." anywhere: ".exe" appended
        {"my.dir/program", "my.dir/program", "my.dir/program.map"},   // a "." in a folder keeps the name
        {"lib/sample.dll", "lib/sample.dll", "lib/sample.map"},        // an exe and a dll share one file
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        // the temporary folder's own name holds no "."
        ASSERT_EQ(temp.path().find('.'), std::string::npos);
        Open(k.path, petest::FixtureNamed("basic_exe").bytes);
        EXPECT_EQ(c.CodeView().Disassembler.TargetName, temp.path() + "/" + k.target);
        EXPECT_EQ(settings.MapFile, temp.path() + "/" + k.map);
    }
}

// ---- tree and views

TEST_F(Controller, ViewModesTimerAndF12) {
    EXPECT_EQ(c.ViewMode(), 0);
    c.Timer1Timer();
    EXPECT_EQ(c.ViewMode(), 1);
    // the menu "セクション" and the two checks of each mode
    struct Mode {
        int mode;
        bool section_enabled, section_checked, code_checked;
    };
    const Mode modes[] = {{2, true, true, false}, {1, false, true, false}, {3, true, false, true},
                          {0, false, false, true}, {7, false, false, true}};  // other values keep the menus
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.mode);
        c.SetViewMode(m.mode);
        EXPECT_EQ(c.SectionMenuEnabled(), m.section_enabled);
        EXPECT_EQ(c.SectionChecked(), m.section_checked);
        EXPECT_EQ(c.CodeChecked(), m.code_checked);
    }
    c.SetViewMode(0);
    Open("a.exe", petest::FixtureNamed("basic_exe").bytes);
    c.TreeMouseUp(TNode::Dos);
    EXPECT_EQ(c.ViewMode(), 2);
    c.Timer1Timer();  // a view was chosen before the timer ran: it stays
    EXPECT_EQ(c.ViewMode(), 2);
    c.F12();
    EXPECT_EQ(c.ViewMode(), 3);
    EXPECT_TRUE(c.CodeChecked());
    c.F12();
    EXPECT_EQ(c.ViewMode(), 2);
    EXPECT_TRUE(c.SectionChecked());
    c.CodeMenuClick();
    c.SetViewMode(2);  // the menu's check follows the mode
    c.GamenDispClick();
    EXPECT_EQ(c.ViewMode(), 2);
}

TEST_F(Controller, TreeDispatchesOnTheNodeText) {
    PeFile pe;
    const std::string imports = petest::BuildImports(0x2000, {{"K.dll", {{false, 0, 1, "F"}}, true}}).bytes;
    pe.sections = {{"Import", 0x1000, 16, std::string(16, '\x90'), 0x60000020},
                   {".idata", 0x2000, 0, imports},
                   {"Import", 0x3000, 16, std::string(16, '\x41')}};
    pe.SetDirectory(1, 0x2000, 40);
    Open("s.exe", pe.Build());
    c.TreeMouseUp(TNode::Sections);
    ASSERT_TRUE(c.Panes().Tree.Has(SectionNode(2)));
    c.TreeMouseUp(SectionNode(2));  // named like the import node: the import dump
    EXPECT_EQ(c.Panes().Status(0), "Import");
    EXPECT_EQ(c.Panes().ActiveTab(), 1);
    EXPECT_NE(c.Panes().Segm[1].Text().find("K.dll"), std::string::npos);
    EXPECT_TRUE(c.Panes().Segm[2].Empty());
    c.TreeMouseUp(TNode::Root);  // the root only clears the views
    EXPECT_TRUE(c.Panes().Segm[1].Empty());
}

TEST_F(Controller, TwoSectionsOfOneNameBothShowTheFirst) {
    PeFile pe;
    pe.sections = {{".a", 0x1000, 16, std::string(16, '\x11')}, {".a", 0x2000, 16, std::string(16, '\x22')}};
    Open("s.exe", pe.Build());
    c.TreeMouseUp(TNode::Sections);
    c.TreeMouseUp(SectionNode(1));
    EXPECT_EQ(c.Panes().ActiveTab(), 0);
    EXPECT_NE(c.Panes().Segm[0].Text().find("11 11"), std::string::npos);
}

// ---- listings

TEST_F(Controller, EntryPointAndBeginPoint) {
    Open("a.exe", CodeFile(std::string("\x90\x90\xC3", 3)));
    c.DisassembleEntryPoint();
    EXPECT_EQ(c.ViewMode(), 3);
    EXPECT_NE(Listing().find("00401000"), std::string::npos);
    EXPECT_NE(Listing().find("ret"), std::string::npos);

    Open("b.exe", CodeFile(std::string("\x90\xC3", 2), 0x40000040));  // no code flag
    c.DisassembleEntryPoint();
    EXPECT_EQ(c.ViewMode(), 3);
    EXPECT_TRUE(c.Panes().AssembleOut.Empty());

    PeFile none;  // no sections: an empty listing from the entry point and the code start
    Open("c.exe", none.Build());
    c.ShowBeginPoint();
    EXPECT_TRUE(c.Panes().AssembleOut.Empty());
    c.SetViewMode(2);
    c.DisassembleEntryPoint();
    EXPECT_EQ(c.ViewMode(), 3);
    EXPECT_TRUE(c.Panes().AssembleOut.Empty());
    // and an address listing has no section 0 to lie in: the range message
    ui.iasm = [](TIAsmFields&, int32_t* a, int32_t* s) {
        *a = 0x401000;
        *s = 16;
        return true;
    };
    c.AnalizeClick();
    EXPECT_TRUE(c.Panes().AssembleOut.Empty());
    EXPECT_EQ(c.Panes().Status(1), Sjis("指定したアドレスの値が範囲を超えています。"));

    Open("d.exe", CodeFile(std::string("\x90\xC3", 2)));
    c.ShowBeginPoint();
    EXPECT_NE(Listing().find("nop"), std::string::npos);
    EXPECT_EQ(c.Panes().EtcMemo.Line(c.Panes().EtcMemo.Count() - 1), "disasm start 401000 size 2 asmsize 2");
}

TEST_F(Controller, AddressDialogRangeAndProposal) {
    Open("a.exe", CodeFile(std::string(0x20, '\x90')));
    struct Case {
        int32_t address;
        bool listed;
    };
    // ImageBase + BaseOfCode + VirtualSize of section 0 is accepted; one byte more is not.
    const Case cases[] = {{0x401000, true}, {0x401020, true}, {0x401021, false}, {0x400FFF, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.address);
        ui.iasm = [&](TIAsmFields& f, int32_t* a, int32_t* s) {
            EXPECT_EQ(f.Address, platform::Format("%8.8x", static_cast<uint32_t>(settings.IasmAddress)));
            *a = k.address;
            *s = 16;
            return true;
        };
        c.AnalizeClick();
        EXPECT_EQ(settings.IasmAddress, k.address);
        EXPECT_EQ(c.Panes().AssembleOut.Empty(), !k.listed);
        EXPECT_EQ(c.Panes().Status(1).empty(), k.listed);
    }
}

TEST_F(Controller, OneLineSelectionFromTheMouseFields) {
    Open("a.exe", CodeFile(std::string("\x90\xC3", 2)));
    c.DisassembleEntryPoint();
    platform::TextModel& out = c.Panes().AssembleOut;
    platform::TextSelection& sel = c.Panes().AssembleOutSel;
    const int line = 8;  // the first instruction line
    ASSERT_EQ(out.Line(line).substr(0, 8), "00401000");
    // a drag over the address column of one line
    sel.SetSelStart(out.RowOffset(line));
    c.AssembleOutMouseDown();
    sel.Select(out.RowOffset(line), 8);
    c.AssembleOutMouseUp();
    EXPECT_EQ(c.OneLineSelection(), "00401000");
    ui.iasm = [](TIAsmFields& f, int32_t*, int32_t*) {
        EXPECT_EQ(f.Address, "00401000");
        f.Address = "kept";
        return false;
    };
    c.AnalizeClick();
    // a selection over two lines: the dialog keeps the text it showed last
    sel.SetSelStart(out.RowOffset(line));
    c.AssembleOutMouseDown();
    sel.Select(out.RowOffset(line), out.RowOffset(line + 1) - out.RowOffset(line) + 3);
    c.AssembleOutMouseUp();
    EXPECT_FALSE(c.OneLineSelection());
    ui.iasm = [](TIAsmFields& f, int32_t*, int32_t*) {
        EXPECT_EQ(f.Address, "kept");
        return false;
    };
    c.AnalizeClick();
}

TEST(ListingOffset, SectionZeroFormulaElseTheHoldingSection) {
    // section 0 does not begin at BaseOfCode (0x1000): its data lies at RVA 0x2000
    PeFile pe;
    pe.sections = {{".data", 0x2000, 0x100, std::string(0x100, '\x11')},
                   {".text", 0x3000, 0x100, std::string(0x100, '\x90'), 0x60000020}};
    TExe exe;
    exe.LoadFromBytes(pe.Build());
    TImage image;
    image.Attach(&exe.Stream, exe.PeOffset);
    const SectionHeader s0 = image.ReadSectionHeader(0), s1 = image.ReadSectionHeader(1);
    const int64_t size = exe.Stream.Size();
    struct Case {
        uint32_t address;
        std::optional<int64_t> offset;
    };
    const Case cases[] = {
        {0x401000, s0.PointerToRawData()},         // the formula lands in section 0's raw data: kept
        {0x401010, s0.PointerToRawData() + 0x10},
        {0x403004, s1.PointerToRawData() + 4},     // the formula lands elsewhere: the section holding the RVA
        {0x409000, std::nullopt},                  // mapped nowhere
        {0x300000, std::nullopt},                  // below the image: never a negative offset
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.address);
        EXPECT_EQ(ListingOffset(image, size, k.address), k.offset);
    }
    PeFile none;  // no sections at all
    exe.LoadFromBytes(none.Build());
    EXPECT_EQ(ListingOffset(image, exe.Stream.Size(), 0x401000), std::nullopt);
}

TEST_F(Controller, ExportAndLabelListingsUseTheMendedOffset) {
    Open("d.dll", petest::FixtureNamed("dll_exports").bytes);
    std::vector<std::string> shown;
    int32_t pick = 0;
    ui.list = [&](const std::vector<std::string>& lines, int32_t* i, int32_t* s) {
        shown = lines;
        *i = pick;
        *s = 8;
        return true;
    };
    c.DisassembleExport();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "    3 Alpha");
    TImage& image = c.CodeView().Disassembler;
    const auto location = [&] { return c.Panes().AssembleOut.Line(4); };
    // in section 0: the address formula, as always
    EXPECT_EQ(location(), platform::Format(" Location      : %8.8x", image.ReadSectionHeader(0).PointerToRawData() + 0x30));
    pick = 2;  // "Forward": its RVA lies in the export section, past section 0's raw data
    c.DisassembleExport();
    const uint32_t forwarder = static_cast<uint32_t>(c.CodeView().Disassembler.Exports.GetEntry(2).Address);
    ASSERT_GE(forwarder, 0x3000u);
    EXPECT_EQ(location(), platform::Format(" Location      : %8.8x", image.RvaToFileOffset(forwarder)));
    EXPECT_TRUE(c.Panes().Status(1).empty());
    // a user label that maps nowhere: the range message and no listing
    c.CodeView().Disassembler.Labels.Add(0x10009000, "nowhere");
    pick = 0;
    c.MapAsmClick();
    EXPECT_EQ(c.ViewMode(), 3);
    EXPECT_TRUE(c.Panes().AssembleOut.Empty());
    EXPECT_EQ(c.Panes().Status(1), Sjis("指定したアドレスの値が範囲を超えています。"));
}

// ---- labels

TEST_F(Controller, RegisterLabelsAndListFromThem) {
    const std::string path = Open("a.exe", CodeFile(std::string("\x90\x90\xC3", 3)));
    struct Step {
        int32_t address;
        const char* name;
        const char* status;
    };
    const Step steps[] = {
        {0x401001, "second", ""},
        {0x401001, "again", "このアドレスは既に登録されています。"},  // nothing added
        {0x401000, "first", ""},
    };
    for (const Step& k : steps) {
        ui.label = [&](TLabelFields&, int32_t* a, std::string* n) {
            *a = k.address;
            *n = k.name;
            return true;
        };
        c.RegistLabelClick();
        EXPECT_EQ(c.Panes().Status(1), Sjis(k.status));
    }
    TMap& labels = c.CodeView().Disassembler.Labels;
    ASSERT_EQ(labels.Count(), 2);
    ui.list = [](const std::vector<std::string>& lines, int32_t* i, int32_t* s) {
        EXPECT_EQ(lines, (std::vector<std::string>{"00401001  second", "00401000  first"}));
        *i = 1;
        *s = 3;
        return true;
    };
    c.MapAsmClick();
    EXPECT_EQ(settings.IasmAddress, 0x401000);
    EXPECT_NE(Listing().find("first : "), std::string::npos);
    EXPECT_NE(Listing().find("second : "), std::string::npos);
    // the labels go to the label file when another file is opened, and come back with the file
    Open("other.exe", CodeFile("\xC3"));
    EXPECT_EQ(labels.Count(), 0);
    ui.open = TOpenChoice{path, 1};
    c.OpenExeFileClick();
    EXPECT_EQ(labels.Count(), 2);
}

// The label listing takes a negative size: the range then ends before it starts, so only the eight
// header lines are listed (never the rest of the file), and the address is still the next proposal.
TEST_F(Controller, ANegativeLabelListingSizeListsTheHeaderOnly) {
    Open("a.exe", CodeFile(std::string(0x40, '\x90')));
    c.CodeView().Disassembler.Labels.Add(0x401010, "mid");
    ui.list = [](const std::vector<std::string>&, int32_t* i, int32_t* s) {
        *i = 0;
        *s = -5;
        return true;
    };
    c.MapAsmClick();
    EXPECT_EQ(settings.IasmAddress, 0x401010);
    EXPECT_EQ(c.Panes().AssembleOut.Count(), 8);
    EXPECT_EQ(c.CodeView().Disassembler.Summary, "disasm start 401010 size FFFFFFFB asmsize 0");
}

TEST_F(Controller, ParametersReachTheNextListingOnly) {
    Open("a.exe", CodeFile(std::string("\x90\xC3", 2)));
    c.CodeView().Disassembler.Labels.Add(0x401000, "start");
    c.DisassembleEntryPoint();
    ASSERT_NE(Listing().find("start : "), std::string::npos);
    ui.param = [](TParamFields& f) {
        EXPECT_TRUE(f.FilterMode);
        f.FilterMode = false;
        f.UpperMode = true;
    };
    c.N8Click();
    EXPECT_FALSE(settings.FilterMode);
    EXPECT_TRUE(settings.UpperMode);
    EXPECT_NE(Listing().find("start : "), std::string::npos);  // the listing on screen is unchanged
    c.DisassembleEntryPoint();
    EXPECT_EQ(Listing().find("start : "), std::string::npos);
    EXPECT_NE(Listing().find("NOP"), std::string::npos);
}

TEST_F(Controller, ALabelFileThatCannotBeWrittenIsReportedAndTheCloseGoesOn) {
    Open("ro/a.exe", CodeFile("\xC3"));
    c.CodeView().Disassembler.Labels.Add(0x401000, "start");
    settings.MapFile = temp.path() + "/missing-folder/a.map";
    settings.FilterMode = false;
    EXPECT_TRUE(c.FormClose());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_NE(ui.errors[0].find("missing-folder"), std::string::npos);
    // the settings were saved all the same
    TRegistory read;
    EXPECT_EQ(read.Load(store), 0);
    EXPECT_FALSE(read.FilterMode);
    // and an open after such a failure goes on as well
    c.CodeView().Disassembler.Labels.Add(0x401000, "start");
    Open("b.exe", CodeFile("\xC3"));
    EXPECT_EQ(ui.errors.size(), 2u);
    EXPECT_TRUE(c.Attached());
}

TEST_F(Controller, ImportNamesNeverBreakTheLabelFile) {
    // jmp [slot] of an import whose name holds CR, LF and a NUL-ended tail
    PeFile pe;
    const auto imports = petest::BuildImports(0x2000, {{"K.dll", {{false, 0, 1, std::string("Bad\r\nName\x01", 10)}}, true}});
    petest::Bytes code;
    code.U8(0xFF).U8(0x25).U32(0x400000 + imports.iat_rva[0]).U8(0xC3);
    pe.sections = {{".text", 0x1000, 0, code.s, 0x60000020}, {".idata", 0x2000, 0, imports.bytes}};
    pe.SetDirectory(1, 0x2000, 40);
    Open("i.exe", pe.Build());
    settings.FilterMode = true;
    c.DisassembleEntryPoint();
    TMap& labels = c.CodeView().Disassembler.Labels;
    ASSERT_EQ(labels.Count(), 1);
    ASSERT_TRUE(c.FormClose());
    const std::string file = ReadAll(settings.MapFile);
    EXPECT_EQ(file.find('\0'), std::string::npos);
    EXPECT_EQ(file.find("\r\n"), file.size() - 2);  // one line
    EXPECT_EQ(file.find('\n'), file.size() - 1);
}

TEST(MapFormModel, SaveAsKeepsTheAutomaticSaveFlagAndRenames) {
    test::TempDir temp;
    TMap labels;
    labels.Add(0x401000, "a");
    labels.Add(0x402000, "b");
    TMapFormModel form(labels, temp.path() + "/x.map");
    EXPECT_FALSE(form.CanRename());
    EXPECT_EQ(form.Click(1), "00402000  b");
    EXPECT_TRUE(form.CanRename());
    form.Rename("bee");
    EXPECT_EQ(form.Lines()[1], "00402000  bee");
    EXPECT_EQ(labels.NameAt(1), "bee");
    EXPECT_EQ(form.Click(-1), "");  // a click below the last line
    EXPECT_FALSE(form.CanRename());
    std::string message;
    ASSERT_TRUE(form.SaveAs(temp.path() + "/copy.map", &message));
    EXPECT_EQ(message, Sjis("ファイルを保存しました。"));
    EXPECT_TRUE(labels.Modified());  // the label file itself is still to be written
    EXPECT_EQ(ReadAll(temp.path() + "/copy.map"), " 00401000 a\r\n 00402000 bee\r\n");
    EXPECT_FALSE(form.SaveAs(temp.path() + "/no/such/folder.map", &message));
    EXPECT_TRUE(labels.Modified());
}

// ---- dialogs

TEST(DialogChecks, StrToInt) {
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"10", 10}, {" -5", -5}, {"$FF", 255}, {"$ffffffff", -1}, {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"$100000000", std::nullopt},
        {"", std::nullopt}, {"$", std::nullopt}, {"12G4", std::nullopt}, {"5 ", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(StrToInt(text), value) << text;
}

TEST(DialogChecks, AddressDialog) {
    struct Case {
        const char* address;
        const char* size;
        const char* message;  // empty: OK
        int focus;
    };
    const Case cases[] = {
        {"", "100", "アドレスがありません。", 0},
        {"12G4", "", "アドレスエラー", 0},  // the size is not examined
        {"401000", "", "サイズがありません。", 1},
        {"401000", "x", "サイズエラー", 1},
        {"401000", "9", "サイズを大きくしてください。", 1},
        {"401000", "A", "", 0},
        {"401000", "FFFFFFFF", "", 0},  // the top bit set passes as a large unsigned size
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.address) + "/" + k.size);
        const TDialogCheck r = CheckIAsm(k.address, k.size);
        EXPECT_EQ(r.ok, !*k.message);
        EXPECT_EQ(r.message, Sjis(k.message));
        EXPECT_EQ(r.focus, k.focus);
    }
    EXPECT_EQ(CheckIAsm("401000", "100").second, 256);
}

TEST(DialogChecks, ListingSizeAndLabel) {
    struct Case {
        const char* size;
        bool negative_allowed;  // the label listing dialog; the export dialog refuses negatives
        std::optional<int32_t> taken;
    };
    const Case cases[] = {
        {"100", false, 100}, {"100", true, 100},
        {"-5", false, std::nullopt}, {"-5", true, -5},  // the label listing closes with OK and -5
        {"abc", false, std::nullopt}, {"abc", true, std::nullopt},  // both stay open for correction
        {"", true, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.size) + (k.negative_allowed ? " label" : " export"));
        const TDialogCheck r = CheckListingSize(k.size, k.negative_allowed);
        EXPECT_EQ(r.ok, k.taken.has_value());
        if (k.taken) {
            EXPECT_EQ(r.first, *k.taken);
        }
    }
    EXPECT_EQ(CheckLabel("", "x").message, Sjis("アドレスエラー"));
    EXPECT_EQ(CheckLabel("401000", "").message, Sjis("ラベルエラー"));
    EXPECT_EQ(CheckLabel("401000", "").focus, 1);
    EXPECT_EQ(CheckLabel("401000", "x").first, 0x401000);
}

// ---- panes

TEST_F(Controller, PaneCommands) {
    platform::TextModel memo("one\r\ntwo");
    platform::TextSelection selection(memo);
    platform::MemoryClipboard clipboard;
    c.PopAllClick(selection);
    c.PopCopyClick(selection, clipboard);
    EXPECT_EQ(clipboard.GetText(), "one\r\ntwo");
    ui.save_path = temp.path() + "/pane.txt";
    c.PopSaveClick(memo);
    EXPECT_EQ(ReadAll(*ui.save_path), "one\r\ntwo\r\n");
    ui.save_path = temp.path() + "/no/such/pane.txt";
    c.PopSaveClick(memo);
    EXPECT_EQ(ui.errors.size(), 1u);
    c.PopPrnClick(memo);
    EXPECT_EQ(c.Panes().Status(1), "Print Terminate.");
    ui.print = TPrintResult::NoPrinter;
    c.PopPrnClick(memo);
    EXPECT_EQ(c.Panes().Status(1), Sjis("プリンタがありません。"));
    c.ScrivantClick();  // no program beside us
    EXPECT_EQ(c.Panes().Status(1), Sjis("Scrivantが見つかりません。"));
}

TEST(PrintLayout, LinesGoOnToNewPagesWhenAPageIsFull) {
    // text area from 200 to 1000 - 200: 600 units, 6 lines of 100
    const auto places = PrintLayout(14, 100, 1000);
    ASSERT_EQ(places.size(), 14u);
    EXPECT_EQ(places[0].y, 200);
    EXPECT_EQ(places[5].page, 0);
    EXPECT_EQ(places[5].y, 700);
    EXPECT_EQ(places[6].page, 1);
    EXPECT_EQ(places[6].y, 200);
    EXPECT_EQ(places[13].page, 2);
    // a line taller than the text area still gets a page of its own
    EXPECT_EQ(PrintLayout(2, 2000, 1000)[1].page, 1);
}

// ---- busy guard

TEST_F(Controller, WhileAListingRunsCommandsAreRefusedAndACloseWaits) {
    Open("big.exe", CodeFile(std::string(200000, '\x90')));
    c.TreeMouseUp(TNode::Sections);
    c.TreeMouseUp(TNode::Directory);
    c.TreeMouseUp(TNode::CodeBase);
    ASSERT_TRUE(c.Panes().Tree.Has(SectionNode(0)) && c.Panes().Tree.Has(TNode::EntryPoint));
    EXPECT_TRUE(c.TreePickEnabled(SectionNode(0)));
    int pumps = 0;
    bool close_answer = true;
    ui.on_pump = [&] {
        if (pumps++ != 1) return;
        EXPECT_TRUE(c.Busy());
        EXPECT_FALSE(c.PeCommandsEnabled());
        ui.open = TOpenChoice{"/nonexistent", 0};
        c.OpenExeFileClick();  // refused: the file under the listing stays
        EXPECT_EQ(settings.TargetPath.find("big.exe") != std::string::npos, true);
        // the header views still show; a dump or a listing is refused and shown disabled
        EXPECT_TRUE(c.TreePickEnabled(TNode::Dos));
        c.TreeMouseUp(TNode::Dos);
        EXPECT_EQ(c.Panes().Status(0), "DOS");
        EXPECT_FALSE(c.Panes().Struct.Empty());
        for (TNode work : {SectionNode(0), TNode::EntryPoint, TNode::BeginPoint}) {
            EXPECT_FALSE(c.TreePickEnabled(work));
            c.TreeMouseUp(work);
        }
        EXPECT_EQ(c.Panes().Status(0), "DOS");
        EXPECT_TRUE(c.Panes().Segm[0].Empty());
        close_answer = c.FormClose();
    };
    c.DisassembleEntryPoint();
    EXPECT_FALSE(close_answer);
    EXPECT_TRUE(c.CloseRequested());
    EXPECT_FALSE(c.Busy());
    // the listing stopped early
    EXPECT_LT(c.Panes().AssembleOut.Count(), 200000);
    EXPECT_TRUE(c.FormClose());
}

TEST_F(Controller, TheResourceDialogBuildsItsTreeUnderTheBusyGuard) {
    // The dialog's tree build processes window messages: an Open there would swap the file under it.
    const std::string path = Open("r.exe", petest::FixtureNamed("basic_exe").bytes);
    c.TreeMouseUp(TNode::Directory);
    ASSERT_TRUE(c.Panes().Tree.Has(TNode::ResourceDetail));
    bool shown = false;
    ui.resource = [&](int32_t offset, uint32_t rva) {
        shown = true;
        TImage& image = c.CodeView().Disassembler;
        EXPECT_EQ(rva, image.ReadNtHeaders().Directory(2).VirtualAddress);
        EXPECT_EQ(offset, image.RvaToFileOffset(rva));
        EXPECT_TRUE(c.Busy());
        ui.open = TOpenChoice{Write("other.exe", CodeFile("\xC3")), 1};
        c.OpenExeFileClick();
    };
    c.TreeMouseUp(TNode::ResourceDetail);
    EXPECT_TRUE(shown);
    EXPECT_EQ(settings.TargetPath, path);
    EXPECT_FALSE(c.Busy());
}

TEST_F(Controller, EscapeStopsTheListing) {
    Open("big.exe", CodeFile(std::string(200000, '\x90')));
    ui.on_pump = [&] { c.Escape(); };
    c.DisassembleEntryPoint();
    EXPECT_LT(c.Panes().AssembleOut.Count(), 200000);
    EXPECT_FALSE(c.Busy());
}

}  // namespace
}  // namespace peview
