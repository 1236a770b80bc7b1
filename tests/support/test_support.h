// Shared helpers of the test programs.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kvtest {

// Sets (or, for a null value, unsets) an environment variable for the length
// of a scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The folder of this test run: the settings (ConfigHome), the runtime folder
// that XDG_RUNTIME_DIR points at and the temporary folder that TMPDIR points
// at live in it, and the test main removes it at the end.
const std::string& TestRoot();

// The folder that XDG_CONFIG_HOME points at for this test run.
const std::string& ConfigHome();

// A fresh, empty temporary folder under the run's own temporary root.
std::string MakeTempDir();

}  // namespace kvtest
