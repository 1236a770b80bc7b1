// Every test program runs headless: offscreen Qt, settings in a temporary folder.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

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

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string home = kvtest::ConfigHome();
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
