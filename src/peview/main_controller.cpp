/*
 * Carries out the window's commands: it opens files, answers picks in the structure tree, starts
 * dumps and listings, and keeps labels and settings. Opening loads the bytes, derives the label
 * file's name, fills the tree and sets the attached flag that later commands depend on. A listing
 * command turns its choice into a file offset, a start address and a size, which meet in
 * RunListing. Long work runs under a busy count and asks this object, as its host, whether to
 * stop. Handlers can therefore be called while work is still running, and those that would disturb
 * it check the count first.
 */
#include "peview/main_controller.h"

#include <algorithm>

#include "pe/common.h"
#include "peview/dump_text.h"
#include "platform/clipboard.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "shared/launchers.h"
#include "shared/memo_helpers.h"

namespace peview {

using platform::Format;

namespace {

// Tested in a section's Characteristics; the entry point and whole-section listings do nothing for
// a section without it.
constexpr uint32_t kCodeFlag = 0x20;

const std::string& RangeMessage() {
    static const std::string text = Sjis("指定したアドレスの値が範囲を超えています。");
    return text;
}

// The listing's target name: ".exe" appended when the path holds no "." anywhere (folders included).
std::string TargetNameOf(const std::string& path) {
    // A dot in a folder counts too: "bin/tool" becomes "bin/tool.exe", but "a.b/tool" stays as it
    // is. Only the shown name and the label file follow from this; the file is loaded by its
    // unchanged path.
    return path.find('.') == std::string::npos ? path + ".exe" : path;
}

// The label file: the target name with its extension (from the file name's last ".") changed to ".map".
std::string MapFileOf(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const size_t dot = target.find_last_of('.');
    // A dot before the last slash belongs to a folder and must not be cut at: "bin/app.exe" gives
    // "bin/app.map", while "a.b/tool" gives "a.b/tool.map" and not "a.map".
    const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_ext ? target.substr(0, dot) : target) + ".map";
}

}  // namespace

// Finds the file offset of a virtual address, first by the distance from the code base within
// section 0, then through the section table for the other sections. No value comes back when there
// are no sections, when no section holds the address, or when the offset lies past the end of the
// file.
std::optional<int64_t> ListingOffset(const TImage& image, int64_t file_size, uint32_t address) {
    const NtHeaders nt = image.ReadNtHeaders();
    if (nt.NumberOfSections() == 0) return std::nullopt;
    const SectionHeader s0 = image.ReadSectionHeader(0);
    // With image base 400000h, code base 1000h and raw data at 400h, address 401010h gives 410h.
    // The arithmetic is unsigned 32-bit, so an address below the code lands before the raw data or
    // wraps to a huge number, and the range test below turns both away.
    const uint32_t formula = address - nt.ImageBase() - nt.BaseOfCode() + s0.PointerToRawData();
    const int64_t raw_begin = s0.PointerToRawData();
    // Added in 64 bits, since a start and size taken from the file could exceed 32 bits and wrap
    // to a small end.
    const int64_t raw_end = raw_begin + int64_t{s0.SizeOfRawData()};
    int64_t offset = formula;
    if (offset < raw_begin || offset >= raw_end) {
        const int32_t mapped = image.RvaToFileOffset(address - nt.ImageBase());
        if (mapped <= 0) return std::nullopt;
        offset = mapped;
    }
    // Headers may describe more data than the file holds, so the offset from either route is
    // checked against the real size.
    if (offset >= file_size) return std::nullopt;
    return offset;
}

std::vector<TPrintPlace> PrintLayout(int lines, int line_height, int page_height, int margin) {
    std::vector<TPrintPlace> out;
    // A negative count would turn into a huge size_t in the cast; held at 0 it gives an empty
    // layout.
    out.reserve(static_cast<size_t>(std::max(lines, 0)));
    int page = 0;
    int y = margin;
    for (int i = 0; i < lines; ++i) {
        // A line that would cross the bottom margin goes to the next page, unless it is the page's
        // first (a page taller than the text area would otherwise never end).
        if (y != margin && y + line_height > page_height - margin) {
            ++page;
            y = margin;
        }
        out.push_back({page, y});
        y += line_height;
    }
    return out;
}

