// corvex-dump [--labels MAPFILE] FILE VIEW...
//   VIEW: --dos --file-header --optional-header --directories --sections --exports --imports
//         --relocations --resources --resource-tree --section N --listing OFFSET ADDRESS SIZE [--filter] [--upper]
//         [--comment]
// Prints, as raw bytes, the text each view writes into its pane, in the order asked. A file that is
// not a PE file prints the status texts the window shows for it (and the DOS header view when the
// file has one). --listing lists SIZE bytes from file offset OFFSET, the first at virtual address
// ADDRESS (all three hexadecimal), with the options given anywhere on the line. --resource-tree
// prints the resource dialog's tree as the dialog builds it, one line per node indented by level. Exit codes: 0 done,
// 1 the file or label file cannot be read, 2 bad arguments.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "peview/dump_text.h"
#include "peview/pe_model.h"

namespace {

int Usage(const char* why) {
    std::fprintf(stderr, "corvex-dump: %s\n", why);
    std::fprintf(stderr,
                 "usage: corvex-dump [--labels MAPFILE] FILE VIEW...\n"
                 "  VIEW: --dos --file-header --optional-header --directories --sections --exports --imports\n"
                 "        --relocations --resources --resource-tree --section N --listing OFFSET ADDRESS SIZE\n"
                 "        [--filter] [--upper] [--comment]\n");
    return 2;
}

void Write(const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

// A pane's text straight from its storage, in large pieces, without a copy of the whole text.
void WritePane(const platform::TextModel& pane) {
    pane.WriteText([](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size(); });
}

bool ParseNumber(const char* text, int base, long long* out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, base);
    if (errno != 0 || end == text || *end != '\0') return false;
    *out = v;
    return true;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string labels;
    size_t i = 0;
    if (i < args.size() && args[i] == "--labels") {
        if (i + 1 >= args.size()) return Usage("--labels needs a file");
        labels = args[i + 1];
        i += 2;
    }
    if (i >= args.size()) return Usage("no file");
    const std::string file = args[i++];
    if (i >= args.size()) return Usage("no view");

    // Check the whole request before producing any output.
    struct Request {
        peview::TDumpView view;
        int section = 0;
        bool listing = false;
        bool resource_tree = false;
        long long listing_args[3] = {0, 0, 0};  // file offset, virtual address, size
    };
    std::vector<Request> requests;
    bool filter = false, upper = false, comment = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        using V = peview::TDumpView;
        if (a == "--dos") requests.push_back({V::Dos});
        else if (a == "--file-header") requests.push_back({V::FileHeader});
        else if (a == "--optional-header") requests.push_back({V::OptionalHeader});
        else if (a == "--directories") requests.push_back({V::Directories});
        else if (a == "--sections") requests.push_back({V::Sections});
        else if (a == "--exports") requests.push_back({V::Exports});
        else if (a == "--imports") requests.push_back({V::Imports});
        else if (a == "--relocations") requests.push_back({V::Relocations});
        else if (a == "--resources") requests.push_back({V::Resources});
        else if (a == "--resource-tree") requests.push_back({V::Dos, 0, false, true});
        else if (a == "--section") {
            long long n = 0;
            if (i + 1 >= args.size() || !ParseNumber(args[i + 1].c_str(), 10, &n) || n < 1 || n > 16)
                return Usage("--section needs a section number from 1 to 16");
            requests.push_back({V::Section, static_cast<int>(n - 1)});
            ++i;
        } else if (a == "--listing") {
            Request r{V::Dos, 0, true};
            for (int k = 1; k <= 3; ++k)
                if (i + k >= args.size() || !ParseNumber(args[i + k].c_str(), 16, &r.listing_args[k - 1]) ||
                    r.listing_args[k - 1] < 0 || r.listing_args[k - 1] > 0xFFFFFFFFLL)
                    return Usage("--listing needs OFFSET ADDRESS SIZE in hexadecimal");
            requests.push_back(r);
            i += 3;
        } else if (a == "--filter") filter = true;
        else if (a == "--upper") upper = true;
        else if (a == "--comment") comment = true;
        else return Usage(("unknown view " + a).c_str());
    }

    peview::TCodeView cv;
    std::string error;
    if (!cv.LoadFromFile(file, &error)) {
        std::fprintf(stderr, "corvex-dump: %s\n", error.c_str());
        return 1;
    }
    if (!labels.empty()) {
        const peview::MapFileResult r = cv.Disassembler.Labels.LoadFromFile(labels);
        if (!r.ok) {
            std::fprintf(stderr, "corvex-dump: %s\n", r.error.c_str());
            return 1;
        }
    }
    peview::TViewerPanes panes;
    peview::TPeViews views(cv, panes);
    if (!peview::OpenLoadedFile(cv, panes, BaseName(file))) {
        Write(panes.Status(0) + "\r\n" + panes.Status(1) + "\r\n");
        if (cv.Signature == "MZ")
            for (const auto& r : requests)
                if (r.view == peview::TDumpView::Dos) Write(peview::DumpViewText(cv, panes, views, r.view));
        return 0;
    }
    for (const auto& r : requests) {
        if (r.resource_tree) {
            Write(peview::ResourceTreeText(cv));
            continue;
        }
        if (!r.listing) {
            for (const platform::TextModel* pane : peview::ShowDumpView(cv, panes, views, r.view, r.section))
                WritePane(*pane);
            continue;
        }
        // The listing as the disassemble command fills its pane, with the options given.
        peview::TDisAssemble& dis = cv.Disassembler;
        // The window keeps the opened path as the target name, with ".exe" added when it holds no "."
        // anywhere.
        dis.TargetName = file.find('.') == std::string::npos ? file + ".exe" : file;
        dis.FilterMode = filter;
        dis.UpperMode = upper;
        dis.CommentMode = comment;
        // The lines as the pane would hold them, written out as they come instead of kept.
        dis.OutputSink = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); };
        dis.Disassemble(r.listing_args[0], static_cast<uint32_t>(r.listing_args[1]),
                        static_cast<uint32_t>(r.listing_args[2]));
        dis.OutputSink = nullptr;
    }
    return 0;
}
