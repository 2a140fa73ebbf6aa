#pragma once
// An environment variable set or unset for the life of the guard, then put back as it was.

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class EnvironmentGuard {
public:
    // A null value unsets the variable.
    EnvironmentGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    ~EnvironmentGuard() { Set(old_ ? old_->c_str() : nullptr); }

private:
    void Set(const char* value) const {
        if (value) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace test_support
