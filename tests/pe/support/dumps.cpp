/*
 * Loads a PE image from bytes and renders one named view of it as plain text. The view name
 * selects a header dump, a directory part's own dump or a section dump, each writing into text
 * models local to the call. The loaded file and its parts are shared between calls, so one load
 * serves many views.
 */
#include "pe/support/dumps.h"

#include <functional>
#include <stdexcept>

#include "pe/header_dumps.h"
#include "platform/text_model.h"

namespace petest {

using peview::TMemoWriter;

namespace {

// The text of the panes a dump writes: the main pane, then the notes pane below it.
std::string Panes(const std::function<void(TMemoWriter& main, TMemoWriter& notes)>& write) {
    platform::TextModel main;
    platform::TextModel notes;
    {
        // The inner block ends both writers' lives before the models are read, so the text
        // includes anything written up to their destruction.
        TMemoWriter main_out(&main);
        TMemoWriter notes_out(&notes);
        write(main_out, notes_out);
    }
    return main.Text() + notes.Text();
}

// The text of directory i's dump.
std::string DirectoryDump(peview::TComponents& parts, int i, const std::function<void(platform::TextModel*)>& show_in) {
    if (!peview::HasDirectory(parts.ReadNtHeaders(), i)) return {};
    platform::TextModel memo;
    show_in(&memo);
    return memo.Text();
}

}  // namespace

LoadedPe::LoadedPe(std::string_view bytes) {
    exe.LoadFromBytes(bytes);
    // For other files the parts stay unattached, yet DumpText still calls ReadNtHeaders on them,
    // even for "--dos".
    if (exe.IsPe()) parts.Attach(&exe.Stream, exe.PeOffset);
}

std::string DumpText(LoadedPe& pe, const std::string& view) {
    peview::TComponents& parts = pe.parts;
    const peview::NtHeaders nt = parts.ReadNtHeaders();
    const int32_t at = pe.exe.PeOffset;
    if (view == "--dos")
        return Panes([&](TMemoWriter& o, TMemoWriter&) {
            for (const auto& line : pe.exe.DosDump) o.Add(line);
        });
    if (view == "--file-header") return Panes([&](auto& o, auto& n) { DumpFileHeader(nt, at, o, n); });
    if (view == "--optional-header") return Panes([&](auto& o, auto&) { DumpOptionalHeader(nt, at, o); });
    if (view == "--directories") return Panes([&](auto& o, auto& n) { DumpDataDirectory(nt, o, n); });
    if (view == "--sections") return Panes([&](auto& o, auto&) { DumpSections(parts, o); });
    if (view == "--exports") return DirectoryDump(parts, 0, [&](auto* m) { parts.Exports.ShowIn(m); });
    if (view == "--imports") return DirectoryDump(parts, 1, [&](auto* m) { parts.Imports.ShowIn(m); });
    if (view == "--resources") return DirectoryDump(parts, 2, [&](auto* m) { parts.Resources.ShowIn(m); });
    if (view == "--relocations") return DirectoryDump(parts, 5, [&](auto* m) { parts.Relocations.ShowIn(m); });
    // The trailing blank keeps "--sections" from matching. The number starts after these ten
    // characters and counts from 1, so "--section 3" dumps index 2.
    if (view.rfind("--section ", 0) == 0) {
        platform::TextModel memo;
        parts.SegmentMemo = &memo;
        parts.DumpSectionNumber(std::stoi(view.substr(10)) - 1);
        // The parts outlive this call but memo does not, so the pointer is cleared before memo
        // goes.
        parts.SegmentMemo = nullptr;
        return memo.Text();
    }
    throw std::invalid_argument("no view " + view);
}

}  // namespace petest
