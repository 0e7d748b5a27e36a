// The commands of CorvexPalvero's main window, toolkit-free: start-up and close, the view modes, the
// open command, the structure tree's picks, the listings, the label commands, the pane commands and
// the sibling starts. The window owns one controller, binds its widgets to Panes() and answers the
// dialogs through TViewerUi; tests drive it with a scripted TViewerUi.
//
// Busy guard: while a listing or a long dump runs (the loops process window messages, so the window's
// commands can arrive in the middle of one), Open, the listing commands, the label commands and the
// tree's dump and listing picks are refused; Escape stops the work; a close sets the stop flag and
// completes once the work has returned (FormClose answers false and the window closes again when
// Busy() ends).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "peview/code_view.h"
#include "peview/panes.h"
#include "peview/settings.h"
#include "peview/views.h"
#include "peview/viewer_dialogs.h"
#include "platform/registry.h"

namespace platform {
class Clipboard;
}

namespace peview {

// The address dialog's edit texts; the dialog is made once, so they stay between showings.
struct TIAsmFields {
    std::string Address = "00000000";
    std::string Size = "100";
};
// The label dialog's edit texts.
struct TLabelFields {
    std::string Address;
    std::string Name;
};
// The parameter dialog's four check boxes.
struct TParamFields {
    bool FilterMode = true;
    bool LongWord = false;
    bool CommentMode = false;
    bool UpperMode = false;
};
struct TOpenChoice {
    std::string Path;  // native path
    int32_t Filter = 0;
};
enum class TPrintResult { Printed, NoPrinter, Cancelled };

// What the controller asks of the window. Every dialog answers false or nothing when cancelled.
class TViewerUi {
public:
    virtual ~TViewerUi() = default;
    // The view mode, the menu checks or the enabled commands changed.
    virtual void StateChanged() {}
    virtual void ProcessMessages() {}
    virtual bool EscapeHeld() { return false; }
    // Work starts: an Escape pressed before it (the one that closed a dialog) must not stop it.
    virtual void ForgetEscape() {}
    virtual void ErrorBox(std::string_view /*message*/) {}

    virtual std::optional<TOpenChoice> OpenExeDialog(const std::string& /*path*/, int32_t /*filter*/) { return {}; }
    // The address dialog: edits the fields; OK gives the checked address and size.
    virtual bool IAsmDialog(TIAsmFields& /*fields*/, int32_t* /*address*/, int32_t* /*size*/) { return false; }
    // The export dialog over these lines: OK gives the chosen line (>= 0) and the size.
    virtual bool ExportsDialog(const std::vector<std::string>& /*lines*/, int32_t* /*index*/, int32_t* /*size*/) {
        return false;
    }
    // The label listing dialog over the user labels.
    virtual bool MapAsmDialog(const std::vector<std::string>& /*lines*/, int32_t* /*index*/, int32_t* /*size*/) {
        return false;
    }
    virtual bool LabelDialog(TLabelFields& /*fields*/, int32_t* /*address*/, std::string* /*name*/) { return false; }
    // The label maintenance dialog, working on the labels directly.
    virtual void MapDialog(TMap& /*labels*/, const std::string& /*map_file*/) {}
    virtual void ResourceDialog(int32_t /*offset*/, uint32_t /*rva*/) {}
    virtual void ParamDialog(TParamFields& /*fields*/) {}
    // The pane save dialog; a native path.
    virtual std::optional<std::string> SavePaneDialog() { return {}; }
    virtual TPrintResult PrintMemo(const platform::TextModel& /*memo*/) { return TPrintResult::Cancelled; }
};

// The file offset where a listing from a virtual address starts (exports and user labels): the
// address formula that takes section 0 to begin at BaseOfCode, where its result lies in section 0's
// raw data (so ordinary files list exactly as always); else the section that holds the address's
// RVA. None when neither maps inside the file, or the file has no sections.
std::optional<int64_t> ListingOffset(const TImage& image, int64_t file_size, uint32_t address);

// Where each line of a printout goes: lines drawn from `margin` down, `line_height` apart; a line that
// would cross the bottom margin starts a new page.
struct TPrintPlace {
    int page = 0;
    int y = 0;
};
std::vector<TPrintPlace> PrintLayout(int lines, int line_height, int page_height, int margin = 200);

class TViewerController final : private TViewerHost {
public:
    TViewerController(TViewerUi& ui, TRegistory& settings, platform::RegistryStore& store,
                      std::string program_folder);
    ~TViewerController() override;
    TViewerController(const TViewerController&) = delete;
    TViewerController& operator=(const TViewerController&) = delete;

