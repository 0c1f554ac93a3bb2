// Replays the committed fuzz corpus of the request object's header reading
// in the normal build, and checks what the common forms read as.

#include "fuzz/scripting/XhrHeadersFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(XhrHeadersCorpus, EveryInputIsConsistent)
{
    // The corpus is found from the source tree's path compiled into the test, so the working
    // directory does not matter.
    const std::filesystem::path dir = std::filesystem::path(E2D_TEST_SOURCE_DIR) / "fuzz/corpus/xhr_headers";
    int files = 0;
    // The iterator throws when the directory cannot be opened, which fails the test instead of
    // passing it with no input.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty result means the input was consistent; other text is shown along with the
        // file's path.
        EXPECT_EQ(runXhrHeadersInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without this floor an emptied corpus directory would pass, since the loop would check
    // nothing.
    EXPECT_GE(files, 5);
}

TEST(XhrHeadersCorpus, StatusLineAndFieldsReadAsScriptsSeeThem)
{
    struct Case {
        const char* text;
        const char* statusText;
        std::map<std::string, std::string> headers;
    };
    // Values keep their leading space but lose the carriage return, a repeated name keeps its last
    // value (X-A gives " 2"), and only the first colon splits a field, so the address in Location
    // stays whole.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\nContent-Type: text/html", "200 OK", {{"Content-Type", " text/html"}}},
        {"HTTP/1.1 404 not found\r\nX-A: 1\r\nX-A: 2\r\n", "404 not found", {{"X-A", " 2"}}},
        {"HTTP/1.1 204", "204", {}},
        {"HTTP/1.1 301 moved\nLocation:http://a:80/", "301 moved", {{"Location", "http://a:80/"}}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> headers;
        std::string statusText;
        e2d::LuaMinXmlHttpRequest::parseResponseHeaders(c.text, &headers, &statusText);
        EXPECT_EQ(statusText, c.statusText) << c.text;
        EXPECT_EQ(headers, c.headers) << c.text;
    }
}

} // namespace
