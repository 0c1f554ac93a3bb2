#pragma once
// The encrypted script form, made the way the packaging tools make it, so
// tests can build encrypted scripts from plain text.

#include <string>

namespace e2d::test {

// Reference block encryptor, written from the published algorithm: the
// plain bytes zero-padded to whole words, then one word holding the length.
std::string referenceEncrypt(const std::string& plain, const std::string& key);

// The sign followed by the encrypted bytes.
std::string signedScript(const std::string& plain, const std::string& key, const std::string& sign);

} // namespace e2d::test
