#pragma once

#include "crypto/HashTypes.h"

#include <array>
#include <cstdint>
#include <string>

// Unpredictable bytes made by hashing readings of the running machine, mixed with bytes of the
// system's secure generator. An entropy pool is a Whirlpool context that its owner starts
// (WhirlpoolStart) and feeds; its digest is taken only when keyfile bytes are made.

using TRandomBlock = std::array<uint8_t, 64>;
using TKeyfileBuffer = std::array<uint8_t, 256>;

// SHA-512 of the clocks and counters (tick count, time-stamp counter, local date and time,
// performance counter and its frequency, time since boot). Always true.
bool HashTimerEntropy(THashDigest& digest);

// SHA-512 of the memory status record. Always true.
bool HashMemoryEntropy(THashDigest& digest);

// 64 bytes from timer and memory digests, process facts, the current folder and the environment.
void MakeRandomBlock(TRandomBlock& block);

// Feed a pool with the readings of the moment and one user event. Always true.
bool AddMouseEntropy(THashContext& pool, int32_t x, int32_t y);
bool AddKeyEntropy(THashContext& pool, char key);

// Feeds the readings, the path and the whole content of the file. False when the file cannot be
// opened or read; what was fed before the failure stays in the pool.
bool AddFileEntropy(THashContext& pool, const std::string& path);

// Mixes 256 bytes into buffer (what the caller put there stays mixed in) from fresh readings,
// block, the digests of the three pools (which leaves them cleared, as freshly started) and the
// first 256 bytes of the seed file when it can be read. Always 0.
int32_t MakeKeyfileBytes(TKeyfileBuffer& buffer, const std::string& seedFile,
                         const TRandomBlock& block, THashContext& pool1, THashContext& pool2,
                         THashContext& pool3);

// What MakeRandomBlock feeds as its one text: the current folder, every environment string
// joined with nothing between them, then their number in decimal.
std::string ProcessDescriptionText();

// What MakeKeyfileBytes feeds of the seed file: its first 256 bytes, empty when unreadable.
std::string KeyfileSeedBytes(const std::string& seedFile);