// Marks work running for the busy guard; the window hears about the start and the end.
class TViewerController::BusyScope {
public:
    explicit BusyScope(TViewerController& c) : c_(c) {
        // The count lets scopes nest: just the outermost one makes the UI forget an earlier Escape
        // and announces the change.
        if (c_.busy_++ == 0) {
            c_.ui_.ForgetEscape();
            c_.ui_.StateChanged();
        }
    }
    ~BusyScope() {
        if (--c_.busy_ == 0) {
            // A stop request ends with the work it was meant for; left set, it would end the next
            // dump at its first poll. The UI is told afterwards, when count and flag are both back
            // at rest.
            c_.stop_ = false;
            c_.ui_.StateChanged();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TViewerController& c_;
};

TViewerController::TViewerController(TViewerUi& ui, TRegistory& settings, platform::RegistryStore& store,
                                     std::string program_folder)
    : ProgramFolder(std::move(program_folder)), ui_(ui), settings_(settings), store_(store), views_(cv_, panes_) {
    // From here on the disassembler's questions about Escape and pending messages come to this
    // object.
    cv_.Disassembler.Host = this;
}

// The body runs before the members are destroyed, so the disassembler inside cv_ no longer points
// at this object while it is being taken apart.
TViewerController::~TViewerController() { cv_.Disassembler.Host = &NullHost(); }

// Work stops for any of three reasons: the Escape command, a close asked for during the work, or
// the key itself as the UI reports it.
bool TViewerController::EscapeHeld() { return stop_ || close_requested_ || ui_.EscapeHeld(); }

// ---- start-up, close, view

void TViewerController::FormShow() {
    // Puts the window in its empty state with nothing attached. Mode 0 is the greeting, which
    // Timer1Timer later replaces with the start page.
    panes_.SetActiveTab(0);
    panes_.SetStatus(0, {});
    panes_.SetStatus(1, {});
    ClearViews();
    panes_.Tree.Clear();
    panes_.AssembleOut.Clear();
    cv_.Disassembler.OutputMemo = &panes_.AssembleOut;
    SetViewMode(0);
    SetAttached(false);
}

void TViewerController::Timer1Timer() {
    // The mode is tested so that a late tick does not take away a view the user has already
    // opened.
    if (view_mode_ == 0) SetViewMode(1);
}

// Returns whether the window may close now. While work runs it only records the request and asks
// the work to stop, because the work still uses the panes and the file. When idle it saves the
// labels and settings; a label file that fails to save does not hold up the close.
bool TViewerController::FormClose() {
    if (Busy()) {
        close_requested_ = true;
        cv_.Disassembler.StopFlag = true;
        return false;
    }
    SaveLabelsIfModified();
    settings_.Save(store_);
    return true;
}

// Modes 2 and 3 are the section view and the code view. The two check marks change only for these,
// so modes 0 and 1 keep the memory of which view was used last.
void TViewerController::SetViewMode(int mode) {
    view_mode_ = mode;
    // The greeting and the start page have no section view to switch to; other values keep the menus.
    if (mode == 0 || mode == 1) section_enabled_ = false;
    if (mode == 2 || mode == 3) section_enabled_ = true;
    if (mode == 2) {
        section_checked_ = true;
        code_checked_ = false;
    } else if (mode == 3) {
        section_checked_ = false;
        code_checked_ = true;
    }
    ui_.StateChanged();
}

void TViewerController::SectionMenuClick() { SetViewMode(2); }
void TViewerController::CodeMenuClick() { SetViewMode(3); }
// Goes back to the view whose check mark is still set, even from the start page.
void TViewerController::GamenDispClick() { SetViewMode(code_checked_ ? 3 : 2); }
// Switches between the two views; from any mode other than the code view it goes to the code view.
void TViewerController::F12() { SetViewMode(view_mode_ == 3 ? 2 : 3); }

void TViewerController::SetAttached(bool attached) {
    attached_ = attached;
    ui_.StateChanged();
}

void TViewerController::Escape() {
    // Ignored when idle, so that no stop request is left waiting for the next piece of work. Two
    // flags are set because the dumps ask through EscapeHeld while the disassembler has a flag of
    // its own.
    if (!Busy()) return;
    stop_ = true;
    cv_.Disassembler.StopFlag = true;
}

void TViewerController::ClearViews() {
    panes_.ClearTabCaptions();
    panes_.ClearSegmentMemos();
    // Pending messages are handled inside this call, so other handlers of this object may run
    // before it returns. Callers should not count on state they read earlier.
    ui_.ProcessMessages();
}

// A label file that cannot be written is reported; whatever asked for the save goes on.
void TViewerController::SaveLabelsIfModified() {
    TMap& labels = Parts().Labels;
    if (!labels.Modified()) return;
    const MapFileResult r = labels.SaveToFile(settings_.MapFile);
    if (!r.ok) ui_.ErrorBox(r.error);
}

// ---- open

void TViewerController::OpenExeFileClick() {
    // Opening replaces the bytes that a running dump or listing is reading, so it is refused until
    // that work has ended.
    if (Busy()) return;
    panes_.SetStatus(0, {});
    panes_.SetStatus(1, {});
    // Has to come before OpenPath, which points settings_.MapFile at the new file and empties the
    // label table.
    SaveLabelsIfModified();
    panes_.Tree.Clear();
    panes_.Struct.Clear();
    panes_.EtcMemo.Clear();
    panes_.AssembleOut.Clear();
    ClearViews();
    const auto choice = ui_.OpenExeDialog(settings_.TargetPath, settings_.Dialogfilter);
    if (!choice) return;
    settings_.Dialogfilter = choice->Filter;
    OpenPath(choice->Path);
}

void TViewerController::OpenPath(const std::string& path) {
    if (Busy()) return;
    settings_.TargetPath = path;
    std::string error;
    if (!cv_.LoadFromFile(path, &error)) {
        panes_.SetStatus(0, "---");
        panes_.SetStatus(1, "*** Load Error ***");
        return;
    }
    // The bytes under the readers were replaced: nothing is attached until the new file is.
    SetAttached(false);
    const std::string target = TargetNameOf(path);
    cv_.Disassembler.TargetName = platform::DisplayPath(target);
    settings_.MapFile = MapFileOf(target);
    TMap& labels = Parts().Labels;
    // Cleared even when the new file has no label file; otherwise the previous file's labels would
    // show up in its listings.
    labels.Clear();
    if (platform::NativeFileExists(settings_.MapFile)) {
        const MapFileResult r = labels.LoadFromFile(settings_.MapFile);
        if (!r.ok) ui_.ErrorBox(r.error);
    }
    // The tree's first nodes, the status texts and the attach.
    SetAttached(OpenLoadedFile(cv_, panes_, platform::ShownPath(platform::NativeFileName(path))));
}

// ---- the structure tree

namespace {
// The node texts that open a view of their own, and whether the view is work the busy guard refuses
// (a dump or a listing); every other text names a section, whose hex dump is such work too.
using TreeAction = void (*)(TViewerController&, TPeViews&);
// Ties a node's text to what picking it does. The text has to equal the one the node was added
// with, or the pick falls through to the search for a section name.
struct TreeRow {
    const char* text;
    bool work;
    TreeAction action;
};
// Takes the view as a member pointer so that one helper serves several rows. Rows that only add
// nodes to the tree do not use it and leave the tabs' contents standing.
void ClearThen(TViewerController& c, void (TPeViews::*show)(), TPeViews& v) {
    c.ClearViews();
    (v.*show)();
}
const TreeRow kTreeRows[] = {
    {"DOS", false, [](TViewerController& c, TPeViews& v) { ClearThen(c, &TPeViews::ShowDosHeader, v); }},
    {"Signature", false, [](TViewerController& c, TPeViews& v) { ClearThen(c, &TPeViews::ShowSignature, v); }},
    {"FileHeader", false, [](TViewerController& c, TPeViews& v) { ClearThen(c, &TPeViews::ShowFileHeader, v); }},
    {"OptionalHeader", false, [](TViewerController& c, TPeViews& v) { ClearThen(c, &TPeViews::ShowOptionalHeader, v); }},
    {"Directory", false, [](TViewerController&, TPeViews& v) { v.ShowDataDirectory(); }},       // adds directory nodes
    {"Resource", true, [](TViewerController& c, TPeViews&) { c.ShowDirectoryDump(2); }},         // resource dump
    {"Sections", false, [](TViewerController&, TPeViews& v) { v.ShowSections(); }},              // adds section nodes
    {"ResourceDetail", false, [](TViewerController& c, TPeViews&) { c.ShowResourceDetail(); }},  // resource viewer
    {"CodeBase", false, [](TViewerController&, TPeViews& v) { v.ShowCodeBase(); }},              // adds the two below
    {"BeginPoint", true, [](TViewerController& c, TPeViews&) { c.ShowBeginPoint(); }},           // listing of section 0
    {"EntryPoint", true, [](TViewerController& c, TPeViews&) { c.DisassembleEntryPoint(); }},    // listing from the entry
    {"Export", true, [](TViewerController& c, TPeViews&) { c.ShowDirectoryDump(0); }},           // export dump
    {"ExportEntry", true, [](TViewerController& c, TPeViews&) { c.DisassembleExport(); }},       // listing of an export
    {"Import", true, [](TViewerController& c, TPeViews&) { c.ShowDirectoryDump(1); }},           // import dump
    {"Relocation", true, [](TViewerController& c, TPeViews&) { c.ShowDirectoryDump(5); }},       // relocation dump
};
// Gives a pointer into the static table, or null for a text without a row, which callers take to
// be a section's name.
const TreeRow* TreeRowOf(const std::string& text) {
    for (const TreeRow& row : kTreeRows)
        if (text == row.text) return &row;
    return nullptr;
}
}  // namespace

bool TViewerController::TreePickEnabled(TNode node) const {
    const TStructTree::Node* n = panes_.Tree.Get(node);
    // When idle, and for the root at any time, it is enough that the node exists.
    if (!n || !Busy() || node == TNode::Root) return n != nullptr;
    // While work runs, "DOS" may still be picked, but "Import" is marked as work and ".text" has
    // no row, so both are refused.
    const TreeRow* row = TreeRowOf(n->text);
    return row && !row->work;
}

void TViewerController::TreeMouseUp(TNode node) {
    // While work runs, the nodes that start a dump or a listing are refused; the others still show.
    if (!TreePickEnabled(node)) return;
    // Cannot be null here: TreePickEnabled has already refused a node the tree does not hold.
    const TStructTree::Node* picked = panes_.Tree.Get(node);
    panes_.SetStatus(0, picked->text);
    SetViewMode(2);
    const auto nodes = panes_.Tree.Nodes();
    // The first node is the root with the file name. Picking it empties the tabs and opens no
    // view.
    if (!nodes.empty() && nodes.front() == picked) {
        ClearViews();
        return;
    }
    // Chosen by the node's text, so a section named like a directory node opens that node's view.
    if (const TreeRow* row = TreeRowOf(picked->text)) return row->action(*this, views_);
    // The position of the name is the section's number for the dump. The first match ends the
    // search, so of two sections with one name the earlier is shown.
    for (int i = 0; i < 16; ++i) {
        if (views_.SectionNames[static_cast<size_t>(i)] == picked->text) {
            BusyScope busy(*this);
            views_.ShowSectionDump(i, settings_.LongWord);
            return;
        }
    }
}

void TViewerController::ShowDirectoryDump(int directory) {
    // Held for the whole dump: meanwhile other dumps and listings are refused in the tree, and a
    // close turns into a stop request.
    BusyScope busy(*this);
    switch (directory) {
        case 0: views_.ShowExports(); break;
        case 1: views_.ShowImports(); break;
        case 2: views_.ShowResources(); break;
        case 5: views_.ShowRelocations(); break;
        default: break;
    }
}

void TViewerController::ShowResourceDetail() {
    const uint32_t rva = Parts().ReadNtHeaders().Directory(2).VirtualAddress;
    const int32_t offset = Parts().RvaToFileOffset(rva);
    // No section holds the directory, so there is nothing to read and no dialog opens.
    if (offset <= 0) return;
    // The dialog's tree build processes window messages: the file under it must stay while it reads.
    BusyScope busy(*this);
    ui_.ResourceDialog(offset, rva);
}

// ---- listings

void TViewerController::PrepareListing() {
    SetViewMode(3);
    panes_.AssembleOut.Clear();
    TDisAssemble& d = cv_.Disassembler;
    d.OutputMemo = &panes_.AssembleOut;
    // The settings are copied at the start of each listing, so a change made in the parameter
    // dialog shows from the next listing on and does not alter lines already written.
    d.FilterMode = settings_.FilterMode;
    d.LongWord = settings_.LongWord;
    d.CommentMode = settings_.CommentMode;
    d.UpperMode = settings_.UpperMode;
}

// The common end of the listing commands: `offset` says where the bytes lie in the file, `start`
// is the address given to the first of them, and `size` is the length in bytes. It returns when
// the listing is finished or stopped.
void TViewerController::RunListing(int64_t offset, uint32_t start, uint32_t size) {
    PrepareListing();
    BusyScope busy(*this);
    cv_.Disassembler.Disassemble(offset, start, size);
}

void TViewerController::RangeError() { panes_.SetStatus(1, RangeMessage()); }

void TViewerController::AnalizeClick() {
    if (!PeCommandsEnabled()) return;
    panes_.SetStatus(1, {});
    // Chooses the address the dialog opens with: the last one used, as eight hex digits, when
    // nothing is selected, or the selected text when it lies on one line. A selection over several
    // lines leaves the dialog's previous address.
    if (panes_.AssembleOutSel.SelLength() == 0) {
        IAsmForm.Address = Format("%8.8x", static_cast<uint32_t>(settings_.IasmAddress));
    } else if (const auto one_line = OneLineSelection()) {
        IAsmForm.Address = *one_line;
    }
    int32_t address = 0, size = 0;
    if (!ui_.IAsmDialog(IAsmForm, &address, &size)) return;
    // Stored before the call because DisassembleAt takes its address from the settings, not from a
    // parameter.
    settings_.IasmAddress = address;
    DisassembleAt(size);
}

void TViewerController::DisassembleAt(int32_t size) {
    if (!PeCommandsEnabled()) return;
    panes_.SetStatus(1, {});
    panes_.AssembleOut.Clear();
    const NtHeaders nt = Parts().ReadNtHeaders();
    // Without sections there is no header 0 to read, and the address counts as out of range.
    if (nt.NumberOfSections() == 0) return RangeError();
    const SectionHeader s0 = Parts().ReadSectionHeader(0);
    const auto address = static_cast<uint32_t>(settings_.IasmAddress);
    // The same distance from the code base that ListingOffset tries first, but here no other
    // section is searched when it fails.
    const uint32_t offset = address - nt.ImageBase() - nt.BaseOfCode() + s0.PointerToRawData();
    if (offset < s0.PointerToRawData() || offset > s0.PointerToRawData() + s0.VirtualSize()) return RangeError();
    RunListing(offset, address, static_cast<uint32_t>(size));
}

void TViewerController::DisassembleEntryPoint() {
    if (!PeCommandsEnabled()) return;
    // Switching and clearing come before the checks, so when the entry point cannot be listed the
    // user sees an empty code view and not an old listing.
    SetViewMode(3);
    panes_.AssembleOut.Clear();
    cv_.Disassembler.OutputMemo = &panes_.AssembleOut;
    const NtHeaders nt = Parts().ReadNtHeaders();
    if (nt.NumberOfSections() == 0) return;
    const SectionHeader s0 = Parts().ReadSectionHeader(0);
    if (!(s0.Characteristics() & kCodeFlag)) return;
    // Bytes of the section before the entry point. An entry at 1234h with code base 1000h gives
    // 234h; with raw data at 400h the listing starts at offset 634h, and a virtual size of 800h
    // leaves 5CCh bytes.
    const uint32_t into = nt.AddressOfEntryPoint() - nt.BaseOfCode();
    const uint32_t offset = into + s0.PointerToRawData();
    if (offset >= cv_.Stream.Size()) return;
    RunListing(offset, nt.AddressOfEntryPoint() + nt.ImageBase(), s0.VirtualSize() - into);
}

void TViewerController::ShowBeginPoint() {
    if (!PeCommandsEnabled()) return;
    SetViewMode(3);
    // Cleared here as well as in PrepareListing, because DisassembleSection returns without a
    // listing when section 0 is missing or holds no code.
    panes_.AssembleOut.Clear();
    cv_.Disassembler.OutputMemo = &panes_.AssembleOut;
    DisassembleSection(0);
}

void TViewerController::DisassembleSection(int i) {
    if (!PeCommandsEnabled()) return;
    const NtHeaders nt = Parts().ReadNtHeaders();
    if (i < 0 || i >= nt.NumberOfSections()) return;
    const SectionHeader s = Parts().ReadSectionHeader(i);
    if (!(s.Characteristics() & kCodeFlag)) return;
    // Offset and address both come from the section's own header, so this works for any section
    // and needs no code base.
    RunListing(s.PointerToRawData(), s.VirtualAddress() + nt.ImageBase(), s.VirtualSize());
    // Read after the run, when the summary belongs to this listing, and added below what the pane
    // already holds.
    panes_.EtcMemo.Add(cv_.Disassembler.Summary);
}

void TViewerController::DisassembleExport() {
    if (!PeCommandsEnabled()) return;
    const TExportsPart& exports = Parts().Exports;
    std::vector<std::string> lines;
    // One line per export, in table order and with none left out, so the line number the dialog
    // returns is also the index of the entry.
    for (int32_t i = 0; i < exports.Count(); ++i) {
        const EXPORT_ENTRY e = exports.GetEntry(i);
        lines.push_back(Format("%5d %s", e.Ordinal, SafeName(e.Name)));
    }
    int32_t index = -1, size = 0;
    if (!ui_.ExportsDialog(lines, &index, &size)) return;
    if (index < 0 || index >= exports.Count()) return;
    // Export addresses are relative to the image base: 1500h in an image at 400000h is listed from
    // 401500h.
    ListFromAddress(static_cast<uint32_t>(exports.GetEntry(index).Address) + Parts().ReadNtHeaders().ImageBase(), size);
}

void TViewerController::ListFromAddress(uint32_t address, int32_t size) {
    const auto offset = ListingOffset(Parts(), cv_.Stream.Size(), address);
    if (!offset) {
        // The view is switched and emptied for a bad address too, so the range message does not
        // stand beside a listing of something else.
        PrepareListing();
        return RangeError();
    }
    RunListing(*offset, address, static_cast<uint32_t>(size));
}

void TViewerController::MapAsmClick() {
    if (!PeCommandsEnabled()) return;
    TMap& labels = Parts().Labels;
    int32_t index = -1, size = 0;
    if (!ui_.MapAsmDialog(LabelListLines(labels), &index, &size)) return;
    // The index starts at -1 and is checked against the table before use, so a dialog closed
    // without a choice lists nothing.
    if (index < 0 || index >= labels.Count()) return;
    const auto address = static_cast<uint32_t>(labels.AddressAt(index));
    // Remembered so that AnalizeClick offers this label's address the next time it opens without a
    // selection.
    settings_.IasmAddress = static_cast<int32_t>(address);
    ListFromAddress(address, size);
}

// ---- labels

void TViewerController::RegistLabelClick() {
    if (!PeCommandsEnabled()) return;
    panes_.SetStatus(1, {});
    if (panes_.AssembleOutSel.SelLength() == 0) {
        // With nothing selected the field starts empty; the last listing address is not offered
        // here.
        LabelForm.Address.clear();
    } else if (const auto one_line = OneLineSelection()) {
        LabelForm.Address = *one_line;
    }
    int32_t address = 0;
    std::string name;
    if (!ui_.LabelDialog(LabelForm, &address, &name)) return;
    TMap& labels = Parts().Labels;
    // The null argument asks only whether the address has a label. If it has, the old label stays
    // and the new name is dropped.
    if (labels.Find(address, nullptr)) {
        panes_.SetStatus(1, Sjis("このアドレスは既に登録されています。"));
        return;
    }
    labels.Add(address, std::move(name));
}

void TViewerController::LabelShowMenuClick() {
    if (!PeCommandsEnabled()) return;
    ui_.MapDialog(Parts().Labels, settings_.MapFile);
}

// ---- the listing's mouse

void TViewerController::AssembleOutMouseDown() {
    // Keeps where the drag began; AssembleOutMouseUp keeps where it ended. OneLineSelection needs
    // both, because the selection's length alone does not tell whether it stays on one line.
    const shared::TPoint p = shared::GetMemoSelStartPos(panes_.AssembleOutSel);
    SelStartCol = p.X;
    SelStartLine = p.Y;
}

void TViewerController::AssembleOutMouseUp() {
    const shared::TPoint p = shared::GetMemoCursorPos(panes_.AssembleOutSel);
    SelEndCol = p.X;
    SelEndLine = p.Y;
}

// Gives the selected text if the drag ran from left to right within one line, and no value
// otherwise, so a drag from right to left counts as no selection. Columns 3 to 11 give the eight
// bytes from index 3.
std::optional<std::string> TViewerController::OneLineSelection() const {
    if (panes_.AssembleOutSel.SelLength() <= 0 || SelStartLine != SelEndLine || SelStartCol >= SelEndCol || SelStartCol < 0)
        return std::nullopt;
    const std::string_view line = panes_.AssembleOut.Line(SelStartLine);
    const auto from = static_cast<size_t>(SelStartCol);
    // A start past the line's end would make substr throw, so it gives an empty text; an end past
    // it is simply cut off.
    if (from >= line.size()) return std::string();
    return std::string(line.substr(from, static_cast<size_t>(SelEndCol - SelStartCol)));
}

// ---- panes

void TViewerController::PopCopyClick(const platform::TextSelection& memo, platform::Clipboard& clipboard) {
    memo.CopyToClipboard(clipboard);
}

void TViewerController::PopAllClick(platform::TextSelection& memo) { memo.SelectAll(); }

void TViewerController::PopSaveClick(const platform::TextModel& memo) {
    const auto path = ui_.SavePaneDialog();
    // No path means the dialog was cancelled, which is no error and leaves everything as it was.
    if (!path) return;
    std::string error;
    if (!shared::SaveMemoLines(*path, memo, &error)) ui_.ErrorBox(error);
}

void TViewerController::PopPrnClick(const platform::TextModel& memo) {
    switch (ui_.PrintMemo(memo)) {
        case TPrintResult::Printed: panes_.SetStatus(1, "Print Terminate."); break;
        case TPrintResult::NoPrinter: panes_.SetStatus(1, Sjis("プリンタがありません。")); break;
        // A cancelled print leaves the earlier status text in place.
        case TPrintResult::Cancelled: break;
    }
}

// ---- settings, siblings, help

void TViewerController::N8Click() {
    // The dialog edits this copy, and all four fields are written back whatever happened in it, so
    // a cancelled dialog has to leave them untouched. The order of the values must match the order
    // of the fields in TParamFields.
    TParamFields f{settings_.FilterMode, settings_.LongWord, settings_.CommentMode, settings_.UpperMode};
    ui_.ParamDialog(f);
    settings_.FilterMode = f.FilterMode;
    settings_.LongWord = f.LongWord;
    settings_.CommentMode = f.CommentMode;
    settings_.UpperMode = f.UpperMode;
}

void TViewerController::ScrivantClick() {
    // The old message goes first, so it is not on show during the start; the text that
    // StartSibling returns then takes its place.
    panes_.SetStatus(1, {});
    panes_.SetStatus(1, shared::StartSibling("Scrivant", {}, ProgramFolder));
}

void TViewerController::QuendrixMenu1Click() {
    panes_.SetStatus(1, {});
    panes_.SetStatus(1, shared::StartSibling("Quendrix", {}, ProgramFolder));
}

void TViewerController::CvPalvero1Click() { panes_.SetStatus(1, shared::OpenHelpTopics("CorvexPalvero.chm", ProgramFolder)); }

void TViewerController::N32Click() { OpenPage(std::string(shared::kOnlineHelpAddress)); }

void TViewerController::N21Click() { panes_.SetStatus(1, shared::OpenHomePage()); }

void TViewerController::OpenPage(const std::string& address) {
    // Success empties the status text, which also removes an earlier failure; otherwise the
    // message names the address that did not open.
    panes_.SetStatus(1, platform::CurrentShell().OpenDocument(address) ? std::string() : shared::OpenFailedMessage(address));
}

}  // namespace peview
