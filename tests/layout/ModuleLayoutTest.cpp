// The tree's own rules, read from the sources and from what CMake knows of
// each module (module-deps.txt: target, folder, link libraries):
// - each engine module's README names exactly its link libraries on its
//   "Depends on" line (modules as `engine/<folder>`, packages by their CMake
//   target such as `ZLIB::ZLIB`);
// - no two modules depend on each other, directly or not;
// - an engine module includes only its own headers and those of the modules
//   it depends on;
// - portable code includes no header of a platform port folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One line of the module list. `libraries` keeps the names as linked, so targets of other modules
// and package targets such as `ZLIB::ZLIB` stand side by side; looking a name up in `byTarget`
// tells them apart.
struct Module {
    std::string target;
    std::string folder; // relative to the source root, e.g. "engine/2d"
    std::vector<std::string> libraries;
};

// Splits each line at its first two tabs into target and folder, then the rest at white space into
// libraries. A line without a folder field is skipped. A list that cannot be opened gives an empty
// vector, which SetUp reports as a failure.
std::vector<Module> readModules()
{
    std::vector<Module> modules;
    std::ifstream in(E2D_MODULE_DEPS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Module m;
        if (!std::getline(fields, m.target, '\t') || !std::getline(fields, m.folder, '\t'))
            continue;
        std::string libraries;
        // The result goes unchecked on purpose of the format: with no third field the string stays
        // empty and the module is kept with no libraries.
        std::getline(fields, libraries);
        std::istringstream words(libraries);
        for (std::string word; words >> word;)
            m.libraries.push_back(word);
        modules.push_back(m);
    }
    return modules;
}

// A file that cannot be opened reads as empty text, the same as an empty file, so callers that
// need to tell the two apart must check for existence first.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test:
// "engine/2d" passes, "game/engine/x" does not.
bool isEngineModule(const Module& m)
{
    return m.folder.rfind("engine/", 0) == 0;
}

// The set hands out its names in sorted order, so a failure message reads the same on each run.
std::string join(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : ", ") + n;
    return text.empty() ? "(nothing)" : text;
}

