// The codec's hot paths: convertvb per size code (grey and colour, three qualities); a 16-cell
// layout's 960 NTSC fields a second as a share of 2 cores; swap_word over a block beside
// memcpy; G.711 expansion beside memcpy and sox; field tables and mini headers over a
// 32,768-block disk map.

#include "platform/codec/kelvadi.h"
#include "tests/codec/SyntheticScene.h"

#include "CopyYardstick.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Each benchmark builds its input before the timed loop, so encoding scenes, making tones and
// filling maps stay out of the figures. The decoding runs take encoded bytes from Field and pass
// them to convertvb with buffers that are reused from one iteration to the next. The µ-law and sox
// runs both expand the tone from ToneUlaw, and each memcpy run reports in the same unit as the run
// it stands beside, so their rates compare directly. The environment declared here is handed to
// the child programs that RunProgram starts.
extern char** environ;

namespace {

using namespace kelvadi;

using codecfix::Scene;

// Encodes one synthetic scene 360 wide, 243 lines high for NTSC and 288 otherwise. A failed encode
// aborts the program, since there is no benchmark state here to report to.
std::vector<uint8_t> Field(bool colour, uint8_t quality, bool ntsc, unsigned seed = 1,
                           FieldForm form = FieldForm::Stored) {
    EncodeParams p;
    // Grey is marked by adding 128 to the quality code: quality 2 gives 2 in colour and 130 in
    // grey.
    p.qualityCode = static_cast<uint8_t>(colour ? quality : quality + 128);
    p.ntsc = ntsc;
    p.form = form;
    std::vector<uint8_t> f;
    if (encode_field(Scene(360, ntsc ? 243 : 288, colour, seed), p, f) != Status::Ok) {
        std::abort();
    }
    return f;
}

// Args: size code, colour, quality code.
void BM_Convertvb(benchmark::State& state) {
    const auto code = static_cast<uint8_t>(state.range(0));
    const bool colour = state.range(1) != 0;
    // Size codes from 10 up get an NTSC field, so of the registered codes 11, 12 and 13 do and 0
    // to 4 do not.
    const std::vector<uint8_t> field =
        Field(colour, static_cast<uint8_t>(state.range(2)), code >= 10);
    DecodeScratch scratch;
    std::vector<uint8_t> dst(kDecodeBufferBytes);
    for (auto _ : state) {
        const DecodeResult r = convertvb(field, code, 32, dst, scratch);
        benchmark::DoNotOptimize(r);
        if (r.status != Status::Ok) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    state.counters["field_bytes"] = static_cast<double>(field.size());
    state.SetItemsProcessed(state.iterations());
}
// 8 codes x 2 colour settings x 3 qualities make 48 runs.
BENCHMARK(BM_Convertvb)
    ->ArgNames({"code", "colour", "quality"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 11, 12, 13}, {0, 1}, {0, 2, 4}});

// 16 cameras at their cells' size code (12 or 13, NTSC), colour at quality 2. The share of
// 2 cores that 960 fields a second take: below 1 is real time.
void BM_SixteenCells(benchmark::State& state) {
    const auto code = static_cast<uint8_t>(state.range(0));
    std::vector<std::vector<uint8_t>> fields;
    for (unsigned c = 0; c < 16; ++c) {
        // Seeds 1 to 16 give each camera its own scene.
        fields.push_back(Field(true, 2, true, c + 1));
    }
    DecodeScratch scratch;
    std::vector<uint8_t> dst(kDecodeBufferBytes);
    for (auto _ : state) {
        for (const auto& f : fields) {
            benchmark::DoNotOptimize(convertvb(f, code, 32, dst, scratch));
        }
    }
    // Each iteration decodes 16 fields, and the inverted rate divides the processor time by this
    // value. At 1 ms a field, an iteration takes 0.016 s and adds 16 x 2 / 960 = 0.0333, so the
    // share is 0.48: 960 ms of work in the 2,000 ms that two cores offer each second.
    const double fields960 = static_cast<double>(state.iterations()) * 16.0 * 2.0 / 960.0;
    state.counters["share_of_2_cores"] =
        benchmark::Counter(fields960, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_SixteenCells)->ArgName("code")->Arg(12)->Arg(13);

void BM_SwapWordBlock(benchmark::State& state) {
    std::vector<uint8_t> src(kBlockBytes, 0x5A), dst(kBlockBytes);
    for (auto _ : state) {
        // The count is in 4-byte words, not bytes.
        benchmark::DoNotOptimize(swap_word(src, dst, kBlockBytes / 4));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
}
BENCHMARK(BM_SwapWordBlock);

void BM_MemcpyBlock(benchmark::State& state) {
    std::vector<uint8_t> src(kBlockBytes, 0x5A), dst(kBlockBytes);
    const benchtool::CopyLoopCheck check;
    for (auto _ : state) {
        benchtool::ObservableCopy(dst.data(), src.data(), kBlockBytes);
    }
    check.Check(state, kBlockBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlockBytes));
}
BENCHMARK(BM_MemcpyBlock);

constexpr size_t kSamples = 1 << 20;

std::vector<uint8_t> ToneUlaw() {
    std::vector<uint8_t> u(kSamples);
    for (size_t i = 0; i < u.size(); ++i) {
        // A step of 0.785 radians is just under a quarter of pi, so a cycle takes about 8 samples
        // and its phase drifts slowly instead of repeating the same 8 values.
        u[i] = linear_to_ulaw(static_cast<int16_t>(8000 * std::sin(double(i) * 0.785)));
    }
    return u;
}

// Items are samples: the goal is at least 100 M samples a second.
void BM_UlawExpand(benchmark::State& state) {
    const std::vector<uint8_t> u = ToneUlaw();
    std::vector<uint8_t> out(2 * kSamples);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ulaw_to_linear_le(u, out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_UlawExpand);

void BM_MemcpySamples(benchmark::State& state) {
    // Sized as the expansion's output, two bytes a sample, while the items stay samples.
    std::vector<uint8_t> in(2 * kSamples, 1), out(2 * kSamples);
    const benchtool::CopyLoopCheck check;
    for (auto _ : state) {
        benchtool::ObservableCopy(out.data(), in.data(), in.size());
    }
    check.Check(state, in.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}
BENCHMARK(BM_MemcpySamples);

// Runs a program found on the PATH and waits for it, with its standard output discarded. True only
// for a normal exit with status 0, so a failed start or a death by signal gives false. The
// arguments come by value because argv needs writable pointers, which stay valid while args is
// left unchanged.
bool RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// sox expanding the same samples file to file (its figure includes its start and its I/O).
void BM_SoxExpand(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string in = (dir / "codec-bench.ul").string(),
                      out = (dir / "codec-bench.s16").string();
    const std::vector<uint8_t> u = ToneUlaw();
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(u.data()), static_cast<std::streamsize>(u.size()));
    if (!RunProgram({"sox", "--version"})) {
        state.SkipWithError("sox is not installed");
        return;
    }
    for (auto _ : state) {
        // The raw input has no header, so its rate and channel count must be given. The output is
        // signed 16-bit little-endian, two bytes a sample like the in-process expansion.
        if (!RunProgram({"sox", "-t", "ul", "-r", "8000", "-c", "1", in, "-t", "raw", "-e",
                         "signed", "-b", "16", "-L", out})) {
            state.SkipWithError("sox failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}
// The work is done in a child process, which this thread's processor time would miss, so the rate
// uses the wall clock.
BENCHMARK(BM_SoxExpand)->Unit(benchmark::kMillisecond)->UseRealTime();

// A recorder's disk map of 32,768 blocks: every block's field tables from its information and
// the map's mini headers for one camera.
void BM_DiskMap(benchmark::State& state) {
    Planes p;
    p.width = 8;
    p.height = 8;
    p.y.assign(64, 90);
    EncodeParams params;
    std::vector<uint8_t> f;
    (void)encode_field(p, params, f);
    BlockWriter w(0x30, 0, 0);
    for (uint32_t i = 0; i < 200; ++i) {
        (void)w.add({.field = f, .camera = 0, .time = 1000 + i});
    }
    const std::vector<uint8_t> block = w.finish();
    // A view into block, not a copy, so block must outlive the loop.
    const auto info = std::span(block).subspan(kBlockInfoOffset, kBlockInfoBytes);
    constexpr size_t kBlocks = 32'768;
    std::vector<uint8_t> entries(kBlocks * 32);
    for (size_t i = 0; i < kBlocks; ++i) {
        // Every map entry is the same first 32 bytes of the block's information, 1 MiB in all.
        std::memcpy(&entries[i * 32], info.data(), 32);
    }
    std::vector<DiskBlockRecord> table(kBlocks);
    FieldTables t;
    for (auto _ : state) {
        for (size_t i = 0; i < kBlocks; ++i) {
            // The same information is parsed once per block into one reused table, whereas the
            // mini headers below take the whole map in a single call.
            benchmark::DoNotOptimize(get_field_offsets(info, 201, t));
        }
        benchmark::DoNotOptimize(read_mini_header(entries, table, kBlocks, 3));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlocks));
}
BENCHMARK(BM_DiskMap)->Unit(benchmark::kMillisecond);

} // namespace
