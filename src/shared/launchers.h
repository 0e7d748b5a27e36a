// Starting things outside the program: the help file, the maker's pages and the sibling programs.
// Help files and pages go to the desktop's opener; the sibling programs are started directly (that is
// the command's job), with their argument as one argument that no command interpreter sees.
#pragma once

#include <string>
#include <string_view>

namespace shared {

// The maker's pages (settings of the build).
inline constexpr std::string_view kHomePageAddress = "https://www.corvane.example/";
inline constexpr std::string_view kStartPageAddress = "https://www.corvane.example/support/";
inline constexpr std::string_view kOnlineHelpAddress = "https://www.corvane.example/help/palvero/";

// Opens the help file of that name beside the program, or the home page when it is missing. Returns
// the status message: empty when the opener took it, the open-failed message when it did not.
std::string OpenHelpTopics(std::string_view help_file, std::string_view program_folder);
std::string OpenHomePage();

// The message shown when a sibling program file is missing: its name + "が見つかりません。".
std::string NotFoundMessage(std::string_view program);
// The messages of a failed start or open: what was named (code page 932) + "を起動できませんでした。"
// or + "を開けませんでした。".
std::string StartFailedMessage(std::string_view shown);
std::string OpenFailedMessage(std::string_view shown);

// Starts a sibling program beside this one (`program` without ".exe"; `program_folder` as
// platform::ProgramFolder gives it) with `native_argument` (a native path, see platform/paths.h) as
// its one argument, byte for byte (empty: none). Returns the status message: empty when it was
// started, the not-found message when its file is missing, the start-failed message when it would
// not start.
std::string StartSibling(std::string_view program, std::string_view native_argument, std::string_view program_folder);

// The script pop-up's start of Scrivant with the active tab's native path: no tab gives
// "スクリプトが見つかりません。"; a new script (empty path) starts it without an argument.
std::string StartScrivantWithTab(bool has_tab, std::string_view native_tab_path, std::string_view program_folder);

}  // namespace shared
