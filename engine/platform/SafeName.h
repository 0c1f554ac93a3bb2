#pragma once
// Guard for names that arrive from outside data (archive entries, downloaded
// file names, manifest paths) before they are joined to a folder of ours.
// FileUtils' own lookups do not use it: opening absolute paths is their job.

#include <string>

namespace e2d {

// True when the name stays inside whatever folder it is joined to: not empty,
// not absolute, no backslash, no NUL byte, and no ".." path component. Each
// refusal logs one line naming the input and the reason.
bool isSafeRelativeName(const std::string& name);

// The same test without the log line, for a caller that reports the refusal
// its own way: why the name would leave its folder ("it is absolute", ...),
// or null when it is safe.
const char* unsafeNameReason(const std::string& name);

// folder + name (with one "/" between them) when the name is safe, else "".
std::string joinSafeName(const std::string& folder, const std::string& name);

} // namespace e2d
