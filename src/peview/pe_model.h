// The PE viewer's model, toolkit-free. How the pieces fit:
//
//   TCodeView (code_view.h)       the one loaded file: TExe reads the whole file into one buffer
//     |                           (TFileBytes) and the DOS header; IsPe() when "MZ" and "PE" were found.
//     +-- Disassembler            TDisAssemble (disasm_listing.h), derived from TComponents
//           |                     (components.h): attached with TCodeView::Attach() after a PE file
//           |                     was loaded.
//           +-- Labels            TMap, the user labels (label_map.h; the label file beside the file)
//           +-- Exports           TExportsPart: NameMap() (export names by virtual address, built at
//           |                     first use), GetEntry, dump
//           +-- Imports           TImportsPart: FindImportName (slot -> "dll.function", indexed at the
//           |                     first lookup), dump
//           +-- Resources, Relocations, Data   the other directory readers
//           +-- DumpSection       the section hex dump into SegmentMemo
//
//   The header views' lines (header_dumps.h): the signature, file header, optional header, data
//   directory and section table, written into the writers the caller gives.
//
//   Every reader is a TImage (pe_file.h): ReadNtHeaders, ReadSectionHeader and RvaToFileOffset read
//   the shared buffer by absolute file offset, afresh on every call; a read outside the file gives
//   zeros. Long dumps poll TComponents::Host (host.h) for Escape; they append to panes through
//   TMemoWriter in batches and end at DumpTextLimit, a multiple of the file's size.
//
//   TViewerPanes (panes.h)        what the window shows, as toolkit-free models: Struct, EtcMemo,
//                                 the 16 segment memos and the listing as platform::TextModel, the 16
//                                 tab captions, the two status texts and the structure tree. The Qt
//                                 window binds its widgets to them and listens to their observer.
//   TPeViews (views.h)            the header, directory and section views and dump commands that the
//                                 structure tree runs: the dumps into TViewerPanes, with the tab
//                                 captions and tree nodes that go with them.
//
//   dump_text.h                   the views as plain text (corvex-dump, saving), and the open step's
//                                 tree nodes and status texts.
//   TViewerController             the window's commands (main_controller.h): open, tree picks, view
//                                 modes, listings, labels, pane commands, with the busy guard; the Qt
//                                 window (qt/main_form.h) answers its dialogs through TViewerUi.
//   TResourceViewer               the resource dialog's tree, entries and pictures (resource_viewer.h).
//
// Listing (by the disassembler's own files): look a virtual address up in Disassembler.Labels first,
// then in Disassembler.Exports.NameMap(); ask Disassembler.Imports.FindImportName for a plain 32-bit
// memory operand; map offsets with RvaToFileOffset or the section table.
#pragma once

#include "peview/code_view.h"
#include "pe/common.h"
#include "pe/components.h"
#include "pe/label_map.h"
#include "pe/pe_file.h"
