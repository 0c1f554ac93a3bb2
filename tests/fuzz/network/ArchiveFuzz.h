#pragma once
// One fuzz input through the archive extractor: the bytes are written as a
// package and unpacked into a fresh folder. Whatever happens, nothing may
// appear beside that folder, what is inside may only be plain folders and
// files, a refused archive leaves nothing at all, and an accepted one never
// unpacks to more than deflate's best ratio allows. Shared by the libFuzzer
// target and the corpus replay test.

#include "network/ArchiveExtractor.h"
#include "support/TempTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// "" when the input behaved, else what went wrong.
inline std::string runArchiveInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    const e2d::test::TempTree tree;
    const fs::path root(tree.root());
    const fs::path package = root / "package.zip";
    if (FILE* file = std::fopen(package.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::string error;
    const bool extracted = e2d::extension::ArchiveExtractor::extract(package.string(), (root / "out").string(), &error);
    std::string problem;
    if (!extracted && error.empty())
        problem = "a refused archive without a reason";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "package.zip" && name != "out")
            problem = "something was written beside the folder: " + name;
    }
    uint64_t unpacked = 0;
    for (auto it = fs::recursive_directory_iterator(root / "out", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (!fs::is_regular_file(status) && !fs::is_directory(status))
            problem = "an unpacked entry is neither a file nor a folder: " + it->path().string();
        if (!extracted)
            problem = "a refused archive left " + it->path().string();
        if (fs::is_regular_file(status))
            unpacked += fs::file_size(it->path(), ec);
    }
    if (!extracted && fs::exists(root / "out", ec))
        problem = "a refused archive left its folder";
    if (unpacked > static_cast<uint64_t>(size) * 1032u)
        problem = "more unpacked than deflate can stand for: " + std::to_string(unpacked) + " bytes";
    return problem;
}
