// Loading a large map: a 500 x 500 map with 1,000 events of 5 pages of 100
// commands each, from a file through LoadMapFile (read, unscramble, records),
// and its records alone from an unscrambled image in memory, each next to
// a plain read(2) of the same file. Bytes processed are the file's, so the
// rates are per MB of map file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/plain_read.h"
#include "bench/support/ratio.h"
#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/data/map_file.h"
#include "platform/text/text.h"

namespace {

using vorn::EventCommand;
using vorn::MapData;

// A mix of what event lists hold: messages, variable operations, branches,
// move routes, calls, blank ends.
std::vector<EventCommand> PageCommands(int seed) {
    // Static, so the conversion to Shift-JIS runs on the first call only; each message command
    // then gets a copy.
    static const std::string message = vorn::text::Sjis("村の北にある洞窟には近づくな。\\n魔物が出るという話だ。");
    std::vector<EventCommand> commands;
    for (int i = 0; i < 100; ++i) {
        // The indent steps 0, 1, 2 and round again, ten commands at a time: i = 25 gives 2, i = 35
        // gives 0.
        uint8_t indent = static_cast<uint8_t>((i / 10) % 3);
        // The seed shifts where the cycle of six kinds starts. BigMap passes id + p, so
        // neighbouring pages of one event hold the same mix in a different order.
        switch ((i + seed) % 6) {
        case 0:
            commands.emplace_back(std::vector<int32_t>{101}, indent).strings = {message};
            break;
        case 1:
            commands.emplace_back(std::vector<int32_t>{121, 2000000 + i, 0, seed, 0x10}, indent);
            break;
        case 2:
            commands.emplace_back(std::vector<int32_t>{111, 1, 1000000 + seed % 10, 2, 3, 0}, indent);
            break;
        case 3: {
            // c and r refer into their vectors, which holds because neither vector grows again
            // before the break.
            EventCommand& c = commands.emplace_back(std::vector<int32_t>{201, -2, 0}, indent);
            vorn::MoveRoute& r = c.routes.emplace_back();
            for (uint8_t code : {0, 0, 3, 47}) r.commands.push_back({code, code == 47 ? std::vector<int32_t>{30}
                                                                                     : std::vector<int32_t>{}, ""});
            break;
        }
        case 4:
            commands.emplace_back(std::vector<int32_t>{210, 500000 + seed % 50, 3, 1, 2, 3, 4, 5}, indent);
            break;
        default:
            commands.emplace_back(std::vector<int32_t>{0}, indent);
        }
    }
    return commands;
}

// The smoke run loads a tenth of the events.
int32_t EventCount() {
    // BigMap builds this many events and BM_LoadMapFile checks for the same number, so both must
    // take it from here.
    return vorn::bench::SmokeRun() ? 100 : 1000;
}

MapData BigMap() {
    MapData map;
    map.header.name = "bench";
    map.header.width = 500;
    map.header.height = 500;
    map.ClearTileLayers();
    std::vector<int32_t>& cells = map.layers.cells();
    // Every seventh cell, from index 0 on, is blank; the others hold their index modulo 512. Cell
    // 7 is blank and cell 513 holds 1.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = i % 7 ? static_cast<int32_t>(i % 512) : vorn::kBlankCell;
    for (int32_t id = 0; id < EventCount(); ++id) {
        vorn::MapEvent& e = map.events.emplace_back(id);
        // Both coordinates stay inside the 500 x 500 map up to id 999, which lands on 499, 499.
        // More than 1,000 events would push y past the last row.
        e.x = id % 500;
        e.y = id / 2;
        e.name = "event" + std::to_string(id);
        // The counts in the event, page and header are separate fields set by hand next to the
        // vectors, so a changed size must be changed in both places.
        e.pageCount = 5;
        e.pages.resize(5);
        for (int p = 0; p < 5; ++p) {
            vorn::EventPage& page = e.pages[static_cast<size_t>(p)];
            page.graphic.fileName = "chara.png";
            page.conditions.trigger = static_cast<uint8_t>(p);
            page.commands = PageCommands(id + p);
            page.commandCount = static_cast<int32_t>(page.commands.size());
        }
    }
    map.header.eventCount = EventCount();
    return map;
}

// Builds the map once and holds it as two file images: scrambled also goes to disk for LoadMapFile
// and the plain read, while plain stays in memory for ReadMapRecords.
struct MapFiles {
    std::string folder;
    std::vector<uint8_t> scrambled, plain;
    MapFiles() {
        char tmpl[] = "/tmp/vorn-bench-map-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        MapData map = BigMap();
        vorn::FixedSeedSource seeds({{0x4D, 0x9E, 0x21}});
        vorn::FixedSeedSource none({{0, 0, 0}});
        scrambled = vorn::BuildMapFile(map, "bench.map", seeds).value();
        plain = vorn::BuildMapFile(map, "bench.map", none).value();
        int fd = ::open(Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A short write aborts as well as a failed one. A failed open is caught here too, since
        // write on descriptor -1 returns -1.
        if (::write(fd, scrambled.data(), scrambled.size()) != ssize_t(scrambled.size())) std::abort();
        ::close(fd);
        vorn::bench::AbortOnGameReports();
    }
    // The file goes first, because rmdir removes only an empty folder.
    ~MapFiles() {
        ::unlink(Path().c_str());
        ::rmdir(folder.c_str());
    }
    // Needs folder to be set. BM_LoadMapFile passes folder and name separately, so its "bench.map"
    // has to match this one.
    std::string Path() const { return folder + "/bench.map"; }
};

const MapFiles& Files() {
    // The first caller pays for building the map and writing the file. The benchmarks call this
    // ahead of their timed loops, so that cost stays out of the results.
    static const MapFiles files;
    return files;
}

void BM_PlainRead(benchmark::State& state) {
    vorn::bench::RunPlainRead(state, Files().Path(), Files().scrambled.size());
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_LoadMapFile(benchmark::State& state) {
    const MapFiles& f = Files();
    MapData map;
    for (auto _ : state) {
        // The event count is checked along with the result, so a load that came back with too few
        // events is not timed as a good one.
        if (!vorn::LoadMapFile(map, f.folder + "/", "bench.map") || map.events.size() != size_t(EventCount())) std::abort();
        benchmark::DoNotOptimize(map.events.data());
        // Emptying the map with the clock stopped also gives the next round a fresh map to load
        // into.
        state.PauseTiming();
        map = MapData();  // freeing the map is not loading it
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.scrambled.size()));
}
BENCHMARK(BM_LoadMapFile)->Unit(benchmark::kMillisecond);

void BM_ReadMapRecords(benchmark::State& state) {
    const MapFiles& f = Files();
    for (auto _ : state) {
        state.PauseTiming();
        // Each round parses from the start with a new cursor into an empty map, both made while
        // the clock is stopped.
        vorn::DataFileCursor cursor(f.plain, vorn::kMapLayout, "bench.map");
        MapData map;
        state.ResumeTiming();
        if (vorn::ReadMapRecords(cursor, map) != vorn::MapFileStatus::Ok) std::abort();
        benchmark::DoNotOptimize(map.events.data());
        state.PauseTiming();
        // The map is a local of the loop body, so its destructor runs after ResumeTiming. Emptying
        // it here leaves that destructor next to nothing to free on the clock.
        map = MapData();  // freeing the map is not reading it
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plain.size()));
}
BENCHMARK(BM_ReadMapRecords)->Unit(benchmark::kMillisecond);

}  // namespace

// 500,000 is 1,000 events x 5 pages x 100 commands, the size of the full run.
VORN_BENCH_RATIO("BM_LoadMapFile", "BM_PlainRead", "LoadMapFile of a 500x500 map, 500,000 commands / read(2)");
VORN_BENCH_RATIO("BM_ReadMapRecords", "BM_PlainRead", "its records alone, from memory / read(2)");
