#include "Base64DecodeFuzz.h"

#include "utils/DataBase64.h"

std::string runBase64DecodeInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = e2d::DataBase64::DecodeData(text);
    if (bytes.size() > size / 4 * 3 + 2) {
        return "more bytes than the text can carry";
    }
    // Decoding stops at the first character outside the alphabet: the part
    // before it decodes to the same bytes.
    const size_t end = text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    if (end != std::string::npos && e2d::DataBase64::DecodeData(text.substr(0, end)) != bytes) {
        return "the text after the first foreign character changed the bytes";
    }
    if (e2d::DataBase64::DecodeData(e2d::DataBase64::EncodeData(bytes)) != bytes) {
        return "encoding the bytes does not decode back to them";
    }
    return "";
}
