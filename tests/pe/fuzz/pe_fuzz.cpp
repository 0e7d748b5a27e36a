// Fuzz target: the PE reader alone over arbitrary bytes: the file and its DOS header, the header
// dumps, then one of the long dumps (the section dumps, the export entries and the import slot
// lookup, the relocation dump, the resource dump) as the input chooses, and the label map's text.
// What the viewer adds over the same inputs (its views' panes, the resource dialog, the listing) is
// tests/peview/fuzz/viewer_fuzz.cpp's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/support/dumps.h"

namespace {

using petest::PatientUser;

// The long dumps, chosen by the DOS header's checksum byte (offset 0x12) as the viewer's target
// chooses its long views, so one corpus serves both: 4 and 5 are the viewer's alone (the resource
// dialog, the listing).
enum class LongView { SectionDumps, ExportsImports, Relocations, ResourceDump, Count = 6 };

void RunLongView(LongView view, petest::LoadedPe& pe) {
    auto& parts = pe.parts;
    const auto nt = parts.ReadNtHeaders();
    switch (view) {
        case LongView::SectionDumps: {
            const int sections = std::min<int>(nt.NumberOfSections(), 16);
            for (int i = 0; i < sections; ++i) {
                parts.LongWord = (i & 1) != 0;
                DumpText(pe, "--section " + std::to_string(i + 1));
            }
            break;
        }
        case LongView::ExportsImports: {
            DumpText(pe, "--exports");
            DumpText(pe, "--imports");
            for (int32_t i = 0; i < parts.Exports.Count() && i < 64; ++i) parts.Exports.GetEntry(i);
            std::string name;
            for (uint32_t a = 0; a < 0x400; a += 4)
                parts.Imports.FindImportName(nt.ImageBase() + nt.Directory(1).VirtualAddress + a, &name);
            break;
        }
        case LongView::Relocations:
            DumpText(pe, "--relocations");
            break;
        case LongView::ResourceDump:
            DumpText(pe, "--resources");
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PatientUser user;
    petest::LoadedPe pe(std::string_view(reinterpret_cast<const char*>(data), size));
    pe.parts.Host = &user;
    DumpText(pe, "--dos");
    if (!pe.exe.IsPe()) return 0;
    for (const char* view : {"--file-header", "--optional-header", "--directories", "--sections"}) DumpText(pe, view);
    const int kinds = static_cast<int>(LongView::Count);
    RunLongView(static_cast<LongView>(size > 0x12 ? data[0x12] % kinds : 0), pe);
    pe.parts.Labels.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
    pe.parts.Labels.SaveToText();
    return 0;
}