// Loads the module list afresh for each test and offers the queries the rules are built from: who
// owns an include, what a module reaches through its links, and which source files are its own.
class ModuleLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modules = readModules();
        // A fatal failure here keeps the test body from running; with an empty list the loops over
        // modules would check nothing and pass.
        ASSERT_FALSE(modules.empty()) << "no modules listed in " << E2D_MODULE_DEPS_FILE;
        for (const Module& m : modules)
            byTarget[m.target] = &m;
    }

    // The module whose folder holds the include path (e.g. "2d/core/Node.h"
    // → engine/2d), or null. Headers resolve below engine/ and game/.
    const Module* moduleOfInclude(const std::string& include) const
    {
        const Module* best = nullptr;
        for (const Module& m : modules) {
            for (const char* root : {"engine/", "game/"}) {
                if (m.folder.rfind(root, 0) != 0)
                    continue;
                // The closing slash makes the match end at a folder name: "engine/2d" becomes
                // "2d/", which fits "2d/core/Node.h" but not "2dx/Node.h".
                const std::string relative = m.folder.substr(std::string(root).size()) + "/";
                // The longest folder wins, so a module nested in another one owns its headers:
                // with "engine/a" and "engine/a/b" listed, "a/b/C.h" belongs to the second
                // whatever their order in the list.
                if (include.rfind(relative, 0) == 0 && (!best || m.folder.size() > best->folder.size()))
                    best = &m;
            }
        }
        return best;
    }

    // Every module target reachable from `target` through link libraries.
    std::set<std::string> reachable(const std::string& target) const
    {
        // Both the result and the record of visited modules. The starting target is not entered up
        // front, so it turns up here only when a chain of links leads back to it; the cycle test
        // rests on that.
        std::set<std::string> seen;
        std::function<void(const std::string&)> walk = [&](const std::string& t) {
            auto it = byTarget.find(t);
            if (it == byTarget.end())
                return;
            // Names that are no module, such as packages, are left out of the result. A target is
            // walked only when first inserted, which ends the recursion even on a cycle: for A
            // linking B and B linking A, the walk from A collects B, then A, and stops.
            for (const std::string& lib : it->second->libraries)
                if (byTarget.count(lib) && seen.insert(lib).second)
                    walk(lib);
        };
        walk(target);
        return seen;
    }

    // The module's own sources: its folder without the folders of other
    // modules below it and without the platform ports this build leaves out.
    std::vector<fs::path> sourcesOf(const Module& m) const
    {
        const fs::path root = fs::path(E2D_SOURCE_ROOT) / m.folder;
        std::vector<fs::path> files;
        // Written with an explicit iterator because disable_recursion_pending must be called on
        // the iterator itself, which a range-based loop would hide.
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory()) {
                // Taken from the source root and with forward slashes, the form the module list
                // uses, so that it can be compared with `folder` on each platform.
                const std::string relative = fs::relative(it->path(), E2D_SOURCE_ROOT).generic_string();
                const bool otherModule =
                    std::any_of(modules.begin(), modules.end(), [&](const Module& o) { return o.folder == relative; });
                if (otherModule || isOtherPort(relative))
                    it.disable_recursion_pending();
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (ext == ".h" || ext == ".cpp")
                files.push_back(it->path());
        }
        return files;
    }

    // True just for the top folder of a port other than the one being built. A deeper folder, with
    // a further slash after the port name, gives false; the walk in sourcesOf does not get that
    // far, as it turns back at the port's top folder.
    static bool isOtherPort(const std::string& folder)
    {
        const std::string prefix = "engine/platform/";
        if (folder.rfind(prefix, 0) != 0)
            return false;
        const std::string port = folder.substr(prefix.size());
        return port.find('/') == std::string::npos && port != E2D_PLATFORM_NAME;
    }

    // Reads line by line and looks only at the text, so an include in an inactive #if branch
    // counts too. Includes in angle brackets do not match and are not checked.
    static std::vector<std::string> quotedIncludes(const fs::path& file)
    {
        static const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
        std::vector<std::string> includes;
        std::ifstream in(file);
        std::smatch match;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, match, includeLine))
                includes.push_back(match[1]);
        return includes;
    }

    std::vector<Module> modules;
    // Points into `modules`: it may be filled only once that vector is complete, because a growing
    // vector moves its elements and would leave these pointers dangling.
    std::map<std::string, const Module*> byTarget;
};

