/*
 * Creates the run's folders with mkdtemp. TestRoot makes one uniquely named folder under the
 * system temporary path on its first call, ConfigHome makes a config folder inside it, and
 * MakeTempDir makes a new folder on each call.
 */
#include "tests/support/test_support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kvtest {

namespace {

std::string MakeDir(const std::string& pattern) {
    std::string tmpl = (std::filesystem::temp_directory_path() / pattern).string();
    // mkdtemp fills in the X suffix in place.
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

}  // namespace

const std::string& TestRoot() {
    static const std::string dir = MakeDir("kovrin-test-run-XXXXXX");
    return dir;
}

const std::string& ConfigHome() {
    static const std::string dir = [] {
        const std::string d = TestRoot() + "/config";
        mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

std::string MakeTempDir() { return MakeDir("kovrin-test-XXXXXX"); }

}  // namespace kvtest
