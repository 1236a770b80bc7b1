// Shared helpers of the test programs.
#pragma once

#include <string>

namespace kvtest {

// The temporary folder that XDG_CONFIG_HOME points at for this test run.
const std::string& ConfigHome();

// A fresh, empty temporary folder under the run's own temporary root.
std::string MakeTempDir();

}  // namespace kvtest
