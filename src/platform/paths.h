// File paths. There are two kinds, and they never mix:
//
// - Script paths: code page 932 text that the programs compose or that scripts write, with "\" as the
//   folder separator (program folder + "\Script", the help files, paths in a script, "C:\" defaults).
//   They are kept as they are and mapped to the file system's form only where a file or folder is
//   touched: ToNativePath turns every "\" into "/", drops a drive prefix ("C:\" is the root "/",
//   "C:\*.*" is "/*.*"), since this system has no drives, and turns the code page 932 text into the
//   file system's UTF-8. The first group of functions below takes script paths and maps them itself.
//
// - Native paths: the file system's own bytes, as a path comes from the system (command line, file
//   dialogs, drops, settings). They may hold characters outside code page 932 or bytes that are not
//   UTF-8 at all, so they are never converted on the way in: they go back to the system byte for byte.
//   DisplayPath gives the code page 932 text that shows one (captions, status texts, hit lists), and
//   only for showing. The second group of functions (all named "Native...") takes native paths.
//
// Passing a native path to a script-path function mangles every byte outside ASCII, so the two groups
// have distinct names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_buffer.h"

namespace platform {

// ---- Script paths (code page 932 text) ----

// The folder of the running program file, without a trailing separator, in code page 932 like every
// path the programs compose (NativeProgramFolder below gives its own bytes).
const std::string& ProgramFolder();

// The file system's name for a path: "\" to "/" (never the second byte of a double-byte
// character), drive prefix dropped, and the code page 932 bytes turned into the file system's UTF-8
// (losslessly: bytes without a character of their own travel as private-use characters).
std::string ToNativePath(std::string_view path);

// True only for a regular file (a folder or a device never counts); symbolic links are followed.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
// True when this user may create files in the folder.
bool FolderWritable(std::string_view path);
// Creates one folder (its parent must exist); false when it could not be created.
bool CreateDir(std::string_view path);

// A whole file's bytes; false when it is not a regular file or cannot be read.
bool ReadFileBytes(std::string_view path, std::string& bytes);
// Creates or replaces a file with these bytes, atomically (SaveFileAtomic); false when it cannot be
// written.
bool WriteFileBytes(std::string_view path, std::string_view bytes);

// The program file that a path such as ProgramFolder() + "\Scrivant.exe" names here: mapped like
// ToNativePath, and a final ".exe" (any case) dropped when only the file without it exists, since
// programs here have no extension.
std::string ExecutablePath(std::string_view path);

// Splitting and changing paths. Both "\" and "/" separate folders, and a drive prefix "C:" ends a
// path's folder part, whichever form the path has.
std::string ExtractFilePath(std::string_view path);  // up to and including the last separator
std::string ExtractFileName(std::string_view path);  // after the last separator
std::string ExtractFileExt(std::string_view path);   // from the file name's last ".", else empty
// Replaces the file name's extension (from its last ".") by ext, or appends ext when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// ---- Native paths (the system's bytes) ----

// The folder of the running program file, without a trailing "/".
const std::string& NativeProgramFolder();

// The "share" folder beside the program's folder, which holds what is shipped with the programs
// ("corvane/" their pages and pictures, "icons/" and "applications/" what the desktop reads). The
// build tree (build/bin, build/share) and an installed tree (PREFIX/bin, PREFIX/share) are laid out
// alike, so the programs find their files from either.
std::string ShareFolder();

// A folder of the user's by the XDG base directory rule: the variable's value when it is an absolute
// path, else $HOME + "/" + fallback (as ".config" or ".local/share").
std::string XdgUserFolder(const char* variable, std::string_view fallback);
// Where the user's own data lives: $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataFolder();

// The code page 932 text that shows a native path. UTF-8 characters that code page 932 has become
// its bytes (the JIS forms of the wave dash, minus and the like become their code page 932 twins);
// characters it lacks and bytes that are not UTF-8 show as "?". Never turn the result back into a
// path: two names can show alike.
std::string DisplayPath(std::string_view native);

// Labels are the texts a window shows to the user: tab captions, status texts, questions, error
// boxes. They are code page 932 text like any other, except that a file name in them keeps its own
// characters: a name that code page 932 cannot show exactly is carried as the system's bytes between
// two ESC bytes (kNameMark, a control byte that no message holds), and the window shows the name
// from those bytes. Where a label becomes text the programs process (a hit list's line, a script), it
// is first made PlainText.
inline constexpr char kNameMark = '\x1B';

// A native path or name for a label: DisplayPath when that shows it exactly, else the marked bytes.
// A name holding the mark byte itself is shown as DisplayPath.
std::string ShownPath(std::string_view native);
// A label as code page 932 text: each marked name as DisplayPath shows it.
std::string PlainText(std::string_view label);
// A label as UTF-8, each marked name as the system's bytes, for the window and the terminal.
std::string LabelToUtf8(std::string_view label);

// What a file operation was doing when it failed.
enum class FileStep { Open, Read, Create, Write, BackUp };

// A file error for the user (a label), in Japanese of our own: the step with the name shown, then the reason,
// as ファイル "X" を作成できません。アクセスが拒否されました。
std::string FileErrorMessage(FileStep step, std::string_view native_path, int err);

// The reason given for a path that names something other than a regular file (a pipe, a device, a
// socket), which no system call reports as such; not a system error number, so that a real EINVAL of a
// call keeps its own reason.
inline constexpr int kNotRegularFile = -1;

// The reason of a system error number (errno), in Japanese: a sentence of its own.
std::string SystemErrorText(int err);

// A whole regular file's bytes. On failure (missing, a folder or a device, unreadable) bytes are left
// as they were and *error, when given, gets a message for the user naming the file.
// A large file is read by several threads at once, into memory in huge pages for the ByteBuffer form
// (which a text model adopts through LoadText).
bool ReadNativeFile(const std::string& native_path, std::string& bytes, std::string* error = nullptr);
bool ReadNativeFile(const std::string& native_path, ByteBuffer& bytes, std::string* error = nullptr);

bool NativeFileExists(const std::string& native_path);  // a regular file (links followed)
bool NativePathExists(const std::string& native_path);  // anything of that name, a dangling link too

// The command line's arguments after the program's name, byte for byte as the system gave them; set
// once at start from the argv that the toolkit has taken its own options out of.
const std::vector<std::string>& ProgramArguments();
void SetProgramArguments(int argc, const char* const* argv);

// Splitting and changing native paths: only "/" separates folders; "\" is a character of a name.
std::string NativeFileName(std::string_view native);  // after the last "/"
// The folder without the file name and without a trailing "/", except the root's "/"; empty when the
// path names no folder.
std::string NativeFolder(std::string_view native);
// Replaces the file name's extension (from its last ".") by ext, or appends ext when it has none.
std::string NativeChangeExt(std::string_view native, std::string_view ext);

}  // namespace platform
