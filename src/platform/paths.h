// File paths as the programs compose them.
//
// The programs build paths with "\" as the folder separator (program folder + "\Script", the help
// files, script paths, "C:\" defaults), and scripts supply paths written that way too. Those paths are
// kept as they are everywhere and mapped to the file system's form only where a file or folder is
// touched: ToNativePath turns every "\" into "/" and drops a drive prefix ("C:\" is the root "/",
// "C:\*.*" is "/*.*"), since this system has no drives. The functions of this header that touch the
// file system map their argument themselves.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The folder of the running program file, without a trailing separator, in code page 932 like every
// path the programs compose.
const std::string& ProgramFolder();

// The file system's name for a path: "\" to "/" (never the second byte of a double-byte
// character), drive prefix dropped, and the code page 932 bytes turned into the file system's UTF-8
// (losslessly: bytes without a character of their own travel as private-use characters).
std::string ToNativePath(std::string_view path);

// True only for a regular file (a folder or a device never counts); symbolic links are followed.
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
// Creates one folder (its parent must exist); false when it could not be created.
bool CreateDir(std::string_view path);

// A whole file's bytes; false when it is not a regular file or cannot be read.
bool ReadFileBytes(std::string_view path, std::string& bytes);
// Creates or replaces a file with these bytes; false when it cannot be written.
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

}  // namespace platform
