// A started main window with the layer merge dialog, and documents made for
// a test in document windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/common/panel_calls.h"
#include "app/docwindow/doc_window.h"
#include "app/panels/layer_merge_form.h"
#include "app/shell/form_last.h"
#include "app/shell/main_form.h"
#include "engine/base/message.h"
#include "engine/base/tool_state.h"
#include "engine/document/align.h"
#include "engine/document/engine.h"
#include "engine/document/undo.h"
#include "engine/input/canvas.h"
#include "engine/input/event.h"
#include "engine/input/manager.h"
#include "tests/support/test_support.h"

class ShellTest : public ::testing::Test {
public:
    // A document window on a new w × h document with one layer of the kind.
    neet::CMangaEngine* NewDocument(int w, int h, neet::TLayerType kind) {
        TMDIChild* child = MainForm->CreateMDIChild(nullptr);
        EXPECT_NE(child, nullptr);
        neet::CMangaEngine* core = neet::AM()->CreateCore(w, h, kind, 350);
        child->SetCore(core);
        MainForm->InitChild(child);
        return core;
    }
    neet::CMangaEvent* Event() { return MainForm->AC()->DocCanvas()->Event(); }
    neet::CMangaEngine* Core() { return MainForm->AC()->DocCanvas()->Core(); }
    // The label of the record the next undo takes back; "" for none.
    std::string LastLabel() {
        neet::TUndoData* top = Event()->Undo()->NextUndo();
        return top == nullptr ? std::string() : top->label;
    }

protected:
    void SetUp() override {
        home_ = kvtest::MakeTempDir();
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        neet::SetSLocale(1);
        vcl::Application().CreateForm(MainForm, [] { return new TMainForm(&vcl::Application()); });
        vcl::Application().CreateForm(FormLayerMerge);
        vcl::Application().CreateForm(FormLast);
        neet::MangaTool()->SetBrushPen();
        neet::AM()->Align()->SetShape(neet::AlignShapeOff);
        neet::AM()->Align()->SetBrush(neet::AlignBrushOff);
    }
    void TearDown() override {
        vcl::Application().DestroyComponents();
        MainForm = nullptr;
        FormLast = nullptr;
        FormLayerMerge = nullptr;
        setenv("XDG_CONFIG_HOME", kvtest::ConfigHome().c_str(), 1);
        PanelCalls() = TPanelCalls();
        neet::SetSLocale(0);
        neet::MangaTool()->SetBrushPen();
    }
    std::string home_;
};
