// Helpers of the brush script tests: scripts written into the test run's
// script folder (under its XDG_CONFIG_HOME), a canvas whose brush runs them,
// and a short time limit for the tests that run into it.
//
// Scripts report values by raising them as the error of main or last with
// level 0 (error(text, 0)), which arrives unchanged in the brush's errorText.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/text.h"
#include "engine/brush/brush_script.h"
#include "engine/brush/manga_brush.h"
#include "tests/engine/brush/brush_test_support.h"

namespace kvtest {

// The script folder of this run, set as the host's root.
inline std::wstring ScriptRoot() {
    const std::wstring root = neet::CBrushScript::DefaultRoot();
    std::filesystem::create_directories(neet::unicode_to_utf8(root));
    neet::CBrushScript::SetRoot(root);
    return root;
}

// Writes a script file into the script folder; returns its bare name.
inline std::wstring WriteScript(const std::string& name, const std::string& text) {
    const std::wstring root = ScriptRoot();
    std::ofstream(neet::unicode_to_utf8(root) + name, std::ios::binary) << text;
    return neet::utf8_to_unicode(name);
}

// A 300 × 260 canvas whose brush is a script brush running `name`.
struct ScriptCanvas : BrushCanvas {
    explicit ScriptCanvas(const std::wstring& name, int depth = 32, bool withMask = false) {
        brushInfo.SetProgram();
        brushInfo.scriptFile = name;
        brush.SetType(neet::BRUSH_PROGRAM);
        Bind(depth, withMask);
    }

    // Runs main once at (x, y) with the pressure, as the first dab of a
    // one-segment stroke (a new stroke: the script is loaded afresh) or as a
    // later dab of the same stroke. True when the dab counts as drawn.
    bool Dab(double x, double y, double pressure = 1.0, bool first = true) {
        stroke.points = {neet::CStrokePoint(x, y, pressure, 0, 0), neet::CStrokePoint(x + 4, y, pressure, 0, 0)};
        neet::CMangaBrushParam param(&stroke, &info, 5, 2.5);
        param.radius = 4;
        brush.SetFirstPut(first);
        bool drawn = false;
        brush.DrawProgram(&param, 0, 0.0, drawn);
        return drawn;
    }
    bool NextDab(double x, double y, double pressure = 1.0) { return Dab(x, y, pressure, false); }
    // The end of the stroke at (x, y).
    void Last(double x = 0, double y = 0, double pressure = 0) {
        brush.SetFirstPut(false);
        brush.LastProgram(&stroke, &info, x, y, pressure);
    }
    const std::string& Error() const { return brush.program.errorText; }
};

// A short time limit for the tests that run into it, restored afterwards.
struct TimeLimit {
    int saved = neet::CBrushScript::TimeLimit();
    explicit TimeLimit(int ms) { neet::CBrushScript::SetTimeLimit(ms); }
    ~TimeLimit() { neet::CBrushScript::SetTimeLimit(saved); }
};

}  // namespace kvtest
