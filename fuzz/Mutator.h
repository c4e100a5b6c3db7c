// Mutations of seed inputs for the fuzz program: bit flips, truncation, repeated, deleted and inserted spans.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A small deterministic generator: one seed gives one sequence of inputs on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // 0 .. n-1; 0 when n is 0.
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }

private:
    uint64_t state_;
};

// Applies one to four mutations to `input`. `tokens` are byte strings of the format (braces, control
// words, tags) that are inserted now and then, so that mutations reach the reader's deeper states.
std::string Mutate(const std::string& input, Random& random, const std::vector<std::string>& tokens);

}  // namespace fuzz
