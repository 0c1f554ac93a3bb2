#include "support/TempTree.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2d::test {

namespace {

int removeTreeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

} // namespace

TempTree::TempTree()
{
    char pattern[] = "/tmp/e2d-test-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    _root = std::string(pattern) + "/";
}

TempTree::~TempTree()
{
    ::nftw(_root.c_str(), removeTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempTree::makeDir(const std::string& relative) const
{
    std::string full = _root + relative;
    for (size_t i = _root.size(); i <= full.size(); ++i) {
        if (i == full.size() || full[i] == '/')
            ::mkdir(full.substr(0, i).c_str(), 0755);
    }
}

void TempTree::write(const std::string& relative, const std::string& bytes) const
{
    size_t slash = relative.rfind('/');
    if (slash != std::string::npos)
        makeDir(relative.substr(0, slash));
    std::ofstream out(_root + relative, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + relative);
}

std::string TempTree::read(const std::string& absolutePath)
{
    std::ifstream in(absolutePath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempTree::exists(const std::string& absolutePath)
{
    struct stat st;
    return ::stat(absolutePath.c_str(), &st) == 0;
}

} // namespace e2d::test
