// Parsing 2 MB of event files against reading the same lines with
// FileReadLine alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/ratio.h"
#include "game/core/error_box.h"
#include "game/scenario/event_parser.h"
#include "game/scenario/name_maps.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace {

// 2 << 20 is 2,097,152 bytes over the whole set, so each of the 8 files is filled to at least
// 262,144.
constexpr size_t kFileBytes = size_t(2) << 20;
constexpr int kFiles = 8;

// Builds the files once in a fresh temporary folder and makes that the working directory, because
// both benchmarks open them by relative path. The process stays there afterwards.
struct EventFiles {
    std::string folder;
    EventFiles() {
        char tmpl[] = "/tmp/vorn-bench-scenario-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        std::filesystem::create_directories(folder + "/Data/Ev");
        // One round of event lines. The doubled backslash puts a literal \n into the text, so the
        // message stays on one line of the file.
        const char* body[] = {
            "＠,リナ,おはよう、今日もいい天気ですね。\\nそれではまた。",
            "＠,長老＠あきれ,まったく、若い者は。",
            "選択肢初期化",
            "選択肢追加,村を歩く,歩く,ロック,村を歩く,村を見て回る",
            "選択肢実行",
            "ラベル,歩く",
            "条件分岐,${リナ:知力},5,以上,かつ,${長老:意志},8,以下",
            "条件以外",
            "条件終了",
            "# a comment line in the middle",
            "ジャンプ,歩く",
        };
        // The event header stands once at the top; only the body rounds repeat, whole, so a file
        // ends slightly past its share.
        std::string text = vorn::text::Utf8ToCp932("イベント名,E\r\n期間,0/3/1,0/5/31\r\nイベント,X,1,回以上\r\n条件終了\r\n");
        const std::string each = [&] {
            std::string lines;
            for (const char* line : body) lines += vorn::text::Utf8ToCp932(line) + "\r\n";
            return lines;
        }();
        while (text.size() < kFileBytes / kFiles) text += each;
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // each file before anything reads it.
        for (int i = 0; i < kFiles; ++i) std::ofstream(folder + "/Data/Ev/" + std::to_string(i) + ".txt") << text;
        if (::chdir(folder.c_str()) != 0) std::abort();
        // Drops error boxes raised while parsing.
        vorn::SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        // The keys are in the files' own encoding, to match the names in the message and condition
        // lines.
        vorn::CharacterIndexMap() = {{vorn::text::Sjis("リナ"), 1}, {vorn::text::Sjis("長老"), 2}};
    }
    ~EventFiles() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder, ec);
    }
};

EventFiles& Files() {
    static EventFiles files;
    return files;
}

void BM_ReadLines(benchmark::State& state) {
    // Called ahead of the loop so that writing the files is not timed.
    Files();
    char line[512];
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = "Data\\Ev\\" + std::to_string(i) + ".txt";
            vorn::StreamHandle stream = vorn::FileReadOpen(path.c_str(), 0);
            int64_t bytes = 0;
            while (vorn::FileReadEof(stream) == 0) {
                const int n = vorn::FileReadLine(line, sizeof line, stream);
                if (n < 0) break;
                bytes += n;
            }
            vorn::FileReadClose(stream);
            benchmark::DoNotOptimize(bytes);
        }
    }
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

void BM_ParseEvents(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        for (int i = 0; i < kFiles; ++i) {
            // A new event for each file, so its construction and destruction are part of the
            // measured time.
            vorn::ScenarioEvent event("Ev\\" + std::to_string(i) + ".txt", 0);
            vorn::ParseScenarioEvent(event, 0);
            if (event.codeInts.empty()) state.SkipWithError("nothing parsed");
            benchmark::DoNotOptimize(event.codeInts.data());
        }
    }
}
BENCHMARK(BM_ParseEvents)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_ParseEvents", "BM_ReadLines", "parsing event files vs reading their lines");

}  // namespace
