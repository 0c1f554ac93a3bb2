#include "network/ParsedUri.h"

#include <gtest/gtest.h>

#include <string>

using e2d::network::ParsedUri;

namespace {

struct UriCase {
    const char* text;
    bool valid;
    bool secure;
    const char* scheme;
    const char* userName;
    const char* password;
    const char* host;
    const char* hostName;
    bool hasAuthority;
    int port;
    const char* authority;
    const char* path;
    const char* query;
    const char* fragment;
    const char* pathEtc;
};

const UriCase kUriCases[] = {
    {"wss://example.org:8080/chat?x=1#top", true, true, "wss", "", "", "example.org", "example.org", true, 8080,
     "example.org:8080", "/chat", "x=1", "top", "/chat?x=1#top"},
    {"example.org:9000", true, false, "", "", "", "example.org", "example.org", true, 9000, "example.org:9000", "", "",
     "", ""},
    {"ws://[::1]:7681/socket", true, false, "ws", "", "", "[::1]", "::1", true, 7681, "[::1]:7681", "/socket", "", "",
     "/socket"},
    {"http://[fe80::1%25eth0]/", true, false, "http", "", "", "[fe80::1%25eth0]", "fe80::1%25eth0", true, 0,
     "[fe80::1%25eth0]", "/", "", "", "/"},
    {"HTTPS://Example.org/A", true, true, "https", "", "", "Example.org", "Example.org", true, 0, "Example.org", "/A",
     "", "", "/A"},
    {"ftp://user:secret@files.example.org:21/pub", true, false, "ftp", "user", "secret", "files.example.org",
     "files.example.org", true, 21, "user:secret@files.example.org:21", "/pub", "", "", "/pub"},
    {"http://user@host/", true, false, "http", "user", "", "host", "host", true, 0, "user@host", "/", "", "", "/"},
    // Without "://" the text is read as an authority: here a user and a password.
    {"mailto:someone@example.org", true, false, "", "mailto", "someone", "example.org", "example.org", true, 0,
     "mailto:someone@example.org", "", "", "", ""},
    {"urn:isbn:123?x=://", true, false, "urn", "", "", "", "", false, 0, "", "isbn:123", "x=://", "", "isbn:123?x=://"},
    {"http://host:/p", true, false, "http", "", "", "host", "host", true, 0, "host", "/p", "", "", "/p"},
    {"http://host:65535", true, false, "http", "", "", "host", "host", true, 65535, "host:65535", "", "", "", ""},
    {"http://host/p?#", true, false, "http", "", "", "host", "host", true, 0, "host", "/p", "", "", "/p"},
    {"http://host#frag?notquery", true, false, "http", "", "", "host", "host", true, 0, "host", "", "", "frag?notquery",
     "#frag?notquery"},
};

const char* const kRefusedUris[] = {
    "",
    "1http://host/",
    "ht_tp://host/",
    "http://host:70000/",
    "http://host:99999999999999999999/",
    "http://host:80x/",
    "http://[::1/",
    "http://@evil.test@example.org/",
    "http://a@b@c/",
    "http://ho st/",
    "http://host/a\r\nX-Injected: 1",
    "http://host/\x7f",
};

} // namespace

TEST(ParsedUri, CaseTable)
{
    for (const UriCase& c : kUriCases) {
        SCOPED_TRACE(c.text);
        const ParsedUri uri = ParsedUri::parse(c.text);
        ASSERT_EQ(uri.valid, c.valid);
        EXPECT_EQ(uri.secure, c.secure);
        EXPECT_EQ(uri.scheme, c.scheme);
        EXPECT_EQ(uri.userName, c.userName);
        EXPECT_EQ(uri.password, c.password);
        EXPECT_EQ(uri.host, c.host);
        EXPECT_EQ(uri.hostName, c.hostName);
        EXPECT_EQ(uri.hasAuthority, c.hasAuthority);
        EXPECT_EQ(uri.port, c.port);
        EXPECT_EQ(uri.authority, c.authority);
        EXPECT_EQ(uri.path, c.path);
        EXPECT_EQ(uri.query, c.query);
        EXPECT_EQ(uri.fragment, c.fragment);
        EXPECT_EQ(uri.pathEtc, c.pathEtc);
    }
}

TEST(ParsedUri, RefusalsLeaveNothingBehind)
{
    for (const char* text : kRefusedUris) {
        SCOPED_TRACE(text);
        const ParsedUri uri = ParsedUri::parse(text);
        EXPECT_FALSE(uri.valid);
        EXPECT_FALSE(uri.secure);
        EXPECT_FALSE(uri.hasAuthority);
        EXPECT_EQ(uri.port, 0);
        EXPECT_EQ(uri.scheme + uri.host + uri.hostName + uri.path + uri.query + uri.fragment + uri.authority +
                      uri.pathEtc + uri.userName + uri.password,
                  "");
    }
}

TEST(ParsedUri, LongTextsAreBoundedNotCrashed)
{
    const std::string longPath = "http://host/" + std::string(8000, 'a');
    EXPECT_TRUE(ParsedUri::parse(longPath).valid);
    const std::string tooLong = "http://host/" + std::string(9000, 'a');
    EXPECT_FALSE(ParsedUri::parse(tooLong).valid);
}