// Turns both sides into sets of link names and compares them in both directions. Folders named in
// the README are translated to their targets first, since CMake's list holds targets.
TEST_F(ModuleLayoutTest, EachReadmeNamesItsModulesLinkLibraries)
{
    static const std::regex quoted("`([^`]+)`");
    static const std::regex moduleFolder(R"(^engine/[A-Za-z0-9_/-]+$)");
    static const std::regex packageTarget(R"(^[A-Za-z0-9_]+::[A-Za-z0-9_+-]+$)");
    // Counts the modules that got through to the comparison, so that a list without engine modules
    // fails instead of passing unchecked.
    int checked = 0;
    for (const Module& m : modules) {
        if (!isEngineModule(m))
            continue;
        const fs::path readme = fs::path(E2D_SOURCE_ROOT) / m.folder / "README.md";
        ASSERT_TRUE(fs::exists(readme)) << m.folder << " has no README.md";
        std::istringstream lines(readFile(readme));
        std::string dependsOn;
        // Only the first line with the marker is read, so the whole dependency list has to stand
        // on that one line.
        for (std::string line; std::getline(lines, line);)
            if (line.find("Depends on:") != std::string::npos) {
                dependsOn = line;
                break;
            }
        ASSERT_FALSE(dependsOn.empty()) << readme << " has no \"Depends on:\" line";

        std::set<std::string> named;
        for (auto it = std::sregex_iterator(dependsOn.begin(), dependsOn.end(), quoted); it != std::sregex_iterator();
             ++it) {
            const std::string token = (*it)[1];
            // A quoted token in neither form, for instance a file name like `Node.h`, is taken as
            // prose and ignored.
            if (std::regex_match(token, moduleFolder)) {
                auto found =
                    std::find_if(modules.begin(), modules.end(), [&](const Module& o) { return o.folder == token; });
                if (found == modules.end())
                    ADD_FAILURE() << readme << " names `" << token << "`, which is no module";
                else
                    named.insert(found->target);
            } else if (std::regex_match(token, packageTarget)) {
                named.insert(token);
            }
        }
        // set_difference needs sorted input, which the sets provide, and repeated libraries
        // collapse. With A and B linked but B and C named, `missing` becomes A and `extra` becomes
        // C.
        const std::set<std::string> linked(m.libraries.begin(), m.libraries.end());
        std::set<std::string> missing, extra;
        std::set_difference(linked.begin(), linked.end(), named.begin(), named.end(),
                            std::inserter(missing, missing.end()));
        std::set_difference(named.begin(), named.end(), linked.begin(), linked.end(),
                            std::inserter(extra, extra.end()));
        EXPECT_TRUE(missing.empty() && extra.empty())
            << readme << ": the \"Depends on\" line differs from CMake.\n  not named: " << join(missing)
            << "\n  named but not linked: " << join(extra);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// Unlike the README and include rules, this one covers each listed module, game modules included.
TEST_F(ModuleLayoutTest, NoModuleDependsOnItself)
{
    for (const Module& m : modules)
        EXPECT_EQ(reachable(m.target).count(m.target), 0u) << m.target << " is part of a dependency cycle";
}

TEST_F(ModuleLayoutTest, EngineModulesIncludeOnlyWhatTheyLinkTo)
{
    for (const Module& m : modules) {
        if (!isEngineModule(m))
            continue;
        // Indirect links count as well: if A links B and B links C, A may include headers of C.
        const std::set<std::string> allowed = reachable(m.target);
        for (const fs::path& file : sourcesOf(m)) {
            for (const std::string& include : quotedIncludes(file)) {
                const Module* owner = moduleOfInclude(include);
                // Headers outside the listed modules, such as one named relative to the including
                // file, have no owner and pass. Comparing addresses works because both pointers
                // refer to elements of `modules`.
                if (!owner || owner == &m)
                    continue;
                EXPECT_TRUE(allowed.count(owner->target))
                    << fs::relative(file, E2D_SOURCE_ROOT).generic_string() << " includes \"" << include << "\" of "
                    << owner->target << ", which " << m.target << " does not link";
            }
        }
    }
}

TEST_F(ModuleLayoutTest, PortableCodeIncludesNoPortHeader)
{
    const fs::path root(E2D_SOURCE_ROOT);
    std::vector<std::string> ports;
    // The ports come from the folders on disk, so a new port is covered without a change here, and
    // the port being built is forbidden to portable code like the others.
    for (const auto& entry : fs::directory_iterator(root / "engine/platform"))
        if (entry.is_directory())
            ports.push_back("platform/" + entry.path().filename().string() + "/");
    ASSERT_FALSE(ports.empty());
    for (const char* top : {"engine", "game"}) {
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            const std::string relative = fs::relative(it->path(), root).generic_string();
            if (it->is_directory()) {
                // Only folders below engine/platform are skipped; files lying directly in it are
                // portable code and are still checked.
                if (relative.rfind("engine/platform/", 0) == 0)
                    it.disable_recursion_pending(); // a port may include its own headers
                continue;
            }
            const std::string ext = it->path().extension().string();
            if (ext != ".h" && ext != ".cpp")
                continue;
            for (const std::string& include : quotedIncludes(it->path()))
                for (const std::string& port : ports)
                    EXPECT_NE(include.rfind(port, 0), 0u)
                        << relative << " includes the port header \"" << include << "\"";
        }
    }
}

} // namespace
