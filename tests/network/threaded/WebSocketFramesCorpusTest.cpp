// Replays the committed fuzz corpus of what a WebSocket server sends, through
// the client and its library, in the normal build: every input ends in one
// onClose with every message whole and within bounds.

#include "fuzz/network/WebSocketFramesFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

TEST(WebSocketFramesCorpus, EveryInputEndsInOneCloseWithBoundedMessages)
{
    e2dfuzz::WebSocketFramesHarness harness;
    ASSERT_TRUE(harness.ok());
    // Seeds whose messages must get through, with their count.
    const std::map<std::string, int> delivered = {
        {"text_and_binary", 2},       {"empty_messages", 4}, {"fragments", 1},
        {"ping_inside_fragments", 1}, {"deflate_text", 0},   {"reserved_bits_plain", 0},
    };
    const std::filesystem::path dir = std::filesystem::path(E2D_NETWORK_FUZZ_CORPUS_DIR) / "websocket_frames";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const e2dfuzz::WebSocketFramesOutcome outcome = harness.run(bytes.data(), bytes.size());
        EXPECT_EQ(outcome.problem, "");
        // An answer naming an extension that was not offered fails the
        // handshake; every other one opens.
        EXPECT_EQ(outcome.opened, bytes.empty() || (bytes[0] & 1) == 0);
        auto expected = delivered.find(entry.path().filename().string());
        if (expected != delivered.end()) {
            EXPECT_EQ(outcome.messages, expected->second);
        }
        ++files;
    }
    EXPECT_GE(files, 20);
}
