// Listing speed: a 16 MB block of compiler-generated code with labels and import slots, listed into
// the pane model, beside `objdump -d -M intel` on the same bytes in the same run.
//
// The block is the .text of a mingw-compiled program tiled to 16 MB and added to that program as a
// section of its own, so its indirect calls and jumps still go through the program's import slots.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "peview/pe_model.h"
#include "platform/support/temp_dir.h"
#include "platform/text_model.h"
#include "whole_process.h"

namespace {

constexpr uint32_t kBlockSize = 16u << 20;

uint32_t Get32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
           static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

struct Input {
    std::string bytes;     // the program with the block added
    std::string path;      // the same on disk, for objdump
    uint32_t offset = 0;   // file offset of the block
    uint32_t address = 0;  // its virtual address
};

const Input& TheInput() {
    static const Input input = [] {
        std::ifstream in(QDX_DISASM_BENCH_INPUT, std::ios::binary);
        if (!in) throw std::runtime_error("missing " QDX_DISASM_BENCH_INPUT);
        std::stringstream ss;
        ss << in.rdbuf();
        Input r;
        r.bytes = ss.str();
        std::string& f = r.bytes;
        const uint32_t pe = Get32(f, 0x3C);
        const uint16_t n = static_cast<uint16_t>(static_cast<uint8_t>(f[pe + 6]) | static_cast<uint8_t>(f[pe + 7]) << 8);
        const uint32_t image_base = Get32(f, pe + 52);
        // the code of the first section, tiled
        const size_t text = pe + 248;
        const uint32_t text_size = Get32(f, text + 8), text_ptr = Get32(f, text + 20);
        const std::string code = f.substr(text_ptr, text_size);
        std::string block;
        block.reserve(kBlockSize);
        while (block.size() < kBlockSize) block += code;
        block.resize(kBlockSize);
        // one more section header behind the last one, for the block
        uint32_t end_rva = 0;
        for (int i = 0; i < n; ++i) {
            const size_t h = text + 40 * static_cast<size_t>(i);
            end_rva = std::max(end_rva, Get32(f, h + 12) + Get32(f, h + 8));
        }
        r.address = image_base + ((end_rva + 0xFFF) & ~0xFFFu);
        f.resize((f.size() + 0x1FF) & ~size_t{0x1FF});
        r.offset = static_cast<uint32_t>(f.size());
        const size_t h = text + 40 * static_cast<size_t>(n);
        f.replace(h, 8, std::string(".big\0\0\0\0", 8));
        Put32(f, h + 8, kBlockSize);
        Put32(f, h + 12, r.address - image_base);
        Put32(f, h + 16, kBlockSize);
        Put32(f, h + 20, r.offset);
        Put32(f, h + 36, 0x60000020);
        f[pe + 6] = static_cast<char>(n + 1);
        Put32(f, pe + 80, r.address - image_base + kBlockSize);  // SizeOfImage
        f += block;
        static const test::TempDir dir;  // removed at exit
        r.path = dir.path() + "/block.exe";
        std::ofstream(r.path, std::ios::binary) << f;
        return r;
    }();
    return input;
}

void BM_ListingIntoPane(benchmark::State& state) {
    const Input& input = TheInput();
    peview::TCodeView cv;
    cv.LoadFromBytes(input.bytes);
    cv.Attach();
    auto& dis = cv.Disassembler;
    // user labels spread over the block (a prime step, so the addresses' low bits vary as in a program)
    for (uint32_t a = 0; a < kBlockSize; a += 2039) {
        dis.Labels.Add(static_cast<int32_t>(input.address + a), "label_" + std::to_string(a));
    }
    dis.FilterMode = state.range(0) != 0;
    dis.CommentMode = true;
    platform::TextModel pane;
    dis.OutputMemo = &pane;
    int64_t lines = 0;
    for (auto _ : state) {
        pane.Clear();
        dis.Disassemble(input.offset, input.address, kBlockSize);
        lines = pane.Count();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBlockSize});
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ListingIntoPane)->Arg(0)->Arg(1)->ArgName("filter")->Unit(benchmark::kMillisecond)->UseRealTime();

