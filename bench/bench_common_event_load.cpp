// Loading a large common-event file: 1,000 common events of 200 commands
// each (messages, variable operations, branches and calls, some with
// parameter blocks), through LoadCommonEventFile (read, unscramble,
// records) and its records alone from an unscrambled image in memory, each
// next to a plain read(2) of the same file. Bytes processed are the file's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/plain_read.h"
#include "bench/support/ratio.h"
#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/data/common_event.h"
#include "game/data/common_event_writer.h"
#include "platform/text/text.h"

namespace {

// Contents depend only on n and i, so the same table comes out on each run. For n = 7 and i = 6
// the kind is 6 % 5 = 1, the indent 6 % 3 = 0 and v = 13, which gives a 121 command on 2000013.
vorn::CommonEventTable BigTable() {
    static const std::string message =
        vorn::text::Sjis("宝箱を開けた！\\n\\c[4]薬草\\c[0]を手に入れた。");
    vorn::CommonEventTable table;
    table.Resize(1000);
    for (size_t n = 0; n < table.events.size(); ++n) {
        vorn::CommonEvent& e = table.events[n];
        e.name = "common" + std::to_string(n);
        // Cleared first so that an event ends with exactly the 200 commands added below, whatever
        // Resize put there.
        e.commands.clear();
        for (int i = 0; i < 200; ++i) {
            uint8_t indent = static_cast<uint8_t>(i % 3);
            // The largest v is 999 + 199 = 1198. The remainders below keep the operands within
            // 2000000 to 2000099 and 500000 to 500999.
            int32_t v = static_cast<int32_t>(n) + i;
            switch (i % 5) {
                case 0:
                    // emplace_back returns a reference to the new command, so its strings are set
                    // in the same statement, before a later append can move the commands.
                    e.commands.emplace_back(std::vector<int32_t>{101}, indent).strings = {message};
                    break;
                case 1:
                    e.commands.emplace_back(
                        std::vector<int32_t>{121, 2000000 + v % 100, 1, 0, 0x10C}, indent);
                    break;
                case 2:
                    e.commands.emplace_back(
                        std::vector<int32_t>{111, 1, 2000000 + v % 100, 3, 0x11}, indent);
                    break;
                case 3:
                    e.commands.emplace_back(std::vector<int32_t>{210, 500000 + v % 1000, 0},
                                            indent);
                    break;
                default:
                    e.commands.emplace_back(std::vector<int32_t>{0}, indent);
            }
        }
        // One event in four, 250 of the 1,000, gets a parameter name.
        if (n % 4 == 0) e.parameterNames[0] = "count";
    }
    return table;
}

struct EventFiles {
    std::string folder;
    std::vector<uint8_t> scrambled, plain;
    // Builds both images, writes the scrambled one to disk and then moves the process into the
    // folder. A failed step aborts, as no benchmark here could run without the file.
    EventFiles() {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char tmpl[] = "/tmp/vorn-bench-ce-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        vorn::CommonEventTable table = BigTable();
        vorn::FixedSeedSource seeds({{0x61, 0x2F, 0xB4}});
        vorn::FixedSeedSource none({{0, 0, 0}});
        scrambled = vorn::BuildCommonEventFile(table, seeds).value();
        plain = vorn::BuildCommonEventFile(table, none).value();
        // Must come before the open: O_CREAT makes the file but not the folder it lies in.
        if (::mkdir((folder + "/Data").c_str(), 0700) != 0) std::abort();
        int fd = ::open(Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A short write counts as failure too, since a truncated file would otherwise be what gets
        // measured.
        if (::write(fd, scrambled.data(), scrambled.size()) != ssize_t(scrambled.size()))
            std::abort();
        ::close(fd);
        // The load benchmark passes only "Events.dat", so the process has to stand in the folder
        // that holds Data. Path() starts at /tmp and therefore still works after this, also in the
        // destructor.
        if (::chdir(folder.c_str()) != 0) std::abort();
        vorn::bench::AbortOnGameReports();
    }
    // The file goes first, then Data, then the folder, because rmdir removes only empty
    // directories.
    ~EventFiles() {
        ::unlink(Path().c_str());
        ::rmdir((folder + "/Data").c_str());
        ::rmdir(folder.c_str());
    }
    std::string Path() const { return folder + "/Data/Events.dat"; }
};

// Built on the first call and removed at exit. The benchmarks call this before their timed loops,
// so making the files is not measured.
const EventFiles& Files() {
    static const EventFiles files;
    return files;
}

void BM_PlainRead(benchmark::State& state) {
    vorn::bench::RunPlainRead(state, Files().Path(), Files().scrambled.size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_LoadCommonEventFile(benchmark::State& state) {
    const EventFiles& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        vorn::CommonEventTable table;  // as the loading of all data gives it
        state.ResumeTiming();
        // The count is checked as well as the result, so that a load that succeeds with fewer
        // events does not pass as a fast one.
        if (!table.LoadCommonEventFile("Events.dat") || table.count() != 1000) std::abort();
        benchmark::DoNotOptimize(table.events.data());
        state.PauseTiming();
        table = vorn::CommonEventTable();  // freeing the table is not loading it
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.scrambled.size()));
}
BENCHMARK(BM_LoadCommonEventFile)->Unit(benchmark::kMillisecond);

void BM_ReadCommonEventRecords(benchmark::State& state) {
    const EventFiles& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        // Made anew for each pass because reading moves the cursor forward, and made with the
        // timer stopped so that only the records are timed.
        vorn::DataFileCursor cursor(f.plain, vorn::kCommonEventLayout, "Events.dat");
        vorn::CommonEventTable table;
        state.ResumeTiming();
        if (vorn::ReadCommonEventRecords(cursor, table) != vorn::CommonEventFileStatus::Ok)
            std::abort();
        benchmark::DoNotOptimize(table.events.data());
        state.PauseTiming();
        // Releases the records while the timer is stopped. Left to the end of the scope, the
        // destructor would free them after ResumeTiming and be counted.
        table = vorn::CommonEventTable();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plain.size()));
}
BENCHMARK(BM_ReadCommonEventRecords)->Unit(benchmark::kMillisecond);

}  // namespace

// The two names have to match the registered benchmarks, which carry just their function names
// here because no option adds a suffix.
VORN_BENCH_RATIO("BM_LoadCommonEventFile", "BM_PlainRead",
                 "LoadCommonEventFile of 1,000 common events, 200,000 commands / read(2)");
VORN_BENCH_RATIO("BM_ReadCommonEventRecords", "BM_PlainRead",
                 "its records alone, from memory / read(2)");
