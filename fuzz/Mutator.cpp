#include "Mutator.h"

#include <algorithm>

namespace fuzz {

namespace {

void FlipBits(std::string& s, Random& r) {
    if (s.empty()) return;
    const size_t flips = 1 + r.Below(8);
    for (size_t i = 0; i < flips; ++i) s[r.Below(s.size())] ^= static_cast<char>(1u << r.Below(8));
}

void Truncate(std::string& s, Random& r) { s.resize(r.Below(s.size() + 1)); }

// A span of the input repeated in place, up to a few hundred times (deep nesting, long runs).
void RepeatSpan(std::string& s, Random& r) {
    if (s.empty()) return;
    const size_t at = r.Below(s.size());
    const size_t len = 1 + r.Below(std::min<size_t>(64, s.size() - at));
    const size_t times = 1 + r.Below(r.Below(4) == 0 ? 2000 : 16);
    const std::string span = s.substr(at, len);
    std::string repeated;
    repeated.reserve(span.size() * times);
    for (size_t i = 0; i < times; ++i) repeated += span;
    s.insert(at, repeated);
}

void DeleteSpan(std::string& s, Random& r) {
    if (s.empty()) return;
    const size_t at = r.Below(s.size());
    s.erase(at, 1 + r.Below(std::min<size_t>(256, s.size() - at)));
}

void InsertBytes(std::string& s, Random& r, const std::vector<std::string>& tokens) {
    const size_t at = r.Below(s.size() + 1);
    if (!tokens.empty() && r.Below(3) != 0) {
        s.insert(at, tokens[r.Below(tokens.size())]);
        return;
    }
    std::string bytes(1 + r.Below(16), '\0');
    for (char& c : bytes) c = static_cast<char>(r.Next());
    s.insert(at, bytes);
}

// Overwrites a few bytes with values that sit on limits (0, 0x7F, 0x80, 0xFF, digits).
void InterestingBytes(std::string& s, Random& r) {
    static const char kValues[] = {'\0', '\x7f', '\x80', '\xff', '9', '-', '{', '}', '\\', '<', '>', '&'};
    if (s.empty()) return;
    const size_t n = 1 + r.Below(4);
    for (size_t i = 0; i < n; ++i) s[r.Below(s.size())] = kValues[r.Below(sizeof kValues)];
}

}  // namespace

std::string Mutate(const std::string& input, Random& random, const std::vector<std::string>& tokens) {
    std::string s = input;
    const size_t steps = 1 + random.Below(4);
    for (size_t i = 0; i < steps; ++i) {
        switch (random.Below(6)) {
        case 0: FlipBits(s, random); break;
        case 1: if (random.Below(4) == 0) Truncate(s, random); else FlipBits(s, random); break;
        case 2: RepeatSpan(s, random); break;
        case 3: DeleteSpan(s, random); break;
        case 4: InsertBytes(s, random, tokens); break;
        default: InterestingBytes(s, random); break;
        }
    }
    // Inputs stay below 4 MB, so that a run measures the readers and not the copying.
    if (s.size() > (4u << 20)) s.resize(4u << 20);
    return s;
}

}  // namespace fuzz
