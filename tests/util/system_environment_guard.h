// Lets one test replace members of the process-wide system environment and puts the previous
// one back after it.
#pragma once

#include "util/system_environment.h"

namespace velka::test {

class SystemEnvironmentGuard {
public:
    SystemEnvironmentGuard() : saved_(systemEnvironment()) {}
    ~SystemEnvironmentGuard() { systemEnvironment() = saved_; }
    SystemEnvironmentGuard(const SystemEnvironmentGuard&) = delete;
    SystemEnvironmentGuard& operator=(const SystemEnvironmentGuard&) = delete;

    SystemEnvironment& operator*() { return systemEnvironment(); }
    SystemEnvironment* operator->() { return &systemEnvironment(); }

private:
    SystemEnvironment saved_;
};

}  // namespace velka::test
