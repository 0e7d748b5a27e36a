// The views as plain text, for saving and for the command-line dump: runs one view the way the
// structure tree does and returns the bytes it wrote into its panes.
#pragma once

#include <string>
#include <vector>

#include "peview/code_view.h"
#include "peview/panes.h"
#include "peview/views.h"

namespace peview {

enum class TDumpView {
    Dos, FileHeader, OptionalHeader, Directories, Sections, Exports, Imports, Relocations, Resources,
    Section,  // the hex dump of one section
};

// What the window shows after opening the file: the tree's first nodes and the status texts. Returns
// false when the file is not a PE file (the status texts then say why).
bool OpenLoadedFile(TCodeView& code_view, TViewerPanes& panes, const std::string& file_name);

// Runs one view and gives the panes it wrote, in the order their texts follow each other.
// `section` counts from 0.
std::vector<const platform::TextModel*> ShowDumpView(TCodeView& code_view, TViewerPanes& panes, TPeViews& views,
                                                     TDumpView view, int section = 0, bool long_word = false);

// The resource dialog's tree as the dialog builds it for the attached file: one CR LF line per node
// in the order the nodes are added, each indented two blanks for every level below the root. Empty
// when the window would not open the dialog (the resource directory lies in no section).
std::string ResourceTreeText(TCodeView& code_view, TViewerHost& host = NullHost());

// The text of one view (the pane or panes it writes, each as CR LF lines).
std::string DumpViewText(TCodeView& code_view, TViewerPanes& panes, TPeViews& views, TDumpView view,
                         int section = 0, bool long_word = false);

}  // namespace peview
