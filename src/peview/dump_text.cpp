/*
 * Opens loaded bytes as an executable and turns single views into plain text. Opening checks the
 * signatures, grows the structure tree as far as the checks get, and attaches the file at the end;
 * views are run after that. A view writes into the caller's panes, and the panes it used are then
 * read back and joined, so the text depends on nothing else touching them in between. The resource
 * tree takes another path: it is built by a resource viewer of its own and leaves the panes alone.
 */
#include "peview/dump_text.h"

#include <algorithm>

#include "peview/resource_viewer.h"

namespace peview {

// The tree grows in step with the checks. Without "MZ" it stays empty; with "MZ" but no "PE" it
// holds the root, "DOS" and "Signature" nodes, and the result is still false.
bool OpenLoadedFile(TCodeView& cv, TViewerPanes& panes, const std::string& file_name) {
    panes.Tree.Clear();
    panes.SetStatus(0, {});
    panes.SetStatus(1, {});
    if (cv.Signature != "MZ") {
        panes.SetStatus(0, "---");
        panes.SetStatus(1, "*** Not Exe File Error ***");
        return false;
    }
    panes.Tree.Add(TNode::Root, std::nullopt, file_name);
    panes.Tree.Add(TNode::Dos, TNode::Root, "DOS");
    panes.Tree.Add(TNode::Signature, TNode::Root, "Signature");
    if (cv.FileType != "PE") {
        panes.SetStatus(1, "fatal:unknown executable format!");
        panes.SetStatus(0, "2");
        return false;
    }
    panes.Tree.Add(TNode::FileHeader, TNode::Signature, "FileHeader");
    panes.Tree.Add(TNode::OptionalHeader, TNode::Signature, "OptionalHeader");
    panes.Tree.Add(TNode::Directory, TNode::OptionalHeader, "Directory");
    panes.Tree.Add(TNode::Sections, TNode::Signature, "Sections");
    // Attaching waits until both checks have passed, so the readers are never pointed at headers
    // of an unknown format.
    cv.Attach();
    return true;
}

// The pointers returned lead into `panes`: they need it to stay alive, and their text changes with
// the next view run on it.
std::vector<const platform::TextModel*> ShowDumpView(TCodeView& cv, TViewerPanes& panes, TPeViews& views,
                                                     TDumpView view, int section, bool long_word) {
    switch (view) {
        case TDumpView::Dos:
            views.ShowDosHeader();
            return {&panes.Struct};
        case TDumpView::FileHeader:
            views.ShowFileHeader();
            return {&panes.Struct, &panes.EtcMemo};
        case TDumpView::OptionalHeader:
            views.ShowOptionalHeader();
            return {&panes.Struct};
        case TDumpView::Directories:
            views.ShowDataDirectory();
            return {&panes.Struct, &panes.EtcMemo};
        case TDumpView::Sections:
            views.ShowSections();
            return {&panes.Struct};
        case TDumpView::Exports:
            // Emptied before the view runs, so that text of an earlier view or file cannot be
            // taken for this one's when the directory is missing.
            panes.Segm[0].Clear();
            views.ShowExports();
            return {&panes.Segm[0]};
        case TDumpView::Imports:
            panes.Segm[1].Clear();
            views.ShowImports();
            return {&panes.Segm[1]};
        case TDumpView::Resources:
            panes.Segm[2].Clear();
            views.ShowResources();
            return {&panes.Segm[2]};
        case TDumpView::Relocations:
            panes.Segm[5].Clear();
            views.ShowRelocations();
            return {&panes.Segm[5]};
        case TDumpView::Section: {
            // The smaller of the two counts bounds the index, because section n is dumped into tab
            // n. With 3 sections only 0 to 2 are accepted, and anything else gives an empty list.
            const int shown = std::min<int>(cv.Disassembler.ReadNtHeaders().NumberOfSections(), TViewerPanes::kTabs);
            if (section < 0 || section >= shown) return {};
            // The section names come from the sections view, as they do in the window.
            views.ShowSections();
            views.ShowSectionDump(section, long_word);
            return {&panes.Segm[static_cast<size_t>(section)]};
        }
    }
    return {};
}

std::string DumpViewText(TCodeView& cv, TViewerPanes& panes, TPeViews& views, TDumpView view, int section,
                         bool long_word) {
    std::string text;
    for (const platform::TextModel* pane : ShowDumpView(cv, panes, views, view, section, long_word)) text += pane->Text();
    return text;
}

std::string ResourceTreeText(TCodeView& cv, TViewerHost& host) {
    const uint32_t rva = cv.Disassembler.ReadNtHeaders().Directory(2).VirtualAddress;
    const int32_t offset = cv.Disassembler.RvaToFileOffset(rva);
    if (offset <= 0) return {};
    TResourceViewer viewer(cv.Stream, offset, rva, host);
    viewer.FormShow();
    const std::vector<TResourceNode>& nodes = viewer.Nodes();
    std::vector<int> level(nodes.size(), 0);  // a node's parent is always added before it
    std::string text;
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A root has a negative parent and keeps level 0. Its child gets level 1 and two blanks, a
        // grandchild level 2 and four, all in one forward pass.
        if (nodes[i].Parent >= 0) level[i] = level[static_cast<size_t>(nodes[i].Parent)] + 1;
        text.append(2 * static_cast<size_t>(level[i]), ' ');
        text += nodes[i].Text;
        text += "\r\n";
    }
    return text;
}

}  // namespace peview