// The loops below take the decoder's fast path and the line writer inline (flatten), as a caller that
// decodes and formats instruction after instruction can; the listing takes both in one call an
// instruction.

// The decoder alone.
[[gnu::flatten]] void BM_Decode(benchmark::State& state) {
    const Input& input = TheInput();
    const auto* data = reinterpret_cast<const uint8_t*>(input.bytes.data());
    peview::TDecoder decoder(data, input.bytes.size());
    peview::DecodedInstruction ins;
    for (auto _ : state) {
        size_t pos = input.offset;
        const size_t end = pos + kBlockSize;
        while (pos < end) {
            pos += decoder.Decode(pos, input.address + static_cast<uint32_t>(pos - input.offset), ins);
        }
        benchmark::DoNotOptimize(ins.mnemonic);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBlockSize});
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// The decoder and the line formatter alone, without the pane.
[[gnu::flatten]] void BM_DecodeAndFormat(benchmark::State& state) {
    const Input& input = TheInput();
    const auto* data = reinterpret_cast<const uint8_t*>(input.bytes.data());
    peview::TDecoder decoder(data, input.bytes.size());
    peview::TLineFormatter formatter;
    formatter.SetReadableEnd(data + input.bytes.size());
    peview::DecodedInstruction ins;
    size_t text = 0;
    for (auto _ : state) {
        size_t pos = input.offset;
        const size_t end = pos + kBlockSize;
        while (pos < end) {
            const uint32_t va = input.address + static_cast<uint32_t>(pos - input.offset);
            const uint32_t length = decoder.Decode(pos, va, ins);
            text += formatter.Format(ins, data + pos, va).size();
            pos += length;
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBlockSize});
}
BENCHMARK(BM_DecodeAndFormat)->Unit(benchmark::kMillisecond);

// The line formatter alone: the block is decoded 512 bytes at a time, untimed, into a list that
// stays in the core's cache as the decoder's fresh result does, and the time of formatting the list's
// lines is measured; so the bytes formatted are the same as those of the other runs.
[[gnu::flatten]] void BM_Format(benchmark::State& state) {
    const Input& input = TheInput();
    const auto* data = reinterpret_cast<const uint8_t*>(input.bytes.data());
    constexpr uint32_t kPiece = 512;
    struct Decoded {
        peview::DecodedInstruction ins;
        uint32_t offset;
    };
    std::vector<Decoded> piece;
    peview::TDecoder decoder(data, input.bytes.size());
    peview::TLineFormatter formatter;
    formatter.SetReadableEnd(data + input.bytes.size());
    size_t text = 0;
    for (auto _ : state) {
        std::chrono::steady_clock::duration spent{};
        for (uint32_t at = 0; at < kBlockSize;) {
            piece.clear();
            for (const uint32_t end = std::min(at + kPiece, kBlockSize); at < end;) {
                Decoded& d = piece.emplace_back();
                d.offset = at;
                at += decoder.Decode(input.offset + at, input.address + at, d.ins);
            }
            const auto start = std::chrono::steady_clock::now();
            for (const Decoded& d : piece) {
                text += formatter.Format(d.ins, data + input.offset + d.offset, input.address + d.offset).size();
            }
            spent += std::chrono::steady_clock::now() - start;
        }
        benchmark::DoNotOptimize(text);
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBlockSize});
}
BENCHMARK(BM_Format)->Unit(benchmark::kMillisecond)->UseManualTime();

// `corvex-dump --listing` of the block and `objdump -d -M intel` of the same section, each as a whole
// process writing its listing, in turns; the counter corvex_dump/objdump is the ratio of their times.
void BM_ListingProcessBesideObjdump(benchmark::State& state) {
    const Input& input = TheInput();
    char range[64];
    std::snprintf(range, sizeof range, "%x %x %x", input.offset, input.address, kBlockSize);
    bench_support::RunInTurns(state, {
        {"corvex_dump", std::string(QDX_CORVEX_DUMP) + " " + input.path + " --listing " + range + " > /dev/null"},
        {"objdump", "objdump -d -M intel --section=.big " + input.path + " > /dev/null"},
    });
    state.SetBytesProcessed(state.iterations() * int64_t{kBlockSize});
}
BENCHMARK(BM_ListingProcessBesideObjdump)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
