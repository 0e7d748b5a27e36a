// Clipboard, range and file commands: Copy, _Copy, Cut, Paste, Load and Save.
#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "platform/file_save.h"
#include "platform/paths.h"

namespace engine {

namespace {

// Writes the rows of a text, joined by CR LF, through the platform's atomic save: a failure at any
// point leaves an existing file as it was, a symbolic link is followed and a read-only file is not
// replaced.
bool SaveTextReplacing(const platform::TextModel& text, const std::string& native_path) {
    return platform::SaveFileAtomic(native_path, [&text](platform::FileSink& file) {
        return text.WriteText([&file](std::string_view piece) { return file.Write(piece); });
    });
}

}  // namespace

bool TScriptEngine::RangeArgs(int sel, TTextPos& start, TTextPos& end) {
    std::string fromName;
    std::string toName;
    int32_t fromIndex = 0;
    int32_t toIndex = 0;
    if (!ExpectOpen() || !ArgVar(fromName, fromIndex) || !ExpectComma() || !ArgVar(toName, toIndex) ||
        !ExpectClose()) {
        return false;
    }
    TTextPos from;
    TTextPos to;
    if (!Stores.LineVars.GetValue(fromName, fromIndex, from) || !Stores.LineVars.GetValue(toName, toIndex, to)) {
        ErrorLine("Line Variable Undef Error >");
        return false;
    }
    if (Panes.IsLineOver(from.Line, sel)) {
        ErrorLine("Line Over Error >");
        return false;
    }
    if (Panes.IsLineOver(to.Line, sel)) {
        ErrorLineBare("Line Over Error >");
        return false;
    }
    // the lower position is the start; on equal positions the first argument
    const bool swap = to.Line < from.Line || (to.Line == from.Line && to.Column < from.Column);
    start = swap ? to : from;
    end = swap ? from : to;
    platform::TextModel& pane = Panes.Pane(sel);
    if (start.Column > static_cast<int64_t>(pane.Line(start.Line).size()) + 1) {
        ErrorLineBare("Start Position Error >");
        return false;
    }
    if (end.Column > static_cast<int64_t>(pane.Line(end.Line).size()) + 1) {
        ErrorLineBare("End Position Error >");
        return false;
    }
    // A column below 1 would give an offset inside the line break before the line.
    start.Column = std::max<int32_t>(start.Column, 1);
    end.Column = std::max<int32_t>(end.Column, 1);
    return true;
}

void TScriptEngine::CmdCopy(int sel) {
    TTextPos start;
    TTextPos end;
    if (!RangeArgs(sel, start, end)) return;
    const int32_t a = Panes.TextOffset(start.Line, start.Column, sel);
    const int32_t n = Panes.TextOffset(end.Line, end.Column, sel) - a;
    Run.ResultFlag = 0;
    if (n < 1) return;  // an empty range leaves the clipboard as it was
    platform::TextSelection& pane = Panes.Selection(sel);
    pane.Select(a, n);
    pane.CopyToClipboard(host_.Clipboard());
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdCut() {
    TTextPos start;
    TTextPos end;
    if (!RangeArgs(1, start, end)) return;
    const int32_t a = Panes.TextOffset(start.Line, start.Column, 1);
    const int32_t n = Panes.TextOffset(end.Line, end.Column, 1) - a;
    Run.ResultFlag = 0;
    if (n < 1) return;
    platform::TextSelection& pane = Panes.Selection(1);
    pane.Select(a, n);
    pane.CutToClipboard(host_.Clipboard());
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdPaste() {
    TTextPos at;
    if (!ArgOutputPosition(at)) return;
    platform::TextModel& out = Panes.Pane(1);
    // The column must lie on its line (Copy's test), or the text would land inside a line break.
    if (at.Column > static_cast<int64_t>(out.Line(at.Line).size()) + 1) {
        ErrorLineBare("Start Position Error >");
        return;
    }
    at.Column = std::max<int32_t>(at.Column, 1);
    Run.ResultFlag = 0;
    if (at.Line >= out.Count()) return;  // an Output without lines takes nothing
    platform::TextSelection& caret = Panes.Selection(1);
    caret.SetSelStart(Panes.TextOffset(at.Line, at.Column, 1));
    caret.PasteFromClipboard(host_.Clipboard());
    Run.ResultFlag = 1;
}

void TScriptEngine::CmdLoad() {
    std::string file;
    const bool given = ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '(';
    if (given && (!ExpectOpen() || !ArgString(file) || !ExpectClose())) return;
    Run.ResultFlag = 1;
    // A name from the script is code page 932 text; the dialog gives the file system's own name.
    if (given) {
        file = platform::ToNativePath(file);
    } else if (!host_.ShowLoadDialog(host_.SourceFolder(), host_.SourceType(), file)) {
        Run.ResultFlag = 0;
        return;
    }
    platform::TextModel& work = host_.Work();
    work.Clear();
    std::string bytes;
    if (!platform::NativeFileExists(file) || !platform::ReadNativeFile(file, bytes)) {
        Run.ResultFlag = 0;
        return;
    }
    work.LoadText(bytes);  // bare CR and bare LF become CR LF
    bytes = std::string();
    platform::TextSelection& all = host_.WorkSelection();
    all.SelectAll();
    if (all.SelLength() == 0) {
        // an empty file empties the clipboard, so a following Paste does not bring back old text
        host_.Clipboard().SetText({});
        return;
    }
    all.CopyToClipboard(host_.Clipboard());
}

void TScriptEngine::CmdSave() {
    std::string file;
    const bool given = ByteAt(Ctx.ScriptLine, Ctx.TextPtr) == '(';
    if (given && (!ExpectOpen() || !ArgString(file) || !ExpectClose())) return;
    Run.ResultFlag = 0;
    if (given) {
        file = platform::ToNativePath(file);
    } else if (!host_.ShowSaveDialog(host_.OutputFolder(), file)) {
        return;
    }
    if (SaveTextReplacing(Panes.Pane(1), file)) Run.ResultFlag = 1;
}

}  // namespace engine
