// Declares that benchmark `ours` is to be reported as a ratio to `peer`
// (both measured in the same run): "ours / peer" of the CPU time per
// iteration, so below 1.0 means we are faster. A name leaves out the run's
// minimum time ("/min_time:..."), which the smoke run changes.
#pragma once

namespace vorn::bench {
int AddRatio(const char* ours, const char* peer, const char* what);

// The smoke run (VORN_BENCH_SMOKE set in the environment): every case for a
// moment only, to show that it runs; its figures mean nothing.
bool SmokeRun();
// A case's own minimum time in seconds, or the smoke run's.
double MinTime(double seconds);
}

#define VORN_BENCH_CONCAT2(a, b) a##b
#define VORN_BENCH_CONCAT(a, b) VORN_BENCH_CONCAT2(a, b)
#define VORN_BENCH_RATIO(ours, peer, what) \
    static int VORN_BENCH_CONCAT(vorn_ratio_, __LINE__) = ::vorn::bench::AddRatio(ours, peer, what)
