// Every test program runs headless: offscreen Qt, settings, the instance
// lock and temporary files in a fresh folder of its own, and no dialog ever
// waiting for a person (vcl::testing).
#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "engine/input/command_hooks.h"
#include "platform/vcl/testing.h"
#include "tests/support/test_support.h"

// Options of the sanitizer build, compiled into every test program so that a
// test run by hand reports exactly as under CTest: leaks are checked at exit,
// a stack frame used after its return and a global read before its
// initialisation are caught, an allocation that cannot be had returns null as
// it does in the normal build (the code under test handles that), and a UBSan
// report (which stops the program) comes with its stack. The normal build
// never calls these.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:"
           "allocator_may_return_null=1";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

// A test that leaves a modal script or a box answer unused fails.
class UnusedScripts : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { vcl::testing::TearDown(); }
};

}  // namespace

int main(int argc, char** argv) {
    neet::RegisterCommandHooks();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    const std::string& root = kvtest::TestRoot();
    // Tests running side by side, also from other checkouts, never meet: each
    // program has its own settings, lock and socket folder and temporary files.
    setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
    const std::string runtime = root + "/run";
    const std::string tmp = root + "/tmp";
    mkdir(runtime.c_str(), 0700);
    mkdir(tmp.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    QApplication app(argc, argv);
    vcl::testing::Enable([](const std::string& fault) { ADD_FAILURE() << fault; });
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new UnusedScripts);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return rc;
}
