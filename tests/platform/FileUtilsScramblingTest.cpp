/*
 * Checks the scrambled form of resource files, which is a marker made from the key followed by the
 * payload with one key-derived byte XORed into it. Two local helpers rebuild marker and payload on
 * their own, so FileUtils is compared with results it did not produce. The first two tests work on
 * strings in memory; the last goes through files and shows that getData undoes the scrambling
 * while getDataFromFile returns the stored bytes.
 */
#include "FileUtilsFixture.h"

#include <cctype>
#include <string>

namespace {

// Folds the key into one byte x by XOR, then XORs x into every key byte, so the marker is as long
// as the key. For "ab", x is 0x61 ^ 0x62 = 0x03 and the marker is "ba".
std::string scramblingMarker(const std::string& key)
{
    unsigned char x = 0;
    for (unsigned char c : key)
        x ^= c;
    std::string m;
    for (unsigned char c : key)
        m.push_back(static_cast<char>(c ^ x));
    return m;
}

// XORs the same folded byte into all of s, so applying it twice restores the input. A key whose
// bytes cancel out, such as "aa", would change nothing.
std::string xorAll(const std::string& s, const std::string& key)
{
    unsigned char x = 0;
    for (unsigned char c : key)
        x ^= c;
    std::string out = s;
    for (auto& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ x);
    return out;
}

} // namespace

using e2d::FileUtils;

TEST(FileUtilsScrambling, KeyComesFromTheBuildSettings)
{
    const std::string key = FileUtils::getEncryptKey();
    ASSERT_EQ(key.size(), 9u);
    // The cast matters because isalnum is undefined for negative char values.
    for (char c : key)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << key;
    // What the key does: its marker leads a scrambled file and every byte of
    // the payload changes; another key neither recognises nor undoes it.
    const std::string payload = "a resource the build ships";
    const std::string stored = FileUtils::encryptData(payload, key);
    ASSERT_EQ(stored.size(), key.size() + payload.size());
    EXPECT_EQ(stored.substr(0, key.size()), scramblingMarker(key));
    EXPECT_EQ(stored.substr(key.size()), xorAll(payload, key));
    for (size_t i = 0; i < payload.size(); ++i)
        EXPECT_NE(stored[key.size() + i], payload[i]) << "byte " << i << " left as it was";
    EXPECT_TRUE(FileUtils::isEncrypted(stored, key));
    EXPECT_EQ(FileUtils::decryptData(stored, key), payload);
    // As long as the build's key, so it is rejected for its content and not for its length.
    const std::string other = "Zz9Zz9Zz9";
    ASSERT_NE(other, key);
    EXPECT_FALSE(FileUtils::isEncrypted(stored, other));
    EXPECT_EQ(FileUtils::decryptData(stored, other), stored);
}

TEST(FileUtilsScrambling, BufferFunctionsTable)
{
    const std::string key = "k3y0fNine";
    const std::string marker = scramblingMarker(key);
    const std::string payload = "hello, scrambled world";
    const std::string scrambled = marker + xorAll(payload, key);

    struct Case {
        std::string input;
        std::string key;
        bool encrypted;
        std::string decrypted;
        std::string encrypted_form;
    };
    // A real payload starts at one byte past the marker, as in the last row: ten bytes in, one
    // byte out.
    const Case cases[] = {
        // An input no longer than the key counts as scrambled, yet comes back unchanged.
        {"abc", key, true, "abc", "abc"},
        {std::string(9, 'x'), key, true, std::string(9, 'x'), std::string(9, 'x')},
        {marker, key, true, marker, marker},
        {"", key, false, "", ""},
        {payload, "", false, payload, payload},
        {payload, key, false, payload, scrambled},
        {scrambled, key, true, payload, scrambled}, // never scrambled twice
        {marker + "Z", key, true, xorAll("Z", key), marker + "Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtils::isEncrypted(c.input, c.key), c.encrypted) << c.input;
        EXPECT_EQ(FileUtils::decryptData(c.input, c.key), c.decrypted) << c.input;
        EXPECT_EQ(FileUtils::encryptData(c.input, c.key), c.encrypted_form) << c.input;
    }
    EXPECT_EQ(FileUtils::decryptData(FileUtils::encryptData(payload, key), key), payload);
}

TEST_F(FileUtilsFixture, GetDataUndoesTheScramblingOnly)
{
    const std::string key = FileUtils::getEncryptKey();
    std::string payload;
    // The products pass 255 and wrap, so the payload holds zeros and high bytes. Its 91 bytes plus
    // the 9-byte marker make the 100 stored.
    for (int i = 0; i < 91; ++i)
        payload.push_back(static_cast<char>(i * 7));
    const std::string stored = FileUtils::encryptData(payload, key);
    ASSERT_EQ(stored.size(), 100u);
    tree.write("res/scrambled.bin", stored);
    tree.write("res/plain.txt", "plain text");
    addStartupSearchPaths();

    e2d::Data bytes = FileUtils::getData("scrambled.bin", false);
    ASSERT_EQ(bytes.getSize(), 91);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.getBytes()), 91), payload);

    // With true, a zero byte is appended and counted in the size: 91 becomes 92, and the 10
    // characters of "plain text" become 11.
    e2d::Data text = FileUtils::getData("scrambled.bin", true);
    ASSERT_EQ(text.getSize(), 92);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text.getBytes()), 91), payload);
    EXPECT_EQ(text.getBytes()[91], 0);

    e2d::Data plain = FileUtils::getData("plain.txt", true);
    ASSERT_EQ(plain.getSize(), 11);
    EXPECT_STREQ(reinterpret_cast<char*>(plain.getBytes()), "plain text");
    EXPECT_EQ(FileUtils::getData("plain.txt", false).getSize(), 10);

    EXPECT_TRUE(FileUtils::getData("", false).isNull());
    EXPECT_TRUE(FileUtils::getData("missing.bin", false).isNull());

    // Every other reader hands out the bytes as stored.
    e2d::Data raw = fs->getDataFromFile("scrambled.bin");
    ASSERT_EQ(raw.getSize(), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.getBytes()), 100), stored);
}
