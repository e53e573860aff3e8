#pragma once

// bench_listing --runner [--folders F --files N] [CACHE]
int RunnerBenchMain(int argc, char** argv);
// bench_listing --deep [CACHE]
int DeepPathBenchMain(int argc, char** argv);
// bench_listing --open FILE [--speed S] | --open-bench [CACHE]
int OpenBenchMain(int argc, char** argv);
// bench_listing --sink FILE [SPEED]
int SinkBenchMain(int argc, char** argv);
