#pragma once
// Checked access to .csb buffers and language files, which arrive from
// outside: every buffer passes the flatbuffers verifier before any field is
// read. The layout tree is verified with its options tables left opaque;
// whoever reads an options table verifies it with the same verifier
// (NodeReaderProtocol::verifyOptionsTable).

#include "editor-support/studio/CsbLayout_generated.h"
#include "editor-support/studio/LanguageFile_generated.h"

#include <cstddef>
#include <string>

namespace studio {

class CsbFile {
public:
    // Deeper than any layout an editor writes (about two tables a level),
    // shallow enough for the recursive tree walk.
    static constexpr unsigned int kMaxDepth = 256;
    // Tables one verifier may visit. Tables may be shared (a child list
    // naming one subtree many times), and each visit counts: the budget
    // follows the buffer, one visit per kBytesPerTable bytes (a table takes
    // at least its 4-byte offset to the vtable), at least kMinTables and at
    // most kMaxTables. So a few kilobytes cannot stand for thousands of
    // nodes or key frames.
    static constexpr unsigned int kMaxTables = 1000000;
    static constexpr unsigned int kMinTables = 64;
    static constexpr std::size_t kBytesPerTable = 4;

    // The verifier options for a studio buffer of `size` bytes.
    static flatbuffers::Verifier::Options verifierOptions(std::size_t size);

    // The root of a verified layout buffer, or null with one log line naming
    // `what` (a file name) when the bytes are not a well-formed layout.
    static const csb::CsbRoot* layoutRoot(const unsigned char* bytes, std::size_t size, const std::string& what);

    // The root of a verified language file, or null with one log line.
    static const csb::LanguageFileRoot* languageRoot(const unsigned char* bytes, std::size_t size,
                                                     const std::string& what);

    // Text of a string field; absent reads as empty.
    static std::string text(const flatbuffers::String* value) { return value ? value->str() : std::string(); }
};

} // namespace studio
