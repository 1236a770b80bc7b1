// A main window with one document window on a document made in code, for
// the File and Edit command tests. The main window records the update words
// it is asked to refresh by.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/input/canvas.h"
#include "engine/input/manager.h"
#include "platform/vcl/testing.h"
#include "tests/support/test_support.h"

namespace kvtest {

class TFlagMainForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    void FormUpdate(std::int32_t flags) override {
        updates.push_back(flags);
        TMainForm::FormUpdate(flags);
    }
    std::vector<std::int32_t> updates;
};

class ShellDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = MakeTempDir();
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        vcl::TApplication& app = vcl::Application();
        app.CreateForm(MainForm, [&app] { return new TFlagMainForm(&app); });
        app.CreateForm(FormLast);
    }
    void TearDown() override {
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormLast = nullptr;
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
    }
    // A document of w × h with one layer of the kind, in a new window.
    TMDIChild* Open(int w, int h, neet::TLayerType kind, int dpi = 600) {
        return MainForm->AfterCreateNewChild(neet::AM()->CreateCore(w, h, kind, dpi));
    }
    static neet::CMangaEngine* Doc(TMDIChild* child) { return child->DocCanvas()->Core(); }
    static neet::CMangaEvent* Event(TMDIChild* child) { return child->DocCanvas()->Event(); }
    TFlagMainForm* Main() { return static_cast<TFlagMainForm*>(MainForm); }
    std::string home_;
};

}  // namespace kvtest
