// The PE viewer on a 200 MB file: open (read and attach), the header and section views, the export,
// import and relocation dumps, the hex dump of a 50 MB section and the import slot lookup, each beside
// a plain read of the same file with cat; corvex-dump's hex dump of a 50 MB section as a whole
// process with its peak memory; and a resource tree of 4096 entries dumped and shown in the dialog.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "pe/support/pe_builder.h"
#include "peview/dump_text.h"
#include "peview/pe_model.h"
#include "peview/resource_viewer.h"
#include "platform/support/temp_dir.h"
#include "process_run.h"

namespace {

constexpr uint32_t kTextSize = 50u << 20;  // the section that is hex-dumped
constexpr uint32_t kFileSize = 200u << 20;
constexpr int kExports = 20000;
constexpr int kDlls = 100, kImportsPerDll = 200;

struct BenchFile {
    test::TempDir dir;
    std::string path;
    uint32_t first_slot = 0;  // virtual address of the first import slot

    BenchFile() {
        path = dir.path() + "/200mb.exe";
        using namespace petest;
        PeFile pe;
        pe.image_base = 0x400000;
        const uint32_t text = 0x1000;
        std::string code(kTextSize, '\0');
        std::mt19937 rng(1);
        for (auto& c : code) c = static_cast<char>(rng());
        const uint32_t edata = text + kTextSize;
        std::vector<uint32_t> functions;
        std::vector<ExportName> names;
        for (int i = 0; i < kExports; ++i) {
            functions.push_back(text + 16u * static_cast<uint32_t>(i));
            char name[32];
            std::snprintf(name, sizeof name, "Function_%05d", i);
            names.push_back({name, static_cast<uint16_t>(i)});
        }
        const std::string exports = BuildExports(edata, "BENCH.dll", 1, functions, names);
        const uint32_t idata = (edata + static_cast<uint32_t>(exports.size()) + 0xFFF) & ~0xFFFu;
        std::vector<ImportDll> dlls;
        for (int d = 0; d < kDlls; ++d) {
            ImportDll dll{"LIB" + std::to_string(d) + ".dll", {}, true};
            for (int f = 0; f < kImportsPerDll; ++f)
                dll.functions.push_back({f % 10 == 9, static_cast<uint16_t>(f), static_cast<uint16_t>(f),
                                         "Import_" + std::to_string(d) + "_" + std::to_string(f)});
            dlls.push_back(std::move(dll));
        }
        const ImportLayout imports = BuildImports(idata, dlls);
        first_slot = pe.image_base + imports.iat_rva[0];
        const uint32_t reloc = (idata + static_cast<uint32_t>(imports.bytes.size()) + 0xFFF) & ~0xFFFu;
        std::vector<RelocBlock> blocks;
        for (uint32_t page = text; page < text + kTextSize; page += 0x1000) {
            RelocBlock b{page, {}};
            for (uint16_t k = 0; k < 64; ++k) b.entries.push_back(static_cast<uint16_t>(0x3000 | (k * 64)));
            blocks.push_back(std::move(b));
        }
        const std::string relocs = BuildRelocations(blocks);
        const uint32_t data = (reloc + static_cast<uint32_t>(relocs.size()) + 0xFFF) & ~0xFFFu;
        const size_t used = kTextSize + exports.size() + imports.bytes.size() + relocs.size() + 0x2000;
        pe.sections = {Section(".text", text, 0, std::move(code), 0x60000020), Section(".edata", edata, 0, exports),
                       Section(".idata", idata, 0, imports.bytes), Section(".reloc", reloc, 0, relocs),
                       Section(".data", data, 0, std::string(kFileSize - used, 'D'))};
        pe.SetDirectory(0, edata, static_cast<uint32_t>(exports.size()));
        pe.SetDirectory(1, idata, 20u * (kDlls + 1));
        pe.SetDirectory(5, reloc, static_cast<uint32_t>(relocs.size()));
        std::ofstream(path, std::ios::binary) << pe.Build();
    }
};

const BenchFile& File() {
    static const BenchFile file;
    return file;
}

// The file loaded and attached, with the panes and views, as the window holds them.
struct Viewer {
    Viewer() : views(cv, panes) {
        cv.LoadFromFile(File().path);
        peview::OpenLoadedFile(cv, panes, "bench.exe");
    }
    // A file given as its bytes.
    explicit Viewer(std::string bytes) : views(cv, panes) {
        cv.LoadFromBytes(std::move(bytes));
        peview::OpenLoadedFile(cv, panes, "bench.exe");
    }
    peview::TCodeView cv;
    peview::TViewerPanes panes;
    peview::TPeViews views;
};

Viewer& Shared() {
    static Viewer v;
    return v;
}

// `corvex-dump --section 1` of a file that is one 50 MB section, as a whole process: its time and
// its peak memory against the text of the dump it writes. It runs first, while this program is small:
// a started child counts the parent's pages in its peak until it has replaced itself.
void BM_SectionDumpProcess(benchmark::State& state) {
    static const test::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.path() + "/section50.exe";
        std::string code(kTextSize, '\0');
        std::mt19937 rng(2);
        for (auto& c : code) c = static_cast<char>(rng());
        petest::PeFile pe;
        pe.sections = {petest::Section(".text", 0x1000, 0, std::move(code), 0x60000020)};
        std::ofstream(p, std::ios::binary) << pe.Build();
        return p;
    }();
    // the header line, then 16 bytes a line: 20 bytes of position and address, 48 of hex, 16 characters
    const double text = 74 + 2 + (kTextSize / 16.0) * (20 + 48 + 16 + 2);
    bench::ProcessRun run;
    for (auto _ : state) {
        run = bench::RunProcess({QDX_CORVEX_DUMP, path, "--section", "1"});
        if (!run.ok) {
            state.SkipWithError("corvex-dump failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_MB"] = run.peak_bytes / 1e6;
    state.counters["text_MB"] = text / 1e6;
    state.counters["peak/text"] = run.peak_bytes / text;
    state.SetBytesProcessed(state.iterations() * int64_t{kTextSize});
}
BENCHMARK(BM_SectionDumpProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CatFile(benchmark::State& state) {
    const std::string cmd = "cat '" + File().path + "' > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
    state.SetBytesProcessed(state.iterations() * int64_t{kFileSize});
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenAndAttach(benchmark::State& state) {
    File();
    for (auto _ : state) {
        peview::TCodeView cv;
        peview::TViewerPanes panes;
        cv.LoadFromFile(File().path);
        peview::OpenLoadedFile(cv, panes, "bench.exe");
        benchmark::DoNotOptimize(cv.Disassembler.Exports.NameMapBuilt());  // the name map waits for its first use
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kFileSize});
}
BENCHMARK(BM_OpenAndAttach)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeaderViews(benchmark::State& state) {
    Viewer& v = Shared();
    for (auto _ : state) {
        v.views.ShowDosHeader();
        v.views.ShowFileHeader();
        v.views.ShowOptionalHeader();
        v.views.ShowDataDirectory();
        v.views.ShowSections();
    }
}
BENCHMARK(BM_HeaderViews)->Unit(benchmark::kMicrosecond);

void BM_Dump(benchmark::State& state, peview::TDumpView view) {
    Viewer& v = Shared();
    int64_t lines = 0;
    for (auto _ : state) {
        const std::string text = peview::DumpViewText(v.cv, v.panes, v.views, view);
        lines = std::count(text.begin(), text.end(), '\n');
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(BM_Dump, Exports, peview::TDumpView::Exports)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Dump, Imports, peview::TDumpView::Imports)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Dump, Relocations, peview::TDumpView::Relocations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HexDump50MB(benchmark::State& state) {
    Viewer& v = Shared();
    v.views.ShowSections();
    for (auto _ : state) {
        v.views.ShowSectionDump(0, state.range(0) != 0);
        benchmark::DoNotOptimize(v.panes.Segm[0].Count());
        state.PauseTiming();
        v.panes.Segm[0].Clear();  // freeing three million lines is not part of the dump
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kTextSize});
}
BENCHMARK(BM_HexDump50MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindImportName(benchmark::State& state) {
    Viewer& v = Shared();
    const uint32_t first = File().first_slot;
    uint32_t i = 0;
    std::string name;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.cv.Disassembler.Imports.FindImportName(first + 4 * (i++ % 4000), &name));
    }
}
BENCHMARK(BM_FindImportName);

// A resource tree of 16 types of 256 ids each, one language and a 2 x 2 bitmap apiece (4096 entries):
// its dump, and the dialog's tree with every entry chosen once.
std::string ResourceFile() {
    using namespace petest;
    constexpr uint32_t kRsrc = 0x1000;
    std::string bitmap(40, '\0');
    const uint32_t header[] = {40, 2, 2};
    std::memcpy(bitmap.data(), header, sizeof header);
    bitmap[12] = 1;   // planes
    bitmap[14] = 24;  // bits
    bitmap += std::string(16, '\x55');
    std::vector<ResEntry> types;
    for (uint32_t type = 1; type <= 16; ++type) {
        std::vector<ResEntry> ids;
        for (uint32_t id = 1; id <= 256; ++id) ids.push_back(Id(id, Dir({IdData(1041, bitmap)})));
        types.push_back(Id(type, Dir(std::move(ids))));
    }
    const std::string rsrc = BuildResources(kRsrc, *Dir(std::move(types)));
    PeFile pe;
    pe.sections = {Section(".rsrc", kRsrc, 0, rsrc)};
    pe.SetDirectory(2, kRsrc, static_cast<uint32_t>(rsrc.size()));
    return pe.Build();
}

Viewer& Resources() {
    static Viewer v(ResourceFile());
    return v;
}

void BM_ResourceDump(benchmark::State& state) {
    Viewer& v = Resources();
    int64_t lines = 0;
    for (auto _ : state) {
        const std::string text = peview::DumpViewText(v.cv, v.panes, v.views, peview::TDumpView::Resources);
        lines = std::count(text.begin(), text.end(), '\n');
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ResourceDump)->Unit(benchmark::kMillisecond);

void BM_ResourceDialog(benchmark::State& state) {
    Viewer& v = Resources();
    auto& parts = v.cv.Disassembler;
    const uint32_t rsrc = parts.ReadNtHeaders().Directory(2).VirtualAddress;
    peview::TResourceViewer dialog(v.cv.Stream, parts.RvaToFileOffset(rsrc), rsrc);
    for (auto _ : state) {
        dialog.FormShow();
        for (size_t i = 0; i < dialog.Nodes().size(); ++i) dialog.Choose(static_cast<int>(i));
    }
    state.counters["nodes"] = static_cast<double>(dialog.Nodes().size());
}
BENCHMARK(BM_ResourceDialog)->Unit(benchmark::kMillisecond);

}  // namespace
