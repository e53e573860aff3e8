#pragma once

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// Small pieces the benchmarks share: the median of a few timed runs, file content that
// compresses like ordinary documents, and the machine's load beside the figures.
namespace bench_support {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Words drawn from a small vocabulary, with numbers and line breaks between them.
inline std::string Filler(std::mt19937& random, size_t bytes) {
    static const char* const words[] = {"archive", "folder", "entry", "stream", "block", "index",
                                        "value",   "record", "table", "string", "name",  "data"};
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        text += words[random() % 12];
        text += (random() % 9 == 0) ? '\n' : ' ';
        text += std::to_string(random() % 100000);
    }
    text.resize(bytes);
    return text;
}

// The machine's load beside the figures: interleaved or paired runs cancel most of it, not all.
inline void PrintLoad() {
    std::ifstream load("/proc/loadavg");
    std::string one, five, fifteen;
    load >> one >> five >> fifteen;
    std::printf("load average: %s %s %s (%u cores)\n", one.c_str(), five.c_str(), fifteen.c_str(),
                std::thread::hardware_concurrency());
    std::fflush(stdout);
}

} // namespace bench_support
