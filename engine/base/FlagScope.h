#pragma once
// Holds a flag raised for the life of a scope: the mark of work under way
// that code reached again from inside it reads to stop.

namespace e2d {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : _flag(flag) { _flag = true; }
    ~FlagScope() { _flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& _flag;
};

} // namespace e2d