    TViewerPanes& Panes() { return panes_; }
    TCodeView& CodeView() { return cv_; }
    TRegistory& Settings() { return settings_; }
    TPeViews& Views() { return views_; }

    // ---- start-up, close, view
    void FormShow();
    // The greeting's timer: the start page replaces the greeting, unless a view was chosen meanwhile.
    void Timer1Timer();
    // Saves modified labels and the settings and answers true; while work runs it only sets the stop
    // flag and answers false (the window closes again when Busy() ends).
    bool FormClose();
    bool CloseRequested() const { return close_requested_; }

    void SetViewMode(int mode);
    int ViewMode() const { return view_mode_; }
    bool SectionMenuEnabled() const { return section_enabled_; }
    bool SectionChecked() const { return section_checked_; }
    bool CodeChecked() const { return code_checked_; }
    void SectionMenuClick();
    void CodeMenuClick();
    void GamenDispClick();
    // F12: the sections when the listing shows, else the listing.
    void F12();

    // ---- state
    // A PE file is attached: the disassembly and label commands may run.
    bool Attached() const { return attached_; }
    bool Busy() const { return busy_ > 0 || cv_.Disassembler.Running(); }
    // The commands that need an attached file and no running work.
    bool PeCommandsEnabled() const { return attached_ && !Busy(); }
    // Escape pressed in the window: stops the running work.
    void Escape();

    // ---- open and tree
    void OpenExeFileClick();
    // Opens this native path as the dialog would have chosen it (the dialog's answer, and tests).
    void OpenPath(const std::string& path);
    void TreeMouseUp(TNode node);
    // Whether a pick of the node is taken now: while work runs, the nodes that start a dump or a
    // listing are refused (the window shows them disabled).
    bool TreePickEnabled(TNode node) const;
    // The export (0), import (1), resource (2) or relocation (5) dump, under the busy guard.
    void ShowDirectoryDump(int directory);
    void ClearViews();

    // ---- listings and labels
    void AnalizeClick();
    void DisassembleAt(int32_t size);
    void DisassembleEntryPoint();
    void ShowBeginPoint();
    void DisassembleSection(int i);
    void DisassembleExport();
    void MapAsmClick();
    void RegistLabelClick();
    void LabelShowMenuClick();
    void ShowResourceDetail();

    // The listing's mouse: a press of any button records the selection start; a release of any
    // button but the right one records its end.
    void AssembleOutMouseDown();
    void AssembleOutMouseUp();
    // The listing's selection as one piece of one line, from the recorded mouse fields.
    std::optional<std::string> OneLineSelection() const;

    // ---- panes
    // The pop-up menu of a memo, over the selection its view shows.
    void PopCopyClick(const platform::TextSelection& memo, platform::Clipboard& clipboard);
    void PopAllClick(platform::TextSelection& memo);
    void PopSaveClick(const platform::TextModel& memo);
    void PopPrnClick(const platform::TextModel& memo);

    // ---- settings, siblings, help
    void N8Click();
    void ScrivantClick();
    void QuendrixMenu1Click();
    void CvPalvero1Click();
    void N32Click();
    void N21Click();
    // A web page (the start page's links, the help pages) in the user's browser; a failure says so.
    void OpenPage(const std::string& address);

    int32_t SelStartCol = 0, SelStartLine = 0, SelEndCol = 0, SelEndLine = 0;
    TIAsmFields IAsmForm;
    TLabelFields LabelForm;
    std::string ProgramFolder;

private:
    class BusyScope;

    // TViewerHost: Escape, a close, or the window's Escape ends the work.
    bool EscapeHeld() override;
    void ProcessMessages() override { ui_.ProcessMessages(); }

    void SaveLabelsIfModified();
    void SetAttached(bool attached);
    void PrepareListing();
    void RunListing(int64_t offset, uint32_t start, uint32_t size);
    void RangeError();
    // The export and label listings: from the file offset ListingOffset gives, else the range message.
    void ListFromAddress(uint32_t address, int32_t size);
    TComponents& Parts() { return cv_.Disassembler; }

    TViewerUi& ui_;
    TRegistory& settings_;
    platform::RegistryStore& store_;
    TCodeView cv_;
    TViewerPanes panes_;
    TPeViews views_;
    int view_mode_ = -1;
    bool section_enabled_ = false;
    bool section_checked_ = false;
    bool code_checked_ = false;
    bool attached_ = false;
    int busy_ = 0;
    bool close_requested_ = false;
    bool stop_ = false;
};

}  // namespace peview
