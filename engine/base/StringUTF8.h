#pragma once
// A text edited character by character (the text-input field inserts and
// deletes whole characters). Each character keeps its own UTF-8 bytes.

#include <cstddef>
#include <string>
#include <vector>

namespace e2d {
namespace StringUtils {

class StringUTF8 {
public:
    using CharUTF8 = std::string;

    StringUTF8() = default;
    // As replace().
    explicit StringUTF8(const std::string& text);

    // Splits text (up to its first NUL byte) into characters. Text holding any
    // ill-formed sequence leaves the list empty.
    void replace(const std::string& text);

    std::size_t length() const { return _chars.size(); }
    std::string getAsCharSequence() const;

    // False when pos is not a character position.
    bool deleteChar(std::size_t pos);
    // Inserts before the character at pos (appends when pos == length()).
    // False, changing nothing, when pos is past the end or text is ill-formed.
    bool insert(std::size_t pos, const std::string& text);

    const std::vector<CharUTF8>& getString() const { return _chars; }

private:
    // Empty when text is empty or ill-formed.
    static std::vector<CharUTF8> split(const std::string& text);

    std::vector<CharUTF8> _chars;
};

} // namespace StringUtils
} // namespace e2d
