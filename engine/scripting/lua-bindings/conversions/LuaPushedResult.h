#pragma once
// The result of a native function that leaves its one script value on the
// script stack itself (a value only scripts hold, such as a table): the
// generated binding returns that value and pushes nothing of its own.

namespace e2d {

struct LuaPushedResult {};

} // namespace e2d
