// A sampling profiler for the benchmarks: samples one thread's call stack every millisecond and
// prints the functions that hold the most samples, by their own time and with their callees.
#pragma once
#include <windows.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace bench {

class SamplingProfiler {
public:
    // Starts sampling the calling thread.
    SamplingProfiler();
    // Stops, then prints the top functions to standard output.
    ~SamplingProfiler();
    SamplingProfiler(const SamplingProfiler&) = delete;
    SamplingProfiler& operator=(const SamplingProfiler&) = delete;

private:
    void Run();
    void Sample();
    void Report();

    HANDLE target_ = nullptr;
    std::atomic<bool> stop_{false};
    std::vector<std::vector<DWORD64>> stacks_;
    std::thread sampler_;
};

}  // namespace bench
