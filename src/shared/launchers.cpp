#include "shared/launchers.h"

#include "platform/paths.h"
#include "platform/shell.h"

namespace shared {

void OpenHelpTopics(std::string_view help_file, std::string_view program_folder) {
    std::string file(program_folder);
    file += '\\';
    file += help_file;
    if (platform::FileExists(file)) {
        platform::ShellOpen(file);
    } else {
        OpenHomePage();
    }
}

void OpenHomePage() { platform::ShellOpen(kHomePageAddress); }

std::string NotFoundMessage(std::string_view program) {
    std::string m(program);
    m += "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "が見つかりません。"
    return m;
}

std::string StartSibling(std::string_view program, std::string_view parameter, std::string_view program_folder) {
    std::string exe(program_folder);
    exe += '\\';
    exe += program;
    exe += ".exe";
    if (!platform::FileExists(platform::ExecutablePath(exe))) return NotFoundMessage(program);
    platform::ShellOpen(exe, parameter);
    return {};
}

std::string StartScrivantWithTab(bool has_tab, std::string_view tab_path, std::string_view program_folder) {
    if (!has_tab) {
        return "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
               "B";  // "スクリプトが見つかりません。"
    }
    return StartSibling("Scrivant", tab_path, program_folder);
}

}  // namespace shared
