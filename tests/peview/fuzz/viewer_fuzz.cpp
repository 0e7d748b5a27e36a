// Fuzz target: loads arbitrary bytes as the opened file and runs the header views over them, then one
// of the long views (the section dumps, the export entries and the import slot lookup, the directory
// dumps, the resource dialog, the listing) as the input chooses: the viewer's panes, dialog and
// listing over the PE reader, whose own target (tests/pe/fuzz/pe_fuzz.cpp) runs it alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "pe/support/dumps.h"
#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "peview/resource_viewer.h"

namespace {

using petest::PatientUser;

// The long views. Each input runs the reader, the header views and one of these, chosen by the DOS
// header's checksum byte (offset 0x12), which no reader checks and mutations of the structures rarely
// touch: run together, every input paid for all six, while a change of the input mostly shows in one.
enum class LongView { SectionDumps, ExportsImports, Relocations, ResourceDump, ResourceDialog, Listing, Count };

void RunLongView(LongView view, peview::TCodeView& cv, peview::TViewerPanes& panes, peview::TPeViews& views,
                 PatientUser& user) {
    using V = peview::TDumpView;
    auto& parts = cv.Disassembler;
    const auto nt = parts.ReadNtHeaders();
    switch (view) {
        case LongView::SectionDumps: {
            // After the sections view (which names the sections, as the window's does).
            const int sections = std::min<int>(nt.NumberOfSections(), peview::TViewerPanes::kTabs);
            for (int i = 0; i < sections; ++i) views.ShowSectionDump(i, (i & 1) != 0);
            break;
        }
        case LongView::ExportsImports: {
            peview::DumpViewText(cv, panes, views, V::Exports);
            peview::DumpViewText(cv, panes, views, V::Imports);
            for (int32_t i = 0; i < parts.Exports.Count() && i < 64; ++i) parts.Exports.GetEntry(i);
            std::string name;
            for (uint32_t a = 0; a < 0x400; a += 4)
                parts.Imports.FindImportName(nt.ImageBase() + nt.Directory(1).VirtualAddress + a, &name);
            break;
        }
        case LongView::Relocations:
            peview::DumpViewText(cv, panes, views, V::Relocations);
            break;
        case LongView::ResourceDump:
            peview::DumpViewText(cv, panes, views, V::Resources);
            break;
        case LongView::ResourceDialog: {
            // Its tree, and its entries chosen once each, the first 32 of them. What a choice shows
            // depends only on the entry's type and data entry, so a node repeating both (a tree where many
            // entries name one directory) is passed over: it would run the same code on the same bytes
            // again. A choice costs up to the file's size (a string table or a picture may span it), as a
            // click does; choosing hundreds would make an input's cost the square of its size, which no
            // user's clicks do, and turn large inputs into timeouts of the harness's own making.
            const uint32_t rsrc = nt.Directory(2).VirtualAddress;
            peview::TResourceViewer resources(cv.Stream, parts.RvaToFileOffset(rsrc), rsrc, user);
            resources.FormShow();
            std::set<std::pair<int32_t, int64_t>> chosen;
            for (size_t i = 0; i < resources.Nodes().size() && chosen.size() < 32; ++i) {
                const auto& block = resources.Nodes()[i].Block;
                if (block && !chosen.insert({block->TypeId, block->DataEntryOffset}).second) continue;
                resources.Choose(static_cast<int>(i));
            }
            break;
        }
        case LongView::Listing: {
            // A short listing from the entry point, with every option on.
            platform::TextModel listing;
            parts.OutputMemo = &listing;
            parts.FilterMode = parts.UpperMode = parts.CommentMode = true;
            uint32_t remaining = 0;
            const int32_t entry = parts.RvaToFileOffset(nt.AddressOfEntryPoint(), &remaining);
            parts.Disassemble(entry > 0 ? entry : 0, nt.ImageBase() + nt.AddressOfEntryPoint(), 512);
            parts.OutputMemo = nullptr;
            break;
        }
        case LongView::Count:
            break;
    }
}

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
    for (V v : {V::FileHeader, V::OptionalHeader, V::Directories}) peview::DumpViewText(cv, panes, views, v);
    views.ShowSignature();
    views.ShowCodeBase();
    peview::DumpViewText(cv, panes, views, V::Sections);
    const int kinds = static_cast<int>(LongView::Count);
    RunLongView(static_cast<LongView>(size > 0x12 ? data[0x12] % kinds : 0), cv, panes, views, user);
    cv.Disassembler.Labels.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    cv.Disassembler.Labels.SaveToText();
    return 0;
}
