// Runs the benchmarks, then prints each declared ratio of ours to a peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/ratio.h"

namespace vorn::bench {
namespace {

struct Ratio {
    std::string ours, peer, what;
};

std::vector<Ratio>& Ratios() {
    static std::vector<Ratio>* r = new std::vector<Ratio>;
    return *r;
}

// Keeps the CPU time per iteration of every run, keyed by its name.
class Collector : public ::benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int AddRatio(const char* ours, const char* peer, const char* what) {
    Ratios().push_back({ours, peer, what});
    return 0;
}

}  // namespace vorn::bench

int main(int argc, char** argv) {
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vorn::bench::Collector collector;
    ::benchmark::RunSpecifiedBenchmarks(&collector);
    bool header = false;
    for (auto& r : vorn::bench::Ratios()) {
        auto a = collector.times.find(r.ours), b = collector.times.find(r.peer);
        const bool oursRan = a != collector.times.end(), peerRan = b != collector.times.end();
        if (!oursRan && !peerRan) continue;  // filtered out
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
            continue;
        }
        std::printf("  %-60s %7.3f   %s vs %s\n", r.what.c_str(), a->second / b->second,
                    r.ours.c_str(), r.peer.c_str());
    }
    ::benchmark::Shutdown();
    return 0;
}
