// Helpers shared by the benchmarks: a clock, medians, sample text and running this program as a child.
#pragma once
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A small deterministic generator, so that every run measures the same text.
class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    unsigned Next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }

private:
    unsigned state_;
};

// Diary-like text: Chinese phrases and Latin words, about a fifth of the characters Chinese.
std::wstring SampleText(Random& random, int characters);

// A temporary folder of the benchmark, emptied and removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::wstring File(const std::wstring& name) const { return path_ + name; }

private:
    std::wstring path_;
};

// Runs this program again with the arguments, in a fresh process; its standard output, or empty
// when it could not be started or failed.
std::string RunChild(const std::wstring& arguments);

// Number parsed after "key=" in a child's output; -1 when absent.
double Field(const std::string& output, const char* key);

}  // namespace bench
