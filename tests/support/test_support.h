// Shared helpers of the test programs.
#pragma once

#include <string>

namespace kvtest {

// The folder of this test run: the settings (ConfigHome), the runtime folder
// that XDG_RUNTIME_DIR points at and the temporary folder that TMPDIR points
// at live in it, and the test main removes it at the end.
const std::string& TestRoot();

// The folder that XDG_CONFIG_HOME points at for this test run.
const std::string& ConfigHome();

// A fresh, empty temporary folder under the run's own temporary root.
std::string MakeTempDir();

}  // namespace kvtest
