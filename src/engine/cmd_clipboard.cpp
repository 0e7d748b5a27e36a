// Clipboard, range and file commands: Copy, _Copy, Cut, Paste, Load and Save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "platform/paths.h"

namespace engine {

namespace {

// Writes every byte or fails.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes the rows of a text, joined by CR LF, into a new file beside the target and renames it over
// the target, so a failure at any point leaves an existing file as it was. A symbolic link is
// followed: the file it points at is replaced, not the link.
bool SaveTextReplacing(const platform::TextModel& text, std::string_view path) {
    std::string target = platform::ToNativePath(path);
    if (target.empty() || target.back() == '/') return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return false;
        // A read-only file could not be opened for writing, and a rename must not get round that
        // (not even with rights that ignore the mode).
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0) return false;
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;  // the folder is missing or not writable
    }
    if (fd < 0) return false;

    bool ok = !exists || ::fchmod(fd, old.st_mode & 07777) == 0;
    // rows go out through a buffer, so a large text costs a few big writes and no whole copy
    std::string buffer;
    constexpr size_t kFlushAt = size_t{1} << 20;
    const int rows = text.RowCount();
    for (int i = 0; ok && i < rows; ++i) {
        buffer += text.Line(i);
        if (i + 1 < rows) buffer += "\r\n";
        if (buffer.size() >= kFlushAt || i + 1 == rows) {
            ok = WriteAll(fd, buffer.data(), buffer.size());
            buffer.clear();
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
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
    if (!LineVars.GetValue(fromName, fromIndex, from) || !LineVars.GetValue(toName, toIndex, to)) {
        ErrorLine("Line Variable Undef Error >");
        return false;
    }
    if (IsLineOver(from.Line, sel)) {
        ErrorLine("Line Over Error >");
        return false;
    }
    if (IsLineOver(to.Line, sel)) {
        ErrorLineBare("Line Over Error >");
        return false;
    }
    // the lower position is the start; on equal positions the first argument
    const bool swap = to.Line < from.Line || (to.Line == from.Line && to.Column < from.Column);
    start = swap ? to : from;
    end = swap ? from : to;
    platform::TextModel& pane = Pane(sel);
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
    const int32_t a = TextOffset(start.Line, start.Column, sel);
    const int32_t n = TextOffset(end.Line, end.Column, sel) - a;
    ResultFlag = 0;
    if (n < 1) return;  // an empty range leaves the clipboard as it was
    platform::TextModel& pane = Pane(sel);
    pane.Select(a, n);
    pane.CopyToClipboard(host_.Clipboard());
    ResultFlag = 1;
}

void TScriptEngine::CmdCut() {
    TTextPos start;
    TTextPos end;
    if (!RangeArgs(1, start, end)) return;
    const int32_t a = TextOffset(start.Line, start.Column, 1);
    const int32_t n = TextOffset(end.Line, end.Column, 1) - a;
    ResultFlag = 0;
    if (n < 1) return;
    platform::TextModel& pane = Pane(1);
    pane.Select(a, n);
    pane.CutToClipboard(host_.Clipboard());
    ResultFlag = 1;
}

void TScriptEngine::CmdPaste() {
    TTextPos at;
    if (!ArgOutputPosition(at)) return;
    platform::TextModel& out = Pane(1);
    // The column must lie on its line (Copy's test), or the text would land inside a line break.
    if (at.Column > static_cast<int64_t>(out.Line(at.Line).size()) + 1) {
        ErrorLineBare("Start Position Error >");
        return;
    }
    at.Column = std::max<int32_t>(at.Column, 1);
    ResultFlag = 0;
    if (at.Line >= out.Count()) return;  // an Output without lines takes nothing
    out.SetSelStart(TextOffset(at.Line, at.Column, 1));
    out.PasteFromClipboard(host_.Clipboard());
    ResultFlag = 1;
}

void TScriptEngine::CmdLoad() {
    std::string file;
    const bool given = ByteAt(ScriptLine, TextPtr) == '(';
    if (given && (!ExpectOpen() || !ArgString(file) || !ExpectClose())) return;
    ResultFlag = 1;
    if (!given && !host_.ShowLoadDialog(host_.SourceFolder(), host_.SourceType(), file)) {
        ResultFlag = 0;
        return;
    }
    platform::TextModel& work = host_.Work();
    work.Clear();
    std::string bytes;
    if (!platform::FileExists(file) || !platform::ReadFileBytes(file, bytes)) {
        ResultFlag = 0;
        return;
    }
    work.LoadText(bytes);  // bare CR and bare LF become CR LF
    bytes = std::string();
    work.SelectAll();
    if (work.SelLength() == 0) {
        // an empty file empties the clipboard, so a following Paste does not bring back old text
        host_.Clipboard().SetText({});
        return;
    }
    work.CopyToClipboard(host_.Clipboard());
}

void TScriptEngine::CmdSave() {
    std::string file;
    const bool given = ByteAt(ScriptLine, TextPtr) == '(';
    if (given && (!ExpectOpen() || !ArgString(file) || !ExpectClose())) return;
    ResultFlag = 0;
    if (!given && !host_.ShowSaveDialog(host_.OutputFolder(), file)) return;
    if (SaveTextReplacing(Pane(1), file)) ResultFlag = 1;
}

}  // namespace engine
