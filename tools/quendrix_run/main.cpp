// quendrix-run [--source FILE] [--output FILE] [--clipboard FILE] [--root DIR] [--answers FILE]
//              [--write-output FILE] [--write-trace FILE] [--write-clipboard FILE] [--interpret]
//              START_SCRIPT
//
// Runs START_SCRIPT as the Run command would, over the given Source, Output and clipboard texts
// (raw bytes; the Source file's lines end at CR LF, lone CR or lone LF, as when the window loads a
// source file), and prints the final status text in UTF-8 as the last line. Exit status 0 when the
// run ended, 2 for bad usage (also an input file that cannot be read), 1 when a result file cannot
// be written. --interpret runs every line from its text, never from its compiled form (the results
// are the same; the golden cases run both ways).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "engine/engine.h"
#include "engine/headless_host.h"
#include "engine/script_files.h"
#include "platform/cp932.h"
#include "platform/paths.h"

namespace {

int Usage() {
    std::cerr << "usage: quendrix-run [--source FILE] [--output FILE] [--clipboard FILE] [--root DIR]\n"
                 "                    [--answers FILE] [--write-output FILE] [--write-trace FILE]\n"
                 "                    [--write-clipboard FILE] [--interpret] START_SCRIPT\n";
    return 2;
}

// Writes a pane's text as it hands it out in pieces: a copy of a whole large pane beside the pane
// would be the largest thing the run ever holds.
bool WriteAll(const std::string& path, const platform::TextModel& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    text.WriteText([&out](std::string_view piece) {
        return static_cast<bool>(out.write(piece.data(), static_cast<std::streamsize>(piece.size())));
    });
    out.close();
    return static_cast<bool>(out);
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

class ToolHost : public engine::HeadlessHost {
public:
    void ShowFileError(std::string_view message) override {
        std::cerr << platform::cp932::ToUtf8(message) << "\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    static const char* const kOptions[] = {"--source", "--output", "--clipboard", "--root", "--answers",
                                           "--write-output", "--write-trace", "--write-clipboard"};
    std::map<std::string, std::string> opts;
    std::string script;
    bool interpret = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--interpret" && !interpret) {
            interpret = true;
            continue;
        }
        bool known = false;
        for (const char* o : kOptions) {
            if (arg == o) known = true;
        }
        if (known) {
            if (i + 1 >= argc || opts.count(arg)) return Usage();
            opts[arg] = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage();
        } else if (script.empty()) {
            script = arg;
        } else {
            return Usage();
        }
    }
    if (script.empty()) return Usage();

    ToolHost host;
    engine::TScriptEngine eng(host);
    eng.Settings.CompileLines = !interpret;
    host.SetEngine(&eng);
    const auto load = [&](const char* opt, auto bytes, auto&& apply) {
        auto it = opts.find(opt);
        if (it == opts.end()) return true;
        if (!platform::ReadNativeFile(it->second, bytes)) {
            std::cerr << "quendrix-run: cannot read " << it->second << "\n";
            return false;
        }
        apply(std::move(bytes));
        return true;
    };
    // The Source is loaded as the window loads a source file: the file's buffer becomes the pane's
    // storage, and CR LF, lone CR and lone LF each end a line.
    if (!load("--source", platform::ByteBuffer(), [&](platform::ByteBuffer&& b) { host.Source().LoadText(std::move(b)); }) ||
        !load("--output", std::string(), [&](std::string&& b) { host.Output().SetText(std::move(b)); }) ||
        !load("--clipboard", std::string(), [&](const std::string& b) { host.Clipboard().SetText(b); }) ||
        !load("--answers", std::string(), [&](const std::string& b) { host.SetAnswers(b); })) {
        return 2;
    }
    // The engine's paths are code page 932, as scripts write them; the command line is UTF-8.
    script = platform::cp932::FromUtf8(script);
    eng.Ctx.RootPath = opts.count("--root") ? platform::cp932::FromUtf8(opts["--root"]) : engine::FolderOf(script);
    if (eng.Ctx.RootPath.empty()) eng.Ctx.RootPath = ".";
    host.SetExecScript(script);

    eng.RunCmdClick();

    bool ok = true;
    const auto write = [&](const char* opt, const auto& text) {
        auto it = opts.find(opt);
        if (it != opts.end() && !WriteAll(it->second, text)) {
            std::cerr << "quendrix-run: cannot write " << it->second << "\n";
            ok = false;
        }
    };
    write("--write-output", host.Output());
    write("--write-trace", host.Trace());
    write("--write-clipboard", host.Clipboard().GetText());
    std::cout << platform::cp932::ToUtf8(host.Status()) << std::endl;
    return ok ? 0 : 1;
}
