#include "peview/views.h"

#include <algorithm>

#include "pe/common.h"
#include "platform/format.h"

namespace peview {

using platform::Format;

void TPeViews::ShowDosHeader() {
    panes_.Struct.Clear();
    TMemoWriter out(&panes_.Struct);
    for (const auto& line : cv_.DosDump) out.Add(line);
}

void TPeViews::ShowSignature() {
    panes_.Struct.Clear();
    panes_.ClearTabCaptions();
    if (cv_.FileType != "PE") return;
    Add(panes_.Struct, "--- Header ---  (" + Hex8(static_cast<uint32_t>(cv_.PeOffset)) + ")");
    Add(panes_.Struct, "Signature      = PE");
}

void TPeViews::ShowFileHeader() {
    TLineFormat format;
    panes_.Struct.Clear();
    panes_.ClearTabCaptions();
    const NtHeaders nt = Parts().ReadNtHeaders();
    TMemoWriter out(&panes_.Struct);
    out.Add("--- Pe File Header --- (" + Hex8(static_cast<uint32_t>(int64_t{cv_.PeOffset} + 4)) + ")");
    out.Add(format("Machine                 = %x (%s)", nt.Machine(), MachineName(nt.Machine())));
    out.Add(format("Number of sections      = %x", nt.NumberOfSections()));
    out.Add(format("TimeDateStamp           = %x (%s)", nt.TimeDateStamp(), FormatTimeDateStamp(nt.TimeDateStamp())));
    out.Add(format("Pointer to symbol table = %x", nt.PointerToSymbolTable()));
    out.Add(format("Number of symbols       = %x", nt.NumberOfSymbols()));
    out.Add(format("Size of optional header = %x", nt.SizeOfOptionalHeader()));
    out.Add(format("Characteristics         = %x", nt.Characteristics()));
    out.Add(" ");
    out.Flush();
    panes_.EtcMemo.Clear();
    static const std::string kNoRelocations = Sjis("◆リロケーションはありません。");
    static const std::string kExecutable = Sjis("◆実行イメージです。");
    static const std::string kDll = Sjis("◆ダイナミックリンクライブラリ");
    if (nt.Characteristics() & 0x0001) Add(panes_.EtcMemo, kNoRelocations);
    if (nt.Characteristics() & 0x0002) Add(panes_.EtcMemo, kExecutable);
    if (nt.Characteristics() & 0x2000) Add(panes_.EtcMemo, kDll);
}

void TPeViews::ShowOptionalHeader() {
    TLineFormat format;
    panes_.Struct.Clear();
    panes_.EtcMemo.Clear();
    panes_.ClearTabCaptions();
    const NtHeaders nt = Parts().ReadNtHeaders();
    TMemoWriter out(&panes_.Struct);
    out.Add("--- Pe Optional Header --- (" + Hex8(static_cast<uint32_t>(int64_t{cv_.PeOffset} + 24)) + ")");
    out.Add(format("Magic                   = %x", nt.Magic()));
    out.Add(format("linker version          = %d.%d", nt.MajorLinkerVersion(), nt.MinorLinkerVersion()));
    out.Add(format("Size of code            = %x", nt.SizeOfCode()));
    out.Add(format("Size of initialized data= %x", nt.SizeOfInitializedData()));
    out.Add(format("Size of uninitializedata= %x", nt.SizeOfUninitializedData()));
    out.Add(format("Address of entry point  = %x", nt.AddressOfEntryPoint()));
    out.Add(format("Base of code            = %x", nt.BaseOfCode()));
    out.Add(format("Base of data            = %x", nt.BaseOfData()));
    out.Add(format("ImageBase               = %x", nt.ImageBase()));
    out.Add(format("Subsystem               = %x (%s)", nt.Subsystem(), SubsystemName(nt.Subsystem())));
}

void TPeViews::ShowDataDirectory() {
    TLineFormat format;
    panes_.Struct.Clear();
    panes_.EtcMemo.Clear();
    panes_.ClearTabCaptions();
    panes_.ClearSegmentMemos();
    const NtHeaders nt = Parts().ReadNtHeaders();
    TMemoWriter structure(&panes_.Struct);
    TMemoWriter notes(&panes_.EtcMemo);
    structure.Add("--- Data Directory ---");
    structure.Add("DataDirectory  Address     Size Name");
    notes.Add("--- Data Directory ---");
    notes.Add(" ");
    const int n = static_cast<int>(std::min<uint32_t>(nt.NumberOfRvaAndSizes(), 16));
    TStructTree& tree = panes_.Tree;
    for (int i = 0; i < n; ++i) {
        const DataDirectory d = nt.Directory(i);
        const std::string name(d.Size != 0 ? DataDirectoryName(i) : std::string_view());
        panes_.SetTabCaption(i, name);
        notes.Add(format("  %3d : %s", i + 1, name));
        // The directory nodes of the tree.
        if (i == 0 && nt.SizeOfCode() != 0) {
            tree.Add(TNode::CodeBase, TNode::Directory, "CodeBase");
            if (d.Size != 0) tree.Add(TNode::Export, TNode::Directory, "Export");
        } else if (i == 1 && d.Size != 0) {
            tree.Add(TNode::Import, TNode::Directory, "Import", 1);
        } else if (i == 2 && d.Size != 0) {
            tree.Add(TNode::Resource, TNode::Directory, "Resource", 1);
            tree.Add(TNode::ResourceDetail, TNode::Resource, "ResourceDetail", 2);
        } else if (i == 5 && d.Size != 0) {
            tree.Add(TNode::Relocation, TNode::Directory, "Relocation", 1);
        }
        structure.Add(format("   [%2d] =     %8x,%8x %s", i + 1, d.VirtualAddress, d.Size, name));
    }
    notes.Add(" ");
}

void TPeViews::SetDirectoryTabCaptions() {
    const NtHeaders nt = Parts().ReadNtHeaders();
    for (int i = 0; i < 16; ++i) {
        const bool shown = static_cast<uint32_t>(i) < nt.NumberOfRvaAndSizes() && nt.Directory(i).Size != 0;
        panes_.SetTabCaption(i, shown ? std::string(DataDirectoryName(i)) : std::string());
    }
    Host().ProcessMessages();
}

void TPeViews::SetSectionTabCaptions() {
    for (int i = 0; i < 16; ++i) panes_.SetTabCaption(i, SectionNames[static_cast<size_t>(i)]);
    Host().ProcessMessages();
}

void TPeViews::ShowSections() {
    TLineFormat format;
    static const std::string kBusy = Sjis("解析実行中です。停止はEscキ－を押してください。");
    panes_.SetStatus(0, {});
    panes_.SetStatus(1, kBusy);
    panes_.Struct.Clear();
    panes_.ClearTabCaptions();
    panes_.ClearSegmentMemos();
    for (auto& name : SectionNames) name.clear();
    TComponents& parts = Parts();
    TMemoWriter out(&panes_.Struct);
    out.Add("--- Pe Sections ---  (" + Hex8(static_cast<uint32_t>(parts.SectionTableOffset())) + ")");
    const int n = std::min<int>(parts.ReadNtHeaders().NumberOfSections(), 16);
    for (int i = 0; i < n; ++i) {
        const SectionHeader s = parts.ReadSectionHeader(i);
        const std::string name = SafeName(s.Name());
        SectionNames[static_cast<size_t>(i)] = name;
        panes_.Tree.Add(SectionNode(i), TNode::Sections, name, 3);
        out.Add(format("section : %s", name));
        panes_.SetTabCaption(i, name);
        out.Add(format("    Virtual size          =%8x", s.VirtualSize()));
        out.Add(format("    Virtual address       =%8x", s.VirtualAddress()));
        out.Add(format("    Size of raw data      =%8x", s.SizeOfRawData()));
        out.Add(format("    Pointer to raw data   =%8x", s.PointerToRawData()));
        out.Add(format("    Pointer to relocations=%8x", s.PointerToRelocations()));
        out.Add(format("    Pointer to linenumbers=%8x", s.PointerToLinenumbers()));
        out.Add(format("    Number of relocations =%8d", s.NumberOfRelocations()));
        out.Add(format("    Number of linenumbers =%8d", s.NumberOfLinenumbers()));
        out.Add(format("    Characteristics       =%x", s.Characteristics()));
    }
    out.Flush();
    panes_.SetStatus(1, {});
}

void TPeViews::ActivateSegment(int i) {
    if (i < 0 || i >= TViewerPanes::kTabs) return;
    panes_.SetActiveTab(i);
    Parts().SegmentMemo = &panes_.Segm[static_cast<size_t>(i)];
}

void TPeViews::ShowSectionDump(int i, bool long_word) {
    if (i < 0 || i >= TViewerPanes::kTabs) return;
    panes_.ClearSegmentMemo(i);
    ActivateSegment(i);
    SetSectionTabCaptions();
    TComponents& parts = Parts();
    parts.LongWord = long_word;
    const SectionHeader s = parts.ReadSectionHeader(i);
    parts.DumpSection(s.PointerToRawData(), static_cast<int32_t>(s.VirtualSize()),
                      s.VirtualAddress() + parts.ReadNtHeaders().ImageBase());
}

void TPeViews::PrepareDirectoryTab(int i) {
    panes_.ClearSegmentMemo(i);
    ActivateSegment(i);
    SetDirectoryTabCaptions();
}

namespace {
// The directory commands run only when the header lists the directory and its size is not 0.
bool HasDirectory(const NtHeaders& nt, int i) {
    return nt.NumberOfRvaAndSizes() >= static_cast<uint32_t>(i + 1) && nt.Directory(i).Size != 0;
}
}  // namespace

void TPeViews::ShowExports() {
    if (!HasDirectory(Parts().ReadNtHeaders(), 0)) return;
    PrepareDirectoryTab(0);
    if (Parts().Exports.Count() > 0) panes_.Tree.Add(TNode::ExportEntry, TNode::Export, "ExportEntry", 2);
    Parts().Exports.ShowIn(&panes_.Segm[0], Host());
}

void TPeViews::ShowImports() {
    if (!HasDirectory(Parts().ReadNtHeaders(), 1)) return;
    PrepareDirectoryTab(1);
    Parts().Imports.ShowIn(&panes_.Segm[1], Host());
}

void TPeViews::ShowResources() {
    if (!HasDirectory(Parts().ReadNtHeaders(), 2)) return;
    PrepareDirectoryTab(2);
    Parts().Resources.ShowIn(&panes_.Segm[2], Host());
}

void TPeViews::ShowRelocations() {
    if (!HasDirectory(Parts().ReadNtHeaders(), 5)) return;
    PrepareDirectoryTab(5);
    Parts().Relocations.ShowIn(&panes_.Segm[5], Host());
}

void TPeViews::ShowCodeBase() {
    PrepareDirectoryTab(0);
    panes_.EtcMemo.Clear();
    panes_.Tree.Add(TNode::BeginPoint, TNode::CodeBase, "BeginPoint");
    panes_.Tree.Add(TNode::EntryPoint, TNode::CodeBase, "EntryPoint");
}

}  // namespace peview
