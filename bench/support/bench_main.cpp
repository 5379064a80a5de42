// Runs the benchmarks, then prints each declared ratio of ours to a peer.
// The exit status is 1 when a case reported an error or a ratio misses a
// side, so that a run that measured nothing is not taken for a result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio.h"

namespace vorn::bench {
namespace {

// Long enough for one iteration of every case.
constexpr double kSmokeMinTime = 1e-6;

struct Ratio {
    std::string ours, peer, what;
};

std::vector<Ratio>& Ratios() {
    static std::vector<Ratio>* r = new std::vector<Ratio>;
    return *r;
}

// Keeps the CPU time per iteration of every run, keyed by its name without
// the minimum time, and the names of the runs that reported an error.
class Collector : public ::benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::vector<std::string> failed;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) {
            ::benchmark::BenchmarkName name = r.run_name;
            name.min_time.clear();
            if (r.error_occurred)
                failed.push_back(name.str() + ": " + r.error_message);
            else if (r.run_type == Run::RT_Iteration)
                times[name.str()] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int AddRatio(const char* ours, const char* peer, const char* what) {
    Ratios().push_back({ours, peer, what});
    return 0;
}

bool SmokeRun() {
    const char* v = std::getenv("VORN_BENCH_SMOKE");
    return v && *v && std::string(v) != "0";
}

double MinTime(double seconds) {
    return SmokeRun() ? kSmokeMinTime : seconds;
}

}  // namespace vorn::bench

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string smokeTime = "--benchmark_min_time=" + std::to_string(vorn::bench::kSmokeMinTime);
    // Before the caller's own options, which win.
    if (vorn::bench::SmokeRun()) args.insert(args.begin() + 1, smokeTime.data());
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    ::benchmark::Initialize(&count, args.data());
    if (::benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    const std::string filter = ::benchmark::GetBenchmarkFilter();
    const bool filtered = !(filter.empty() || filter == "." || filter == "all");
    vorn::bench::Collector collector;
    ::benchmark::RunSpecifiedBenchmarks(&collector);
    int status = 0;
    bool header = false;
    for (auto& r : vorn::bench::Ratios()) {
        auto a = collector.times.find(r.ours), b = collector.times.find(r.peer);
        const bool oursRan = a != collector.times.end(), peerRan = b != collector.times.end();
        if (!oursRan && !peerRan && filtered) continue;
        if (!header) {
            std::printf("\nRatios (ours / peer, CPU time; below 1.0 is faster):\n");
            header = true;
        }
        // One side without a result (a failed run, a name that matches no
        // run) is said, so that a renamed benchmark does not drop its ratio
        // unseen.
        if (!oursRan || !peerRan || b->second <= 0) {
            std::printf("  %-60s     n/a   no result for %s\n", r.what.c_str(),
                        (oursRan ? r.peer : r.ours).c_str());
            // A filter may leave out one side on purpose.
            if (!filtered) status = 1;
            continue;
        }
        std::printf("  %-60s %7.3f   %s vs %s\n", r.what.c_str(), a->second / b->second,
                    r.ours.c_str(), r.peer.c_str());
    }
    for (const std::string& f : collector.failed) {
        std::fprintf(stderr, "failed: %s\n", f.c_str());
        status = 1;
    }
    ::benchmark::Shutdown();
    return status;
}
