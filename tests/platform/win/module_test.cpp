/*
 * Tests the pseudo-module registry. DefineModule registers exports under a name, LoadLibraryW
 * matches that name ignoring case and counts loads, and GetProcAddress resolves only while loaded.
 * Each FreeLibrary drops one load, and an availability callback can refuse loading. The last test
 * checks that the pointer functions of user32.dll always resolve.
 */
#include "platform/win/module.h"

#include <gtest/gtest.h>

namespace {

int Answer() { return 42; }

TEST(PseudoModules, LoadByNameCountAndRelease) {
    win::ModuleDefinition def;
    def.exports = {{"Answer", reinterpret_cast<win::FARPROC>(&Answer)}};
    bool available = true;
    def.available = [&] { return available; };
    // DefineModule returns the definition it replaced; empty exports means the name had none.
    EXPECT_TRUE(win::DefineModule(L"Test.DLL", def).exports.empty());

    EXPECT_EQ(win::LoadLibraryW(L"nothing.dll"), 0u);
    EXPECT_EQ(win::GetModuleHandleW(L"test.dll"), 0u);
    const win::HMODULE a = win::LoadLibraryW(L"test.dll");  // names ignore case
    // A second load returns the same handle and raises the count to two.
    const win::HMODULE b = win::LoadLibraryW(L"TEST.dll");
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a, b);
    auto answer = reinterpret_cast<int (*)()>(win::GetProcAddress(a, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(win::GetProcAddress(a, "Other"), nullptr);
    EXPECT_TRUE(win::FreeLibrary(a));
    // One load remains after the first FreeLibrary, so the module stays found.
    EXPECT_EQ(win::GetModuleHandleW(L"test.dll"), a);  // one load left
    EXPECT_TRUE(win::FreeLibrary(b));
    // With the count at zero, a further FreeLibrary fails.
    EXPECT_FALSE(win::FreeLibrary(b));
    EXPECT_EQ(win::GetModuleHandleW(L"test.dll"), 0u);
    EXPECT_EQ(win::GetProcAddress(a, "Answer"), nullptr);  // not loaded

    // available is captured by reference and read at each load, so this change refuses the next
    // one.
    available = false;
    EXPECT_EQ(win::LoadLibraryW(L"test.dll"), 0u);
}

TEST(PseudoModules, PointerFunctionsAlwaysLoad) {
    const win::HMODULE user32 = win::LoadLibraryW(L"user32.dll");
    ASSERT_NE(user32, 0u);
    for (const char* name : {"GetPointerType", "GetPointerPenInfo", "GetPointerTouchInfo"})
        EXPECT_NE(win::GetProcAddress(user32, name), nullptr) << name;
    win::FreeLibrary(user32);
}

}  // namespace
