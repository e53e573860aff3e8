#include "ArchiveCrypto.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>

namespace layered_cipher_tests {

namespace {

using kiv::CounterBlock;
using kiv::LayeredCipher;
using kiv::StreamSpec;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The stream crypted in pieces too small to be shared among cores: one layer after the other
// over the data in order, as every archive was written before the layers ran on several cores.
std::vector<uint8_t> InSmallPieces(const StreamSpec& spec,
                                   const std::array<uint8_t, kiv::kMasterKeyBytes>& master,
                                   const std::vector<CounterBlock>& counters,
                                   std::vector<uint8_t> data) {
    LayeredCipher cipher(spec, master, counters);
    for (size_t at = 0; at < data.size(); at += 4093)
        cipher.Crypt(data.data() + at, std::min<size_t>(4093, data.size() - at));
    return data;
}

// Large buffers, crypted on several cores, give the bytes of the one-core stream for every
// stream word's layers, whatever the sizes of the calls before them (the streams then start
// inside a key-stream block); a second large call continues the stream.
TEST(LayeredCipher, LargeBuffersOnAllCoresMatchTheStreamInSmallPieces) {
    const std::vector<uint8_t> data = Bytes(testing_support::RandomBytes(3'500'007, 85));
    std::array<uint8_t, kiv::kMasterKeyBytes> master{};
    const std::string masterBytes = testing_support::RandomBytes(master.size(), 7);
    std::copy(masterBytes.begin(), masterBytes.end(), master.begin());
    for (const char* word : {"SP256", "EAX256", "TF256", "SP", "TRISAT", "TRIATS"}) {
        StreamSpec spec;
        ASSERT_TRUE(kiv::ParseStreamWord(word, spec)) << word;
        std::vector<CounterBlock> counters(spec.layers.size());
        for (size_t i = 0; i < counters.size(); ++i) {
            const std::string bytes = testing_support::RandomBytes(16, uint32_t(i + 1));
            std::copy(bytes.begin(), bytes.end(), counters[i].begin());
        }
        // A counter about to carry out of its low 64 bits.
        std::fill(counters[0].begin() + 8, counters[0].end(), 0xFF);
        const std::vector<uint8_t> expected = InSmallPieces(spec, master, counters, data);
        ASSERT_NE(expected, data) << word;
        for (size_t head : {size_t(0), size_t(5), size_t(16), size_t(100'003)}) {
            std::vector<uint8_t> got = data;
            LayeredCipher cipher(spec, master, counters);
            cipher.Crypt(got.data(), head);
            const size_t first = (got.size() - head) / 2 + 3;
            cipher.Crypt(got.data() + head, first);
            cipher.Crypt(got.data() + head + first, got.size() - head - first);
            EXPECT_TRUE(got == expected) << word << " after " << head << " bytes";
        }
    }
}

} // namespace

} // namespace layered_cipher_tests
