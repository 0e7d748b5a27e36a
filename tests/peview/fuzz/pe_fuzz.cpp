// Fuzz target: loads arbitrary bytes as the opened file and runs every view, the section dumps, the
// export entries and the import slot lookup over them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "peview/resource_viewer.h"

namespace {

// The user holding Escape once a dump has run long: the resource tree of a small file can name one
// subdirectory from many entries and grow without bound in size (though not in depth).
class PatientUser : public peview::TViewerHost {
public:
    bool EscapeHeld() override { return ++polls_ > 100000; }

private:
    int polls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PatientUser user;
    peview::TCodeView cv;
    cv.Disassembler.Host = &user;
    cv.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    peview::TViewerPanes panes;
    peview::TPeViews views(cv, panes);
    const bool pe = peview::OpenLoadedFile(cv, panes, "fuzz.exe");
    if (cv.Signature == "MZ") views.ShowDosHeader();
    if (!pe) return 0;
    using V = peview::TDumpView;
    for (V v : {V::FileHeader, V::OptionalHeader, V::Directories, V::Exports, V::Imports, V::Relocations,
                V::Resources})
        peview::DumpViewText(cv, panes, views, v);
    views.ShowSignature();
    views.ShowCodeBase();
    // Every section's dump after one sections view (which names the sections, as the window's does),
    // rather than the sections view again before each dump: the same code at a sixteenth of the cost.
    peview::DumpViewText(cv, panes, views, V::Sections);
    const int sections = std::min<int>(cv.Disassembler.ReadNtHeaders().NumberOfSections(), peview::TViewerPanes::kTabs);
    for (int i = 0; i < sections; ++i) views.ShowSectionDump(i, (i & 1) != 0);
    auto& parts = cv.Disassembler;
    for (int32_t i = 0; i < parts.Exports.Count() && i < 64; ++i) parts.Exports.GetEntry(i);
    const auto nt = parts.ReadNtHeaders();
    std::string name;
    for (uint32_t a = 0; a < 0x400; a += 4) parts.Imports.FindImportName(nt.ImageBase() + nt.Directory(1).VirtualAddress + a, &name);
    // A short listing from the entry point, with every option on.
    platform::TextModel listing;
    parts.OutputMemo = &listing;
    parts.FilterMode = parts.UpperMode = parts.CommentMode = true;
    uint32_t remaining = 0;
    const int32_t entry = parts.RvaToFileOffset(nt.AddressOfEntryPoint(), &remaining);
    parts.Disassemble(entry > 0 ? entry : 0, nt.ImageBase() + nt.AddressOfEntryPoint(), 512);
    // The resource dialog: its tree, and every entry chosen once. What a choice shows depends only on
    // the entry's type and data entry, so a node repeating both (a tree where many entries name one
    // directory) is passed over: it would run the same code on the same bytes again.
    const uint32_t rsrc = nt.Directory(2).VirtualAddress;
    peview::TResourceViewer resources(cv.Stream, parts.RvaToFileOffset(rsrc), rsrc, user);
    resources.FormShow();
    std::set<std::pair<int32_t, int64_t>> chosen;
    for (size_t i = 0; i < resources.Nodes().size() && i < 4096; ++i) {
        const auto& block = resources.Nodes()[i].Block;
        if (block && !chosen.insert({block->TypeId, block->DataEntryOffset}).second) continue;
        resources.Choose(static_cast<int>(i));
    }
    parts.Labels.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    parts.Labels.SaveToText();
    return 0;
}
