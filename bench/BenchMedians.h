#pragma once

// The benches' shared main loop: Google Benchmark's console output as usual, and the median real
// time of every benchmark kept by name, for the ratio lines each bench prints at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class Medians : public benchmark::ConsoleReporter {
 public:
  Medians() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of `name` in its own time unit; 0 when it did not run.
  double operator[](const std::string& name) const {
    const auto it = medians_.find(name);
    return it == medians_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> medians_;
};

// Runs the benchmarks the command line selects; false (exit 2) on arguments it does not know.
inline bool RunBenchmarks(int& argc, char** argv, Medians& medians) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&medians);
  benchmark::Shutdown();
  return true;
}

}  // namespace bench
