// Starting things outside the program: the help file, the maker's pages and the sibling programs.
// Everything goes through the shell's "open" (platform::ShellOpen), whose outcome is never looked at.
#pragma once

#include <string>
#include <string_view>

namespace shared {

// The maker's pages (settings of the build).
inline constexpr std::string_view kHomePageAddress = "https://www.corvane.example/";
inline constexpr std::string_view kStartPageAddress = "https://www.corvane.example/support/";
inline constexpr std::string_view kOnlineHelpAddress = "https://www.corvane.example/help/palvero/";

// Opens the help file of that name beside the program, or the home page when it is missing.
void OpenHelpTopics(std::string_view help_file, std::string_view program_folder);
void OpenHomePage();

// The message shown when a sibling program file is missing: its name + "が見つかりません。".
std::string NotFoundMessage(std::string_view program);

// Starts a sibling program beside this one (`program` without ".exe") with the parameter text as
// its one argument, unquoted and unsplit (empty: none). Returns the status message: empty when it
// was started, the not-found message when its file is missing.
std::string StartSibling(std::string_view program, std::string_view parameter, std::string_view program_folder);

// The script pop-up's start of Scrivant with the active tab's path: no tab gives
// "スクリプトが見つかりません。"; a new script (empty path) starts it without parameters.
std::string StartScrivantWithTab(bool has_tab, std::string_view tab_path, std::string_view program_folder);

}  // namespace shared
