// The document-window tests' fixture: a main window over a temporary
// settings folder, and white pictures to open.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/base/text.h"
#include "engine/formats/image/png_file.h"
#include "engine/image/image.h"
#include "engine/input/event_thread.h"
#include "platform/vcl/forms.h"
#include "tests/support/test_support.h"

// Waits (at most 5 s) until the window's input thread has replayed its queue.
inline void WaitForTheQueue(TMDIChild* child) {
    for (int i = 0; i < 1000 && child->EventThread()->Processing(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class DocWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TMainForm(&app); });
        app.CreateForm(FormLast);
    }
    void TearDown() override {
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormLast = nullptr;
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
    }
    // A white PNG of w × h in the temporary folder.
    std::wstring WhitePng(const std::string& name, int w, int h) {
        neet::CImage32 image;
        image.Resize(w, h);
        image.Fill(neet::TBpp32(0xFFFFFFFFu));
        const std::wstring path = neet::utf8_to_unicode((std::filesystem::path(home_) / name).string());
        EXPECT_TRUE(SavePng24(path, &image, nullptr, nullptr));
        return path;
    }
    TMDIChild* Child(int i) { return dynamic_cast<TMDIChild*>(MainForm->MDIChildren(i)); }
    std::string home_;
};
