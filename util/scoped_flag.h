// A flag that is true for as long as a scope runs: a run in progress, a reload under way.
// The flag is reset on every way out of the scope, exceptions included.
#pragma once

namespace velka {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace velka
