/*
 * Vets a relative name before it is joined to a folder: unsafeNameReason makes the decision,
 * isSafeRelativeName logs it, and joinSafeName turns a refusal into an empty string.
 */
#include "platform/SafeName.h"

#include "base/Log.h"

namespace e2d {

const char* unsafeNameReason(const std::string& name)
{
    if (name.empty())
        return "it is empty";
    if (name[0] == '/')
        return "it is absolute";
    if (name.find('\\') != std::string::npos)
        return "it holds a backslash";
    if (name.find('\0') != std::string::npos)
        return "it holds a NUL byte";
    size_t start = 0;
    // A start equal to the size is still a valid position for compare, so "a/" ends on an empty
    // last component.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Whole components are compared: "a/../b" is refused, "a..b" passes.
        if (name.compare(start, end - start, "..") == 0)
            return "it climbs out of its folder with \"..\"";
        start = end + 1;
    }
    return nullptr;
}

bool isSafeRelativeName(const std::string& name)
{
    const char* reason = unsafeNameReason(name);
    if (reason) {
        // Print only up to a NUL so the line stays readable.
        log("refusing file name '%s': %s", name.c_str(), reason);
        return false;
    }
    return true;
}

std::string joinSafeName(const std::string& folder, const std::string& name)
{
    if (!isSafeRelativeName(name))
        return std::string();
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace e2d
