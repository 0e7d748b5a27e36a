// The views the structure tree opens: the DOS header, signature, file header, optional header, data
// directory and section table views, the section hex dump and the directory dump commands. They read
// the loaded file afresh each time and put the file's dumps (pe/header_dumps.h, the directory parts)
// into the window's pane models, with the tab captions and tree nodes that go with them.
#pragma once

#include <array>
#include <string>

#include "peview/code_view.h"
#include "peview/panes.h"

namespace peview {

class TPeViews {
public:
    TPeViews(TCodeView& code_view, TViewerPanes& panes) : cv_(code_view), panes_(panes) {}

    void ShowDosHeader();
    void ShowSignature();
    void ShowFileHeader();
    void ShowOptionalHeader();
    void ShowDataDirectory();
    void ShowSections();

    void SetDirectoryTabCaptions();
    void SetSectionTabCaptions();
    // Makes tab i + 1 active and its memo the target of the section dump.
    void ActivateSegment(int i);

    // Section i (0 to 15) as hex and characters in tab i + 1; long_word groups by 32-bit values.
    void ShowSectionDump(int i, bool long_word);
    // The directory dumps; each does nothing when the directory is absent.
    void ShowExports();
    void ShowImports();
    void ShowResources();
    void ShowRelocations();
    void ShowCodeBase();

    // The names of sections 0 to 15 of the file on show, written by the sections view.
    std::array<std::string, 16> SectionNames;

private:
    TComponents& Parts() { return cv_.Disassembler; }
    TViewerHost& Host() { return *cv_.Disassembler.Host; }
    // Names the tabs of the directories the header lists, without pumping messages.
    void SetDirectoryCaptions(const NtHeaders& nt);
    // Clears tab i's memo, makes it active and sets the directory captions.
    void PrepareDirectoryTab(int i);

    TCodeView& cv_;
    TViewerPanes& panes_;
};

}  // namespace peview
