#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kvtest {

namespace {

std::string MakeDir(const std::string& pattern) {
    std::string tmpl = (std::filesystem::temp_directory_path() / pattern).string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

}  // namespace

const std::string& ConfigHome() {
    static const std::string dir = MakeDir("kovrin-test-config-XXXXXX");
    return dir;
}

std::string MakeTempDir() { return MakeDir("kovrin-test-XXXXXX"); }

}  // namespace kvtest
