/*
 * Builds the path of a file beside the program, checks that it exists, hands it to the current
 * shell and turns the outcome into a status message. An empty string means success throughout;
 * otherwise the text is a name followed by a fixed code page 932 ending.
 */
#include "shared/launchers.h"

#include <vector>

#include "platform/paths.h"
#include "platform/shell.h"

namespace shared {

std::string OpenHelpTopics(std::string_view help_file, std::string_view program_folder) {
    std::string file(program_folder);
    file += '\\';
    file += help_file;
    // The home page's own result is returned, so a failure here names the page address and not the
    // help file.
    if (!platform::FileExists(file)) return OpenHomePage();
    if (platform::CurrentShell().OpenDocument(platform::ToNativePath(file))) return {};
    return OpenFailedMessage(help_file);
}

std::string OpenHomePage() {
    if (platform::CurrentShell().OpenDocument(std::string(kHomePageAddress))) return {};
    return OpenFailedMessage(kHomePageAddress);
}

std::string NotFoundMessage(std::string_view program) {
    std::string m(program);
    // The literal is split before "B" because B is a hex digit and would otherwise be read as part
    // of the \x81 escape.
    m += "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "が見つかりません。"
    return m;
}

std::string StartFailedMessage(std::string_view shown) {
    std::string m(shown);
    m += "\x82\xf0\x8bN\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81" "B";  // "を起動できませんでした。"
    return m;
}

std::string OpenFailedMessage(std::string_view shown) {
    std::string m(shown);
    m += "\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81" "B";  // "を開けませんでした。"
    return m;
}

std::string StartSibling(std::string_view program, std::string_view native_argument, std::string_view program_folder) {
    std::string exe(program_folder);
    exe += '\\';
    exe += program;
    exe += ".exe";
    const std::string native = platform::ExecutablePath(exe);
    // Checked before the start so that a missing file gets its own message instead of the
    // start-failed one.
    if (!platform::NativeFileExists(native)) return NotFoundMessage(program);
    std::vector<std::string> args;
    // An empty argument is left out altogether; passing it on would give the program one empty
    // argument.
    if (!native_argument.empty()) args.emplace_back(native_argument);
    if (!platform::CurrentShell().StartProgram(native, args)) return StartFailedMessage(program);
    return {};
}

std::string StartScrivantWithTab(bool has_tab, std::string_view native_tab_path, std::string_view program_folder) {
    // The flag is needed beside the path, since an empty path also stands for a new script, which
    // does start the program.
    if (!has_tab) {
        return "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81"
               "B";  // "スクリプトが見つかりません。"
    }
    return StartSibling("Scrivant", native_tab_path, program_folder);
}

}  // namespace shared
