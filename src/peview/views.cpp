/*
 * Fills the viewer's panes, tab captions and tree for the node the user picks. The header views
 * clear the structure pane and write a dump into it; the section and directory views instead clear
 * one segment tab, make it active and have Parts() fill it. Sections and directories share the
 * same tabs, so the captions are rewritten to match whichever kind is shown. Showing the sections
 * or the data directory also adds the tree nodes that lead to the more detailed views.
 */
#include "peview/views.h"

#include "pe/common.h"
#include "pe/header_dumps.h"
#include "platform/format.h"

namespace peview {

void TPeViews::ShowDosHeader() {
    panes_.Struct.Clear();
    TMemoWriter out(&panes_.Struct);
    for (const auto& line : cv_.DosDump) out.Add(line);
}

void TPeViews::ShowSignature() {
    panes_.Struct.Clear();
    panes_.ClearTabCaptions();
    // Tested after the clearing, so a file of another type leaves the pane empty rather than
    // showing the previous dump.
    if (cv_.FileType != "PE") return;
    TMemoWriter out(&panes_.Struct);
    DumpSignature(cv_.PeOffset, out);
}

void TPeViews::ShowFileHeader() {
    panes_.Struct.Clear();
    panes_.EtcMemo.Clear();
    panes_.ClearTabCaptions();
    TMemoWriter out(&panes_.Struct);
    TMemoWriter notes(&panes_.EtcMemo);
    DumpFileHeader(Parts().ReadNtHeaders(), cv_.PeOffset, out, notes);
}

void TPeViews::ShowOptionalHeader() {
    panes_.Struct.Clear();
    panes_.EtcMemo.Clear();
    panes_.ClearTabCaptions();
    TMemoWriter out(&panes_.Struct);
    DumpOptionalHeader(Parts().ReadNtHeaders(), cv_.PeOffset, out);
}

void TPeViews::ShowDataDirectory() {
    panes_.Struct.Clear();
    panes_.EtcMemo.Clear();
    panes_.ClearTabCaptions();
    panes_.ClearSegmentMemos();
    const NtHeaders nt = Parts().ReadNtHeaders();
    TMemoWriter structure(&panes_.Struct);
    TMemoWriter notes(&panes_.EtcMemo);
    DumpDataDirectory(nt, structure, notes);
    SetDirectoryCaptions(nt);
    // The directory nodes of the tree.
    TStructTree& tree = panes_.Tree;
    // Parents go into the tree before their children: CodeBase before Export here, Resource before
    // ResourceDetail below. The numbers given to HasDirectory are the PE data directory indexes: 0
    // export, 1 import, 2 resource, 5 base relocation.
    if (nt.NumberOfRvaAndSizes() >= 1 && nt.SizeOfCode() != 0) {
        tree.Add(TNode::CodeBase, TNode::Directory, "CodeBase");
        if (HasDirectory(nt, 0)) tree.Add(TNode::Export, TNode::Directory, "Export");
    }
    if (HasDirectory(nt, 1)) tree.Add(TNode::Import, TNode::Directory, "Import", 1);
    if (HasDirectory(nt, 2)) {
        tree.Add(TNode::Resource, TNode::Directory, "Resource", 1);
        tree.Add(TNode::ResourceDetail, TNode::Resource, "ResourceDetail", 2);
    }
    if (HasDirectory(nt, 5)) tree.Add(TNode::Relocation, TNode::Directory, "Relocation", 1);
}

void TPeViews::SetDirectoryCaptions(const NtHeaders& nt) {
    for (int i = 0; i < TViewerPanes::kTabs; ++i) panes_.SetTabCaption(i, std::string(ListedDirectoryName(nt, i)));
}

void TPeViews::SetDirectoryTabCaptions() {
    SetDirectoryCaptions(Parts().ReadNtHeaders());
    Host().ProcessMessages();
}

void TPeViews::SetSectionTabCaptions() {
    // Reads the names ShowSections stored; before it has run, or past the last section, the
    // captions come from whatever SectionNames holds there.
    for (int i = 0; i < 16; ++i) panes_.SetTabCaption(i, SectionNames[static_cast<size_t>(i)]);
    Host().ProcessMessages();
}

void TPeViews::ShowSections() {
    static const std::string kBusy = Sjis("解析実行中です。停止はEscキ－を押してください。");
    panes_.SetStatus(0, {});
    panes_.SetStatus(1, kBusy);
    panes_.Struct.Clear();
    panes_.ClearTabCaptions();
    panes_.ClearSegmentMemos();
    // Emptied first, so that a file with 3 sections doesn't keep names 3 to 15 of a file shown
    // earlier.
    for (auto& name : SectionNames) name.clear();
    {
        // The inner block ends the writer's life before the busy text is taken down.
        TMemoWriter out(&panes_.Struct);
        const std::vector<std::string> names = DumpSections(Parts(), out);
        for (size_t i = 0; i < names.size(); ++i) {
            const int section = static_cast<int>(i);
            SectionNames[i] = names[i];
            panes_.Tree.Add(SectionNode(section), TNode::Sections, names[i], 3);
            panes_.SetTabCaption(section, names[i]);
        }
    }
    panes_.SetStatus(1, {});
}

// An index outside the tabs changes nothing: both the active tab and the memo that Parts() writes
// to stay as they were.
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
    // DumpSectionNumber gets only the section number, so the target memo (set by ActivateSegment)
    // and the word format must be in place on Parts() before the call.
    Parts().LongWord = long_word;
    Parts().DumpSectionNumber(i);
}

// The index is both the directory number and the tab, and isn't checked before the memo is
// cleared; callers here pass 0, 1, 2 or 5.
void TPeViews::PrepareDirectoryTab(int i) {
    panes_.ClearSegmentMemo(i);
    ActivateSegment(i);
    SetDirectoryTabCaptions();
}

void TPeViews::ShowExports() {
    if (!HasDirectory(Parts().ReadNtHeaders(), 0)) return;
    PrepareDirectoryTab(0);
    // The count is taken before ShowIn runs, so the node appears only if Parts() already holds
    // exports by then.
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
    // Uses tab 0, as ShowExports does, so each view replaces the other's text.
    PrepareDirectoryTab(0);
    panes_.EtcMemo.Clear();
    panes_.Tree.Add(TNode::BeginPoint, TNode::CodeBase, "BeginPoint");
    panes_.Tree.Add(TNode::EntryPoint, TNode::CodeBase, "EntryPoint");
}

}  // namespace peview
