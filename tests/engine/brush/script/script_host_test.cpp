// The script host: finding and loading the script file, the entry points'
// errors, the parameter set, the sandbox and the time and memory limits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/base/text.h"
#include "tests/engine/brush/script/script_test_support.h"

using namespace neet;
using kvtest::ScriptCanvas;
using kvtest::WriteScript;

namespace {

// Wide names are narrowed here so they can serve as SCOPED_TRACE labels and be spliced into the
// expected narrow errorText.
std::string Utf8(const std::wstring& s) { return unicode_to_utf8(s); }

// One script is asked for in four ways, and its main raising 'found' shows which file actually
// ran; every other name must fail with a "cannot read" message.
TEST(ScriptHost, FindsTheFileByItsName) {
    const std::wstring bare = WriteScript("found.bs", "function main() error('found', 0) end");
    // Root() is joined to the name with no separator added, as the missing-file message in
    // LoadFailuresSayWhy also expects.
    const std::wstring absolute = CBrushScript::Root() + bare;
    struct Case {
        std::wstring name;
        bool loads;
    } cases[] = {
        {bare, true},             // a bare name lies in the script folder
        {absolute, true},         // a path is opened as given
        {L"a\\found.bs", false},  // so is a name with a backslash anywhere
        {L"sub/found.bs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        // Each canvas is a new script brush, so its first Dab is a new stroke and loads the script
        // afresh.
        ScriptCanvas canvas(c.name);
        canvas.Dab(10, 10);
        EXPECT_EQ(canvas.brush.luaLoaded, c.loads);
        if (c.loads)
            EXPECT_EQ(canvas.Error(), "found");
        else
            EXPECT_NE(canvas.Error().find("cannot read"), std::string::npos) << canvas.Error();
    }
    // Without a script folder every name is opened unchanged.
    CBrushScript::SetRoot(L"");
    // With the root cleared, the bare name no longer leads to the file written into the script
    // folder, so loading fails.
    ScriptCanvas canvas(bare);
    canvas.Dab(10, 10);
    EXPECT_FALSE(canvas.brush.luaLoaded);
    // The root is static state shared by every test, so it is restored here before any later test
    // writes or loads a script.
    kvtest::ScriptRoot();
}

TEST(ScriptHost, LoadFailuresSayWhy) {
    WriteScript("syntax.bs", "function main(\n  bs_rect(");
    // A file whose start marks it as a binary chunk, padded with zeros; the host refuses it with a
    // message naming it precompiled.
    WriteScript("binary.bs", std::string("\x1bLua\x51") + std::string(40, '\0'));
    // Kept out of the cases: an empty file loads, unlike the others.
    WriteScript("empty.bs", "");
    struct Case {
        std::wstring name;
        std::string text;  // a part of errorText; empty: errorText is empty
    } cases[] = {
        {L"", ""},
        {L"missing.bs", "cannot read the script \"" + Utf8(CBrushScript::Root()) + "missing.bs\""},
        {L"syntax.bs", ":2:"},
        {L"binary.bs", "precompiled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        ScriptCanvas canvas(c.name);
        // A script that never loads draws nothing, so the dab does not count.
        EXPECT_FALSE(canvas.Dab(10, 10));
        EXPECT_FALSE(canvas.brush.luaLoaded);
        if (c.text.empty())
            EXPECT_EQ(canvas.Error(), "");
        else
            EXPECT_NE(canvas.Error().find(c.text), std::string::npos) << canvas.Error();
        // CheckProgram says the same.
        EXPECT_FALSE(canvas.brush.CheckProgram(&canvas.stroke));
    }
    // An empty file is an empty script: it loads, and its missing main fails.
    ScriptCanvas empty(L"empty.bs");
    // The load succeeds and the dab counts, but calling the absent main reports an error
    // mentioning nil.
    EXPECT_TRUE(empty.Dab(10, 10));
    EXPECT_TRUE(empty.brush.luaLoaded);
    EXPECT_NE(empty.Error().find("nil"), std::string::npos) << empty.Error();
}

// Each case fails inside main in a different way; the message is kept in errorText while the
// stroke continues dab by dab.
TEST(ScriptHost, ErrorsOfTheEntryPointsAreKeptAndTheStrokeGoesOn) {
    struct Case {
        const char* script;
        std::string text;
    } cases[] = {
        {"function main() error({}) end", "(error object is a table value)"},
        {"function main() error(42) end", "42"},
        {"function main() local t = nil; return t.x end", "attempt to index"},
        {"function main() error('plain', 0) end", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptCanvas canvas(WriteScript("fails.bs", c.script));
        // A failing main still counts the dab as drawn.
        EXPECT_TRUE(canvas.Dab(10, 10));  // the dab counts
        EXPECT_NE(canvas.Error().find(c.text), std::string::npos) << canvas.Error();
        // An ordinary error does not stop the script; only the limits in HostileScriptsStop set
        // scriptStopped.
        EXPECT_FALSE(canvas.brush.scriptStopped);
        // A later dab of the same stroke calls main again without reloading.
        EXPECT_TRUE(canvas.NextDab(20, 10));  // main runs again
        EXPECT_FALSE(canvas.brush.CheckProgram(&canvas.stroke));
        EXPECT_NE(canvas.Error().find(c.text), std::string::npos);
    }
    ScriptCanvas good(WriteScript("good.bs", "function main(x, y, p) end"));
    EXPECT_TRUE(good.brush.CheckProgram(&good.stroke));
    // CheckProgram loads the script, runs its check and leaves no interpreter behind.
    EXPECT_EQ(good.brush.lua, nullptr);  // the check frees its interpreter
}

TEST(ScriptHost, ParametersKeepTheirSlots) {
    // Slots come from the paramN functions, which return name, two bounds and value; param2 is
    // absent, so slot 1 is a gap.
    WriteScript("params.bs",
                "function main() end\n"
                "function param1() return 'size', 80, 20, 50 end\n"
                "function param3() return 'wide', -5, 300, 7 end\n"
                "function param4() return {}, 0, 10, 3 end\n"
                "function use_base() return true end\n"
                "function default_size() return 5000, 2.5 end\n");
    CBrushInfo info;
    info.SetProgram();
    info.scriptFile = L"params.bs";
    // The stale name proves SetParam clears slots that no function fills.
    info.prop.name[1] = L"stale";
    // An empty string means the parameters were read without a load failure.
    EXPECT_EQ(CBrushScript::SetParam(&info, true), "");
    const CBrushProperty& prop = info.prop;
    EXPECT_EQ(prop.count, 4);  // up to the highest slot found
    EXPECT_EQ(prop.name[0], L"size");
    EXPECT_EQ(prop.min[0], 20);
    // The bounds returned as 80, 20 come back as min 20 and max 80.
    EXPECT_EQ(prop.max[0], 80);
    EXPECT_EQ(prop.value[0], 50);
    EXPECT_EQ(prop.name[1], L"");      // the gap stays unnamed
    EXPECT_EQ(prop.name[2], L"wide");  // param3 in slot 2, where bs_param3 reads it
    EXPECT_EQ(prop.min[2], 0);
    // param3's bounds -5 and 300 are held to 0 and 100.
    EXPECT_EQ(prop.max[2], 100);
    EXPECT_EQ(prop.value[2], 7);
    EXPECT_EQ(prop.name[3], L"");  // a name that is no string
    EXPECT_TRUE(info.useBase);
    // default_size's 5000 is held to 2000 and sets R too, and its 2.5 is held to 1.0 for minR.
    EXPECT_EQ(info.size, 2000.0);
    EXPECT_EQ(info.R, 2000.0);
    EXPECT_EQ(info.minR, 1.0);

    // bs_paramN reads slot N - 1 of a loaded script.
    ScriptCanvas canvas(WriteScript("reads.bs", "function main() error(bs_param1() .. ' ' .. bs_param3(), 0) end"));
    // The brush reads its parameters from the canvas's brushInfo, so the slots computed above are
    // copied in; slots 0 and 2 hold 50 and 7.
    canvas.brushInfo.prop = info.prop;
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "50 7");

    struct Defaults {
        const char* script;
        double size, minR;
        int count;
    } defaults[] = {
        {"function main() end", 10.0, 0.0, 0},
        {"function main() end function default_size() return 0.01, -1 end", 0.1, 0.0, 0},
        {"function main() end function param2() error('no') end", 10.0, 0.0, 0},
    };
    for (const Defaults& d : defaults) {
        SCOPED_TRACE(d.script);
        WriteScript("defaults.bs", d.script);
        CBrushInfo b;
        b.SetProgram();
        b.scriptFile = L"defaults.bs";
        EXPECT_EQ(CBrushScript::SetParam(&b, true), "");
        EXPECT_EQ(b.prop.count, d.count);
        EXPECT_FALSE(b.useBase);
        EXPECT_DOUBLE_EQ(b.size, d.size);
        EXPECT_DOUBLE_EQ(b.minR, d.minR);
    }
    // A script that does not load reports its message; other types are left alone.
    WriteScript("broken.bs", "function main(");
    CBrushInfo broken;
    broken.SetProgram();
    broken.scriptFile = L"broken.bs";
    // A load failure returns a non-empty message.
    EXPECT_NE(CBrushScript::SetParam(&broken, false), "");
    // A CBrushInfo never set by SetProgram is not a script brush, so SetParam returns "" and
    // leaves its count of 3.
    CBrushInfo pen;
    pen.prop.count = 3;
    EXPECT_EQ(CBrushScript::SetParam(&pen, true), "");
    EXPECT_EQ(pen.prop.count, 3);
}

TEST(ScriptHost, ModeAndGuideStartAtZeroForEveryLoad) {
    // bs_setmode and bs_setguide run in the chunk, at load time.
    ScriptCanvas canvas(WriteScript("mode.bs",
                                    "bs_setmode(1) bs_setguide(3)\n"
                                    "function main() error(bs_param1(), 0) end"));
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.brush.scriptMode, 1);
    EXPECT_EQ(canvas.brush.scriptGuide, 3);
    WriteScript("plain.bs", "function main() end");
    canvas.brushInfo.scriptFile = L"plain.bs";
    // The new file name and a first dab load plain.bs, and the load resets both values to 0.
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.brush.scriptMode, 0);
    EXPECT_EQ(canvas.brush.scriptGuide, 0);
}

TEST(ScriptHost, LastRunsOnlyAsAFunction) {
    ScriptCanvas canvas(WriteScript("last.bs",
                                    "last = 5\n"
                                    "function main() bs_setmode(1) bs_rect(0, 0, 40, 40, 255, 0, 0, 255) end"));
    canvas.Dab(20, 20);
    const uint32_t before = canvas.layer32.PixelGet(10, 10).value;
    canvas.Last(20, 20);
    EXPECT_EQ(canvas.Error(), "");
    // Nothing composited the density into the layer.
    EXPECT_EQ(canvas.layer32.PixelGet(10, 10).value, before);
}

// ---- the sandbox -------------------------------------------------------------------

TEST(ScriptSandbox, OffersOnlyWhatIsSafe) {
    // Each dotted name is walked through _G, stopping at the first nil part, and each name found
    // is raised as part of the error text.
    ScriptCanvas canvas(WriteScript("globals.bs", R"(
        function main()
          local present = {}
          for _, name in ipairs({'os', 'io', 'package', 'require', 'module', 'dofile', 'loadfile',
                                 'newproxy', 'debug.getinfo', 'debug.sethook', 'debug.getregistry',
                                 'debug.traceback', 'coroutine.create', 'math.sin', 'string.format',
                                 'table.insert', 'load', 'loadstring', 'pcall'}) do
            local v = _G
            for part in string.gmatch(name, '[^.]+') do v = v and v[part] end
            if v ~= nil then present[#present + 1] = name end
          end
          error(table.concat(present, ' '), 0)
        end)"));
    canvas.Dab(5, 5);
    // Of the listed names, only these remain in the sandbox; os, io, package, require, module,
    // dofile, loadfile, newproxy and the other three debug functions are absent.
    EXPECT_EQ(canvas.Error(),
              "debug.traceback coroutine.create math.sin string.format table.insert load loadstring pcall");
}

TEST(ScriptSandbox, RefusesBinaryChunks) {
    // Binary code from string.dump is refused whether it reaches loadstring as a string or load
    // through a reader function, while source text still loads: 6 * 7 gives 42.
    ScriptCanvas canvas(WriteScript("dump.bs", R"(
        function main()
          local code = string.dump(function() return 1 end)
          local f1, e1 = loadstring(code)
          local parts = {code}
          local f2, e2 = load(function() local p = table.remove(parts, 1) return p end)
          local f3 = loadstring('return 6 * 7')
          error(tostring(f1) .. ' ' .. tostring(e1) .. ' | ' .. tostring(f2) .. ' ' .. tostring(e2) .. ' | ' .. f3(), 0)
        end)"));
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "nil binary chunks are not loaded | nil binary chunks are not loaded | 42");
}

TEST(ScriptSandbox, RandomNumbersFollowTheThreadsSeed) {
    // Reseeding with 7 must repeat all three draws, and each draw must stay in its range: [0, 1),
    // 1 to 10, and 3 to 5.
    ScriptCanvas canvas(WriteScript("random.bs", R"(
        function main()
          math.randomseed(7)
          local a = {math.random(), math.random(10), math.random(3, 5)}
          math.randomseed(7)
          local b = {math.random(), math.random(10), math.random(3, 5)}
          local ok = a[1] == b[1] and a[2] == b[2] and a[3] == b[3]
          ok = ok and a[1] >= 0 and a[1] < 1 and a[2] >= 1 and a[2] <= 10 and a[3] >= 3 and a[3] <= 5
          error(tostring(ok), 0)
        end)"));
    canvas.Dab(5, 5);
    EXPECT_EQ(canvas.Error(), "true");
}

// ---- the limits ------------------------------------------------------------------------

// Every hostile script is stopped by its limit with a clear message, and
// once stopped draws nothing until the next stroke begins.
TEST(ScriptLimits, HostileScriptsStop) {
    // The limit in milliseconds.
    constexpr int kLimit = 150;
    // The time limit is static and is restored when limit leaves scope, at the end of the test.
    kvtest::TimeLimit limit(kLimit);
    // Each script misbehaves only while parameter 1 is 1, so the stroke after
    // the stop can show that the brush works again.
    struct Case {
        // Where the script runs away: its chunk, main, last, or a way of catching or resuming
        // around the loop.
        const char* where;
        std::string script;
        // A part of errorText; "time limit" and "script stopped" mark the budget stops.
        const char* text;
    } cases[] = {
        {"chunk", "if bs_param1() == 1 then while true do end end function main() end", "time limit"},
        {"main", "function main() if bs_param1() == 1 then while true do end end end", "time limit"},
        {"last", "function main() end function last() if bs_param1() == 1 then while true do end end end",
         "time limit"},
        {"pcall",
         "function main() if bs_param1() == 1 then while true do pcall(function() while true do end end) end end "
         "end",
         "time limit"},
        {"xpcall",
         "function main() if bs_param1() == 1 then while true do xpcall(function() while true do end end, "
         "function() while true do end end) end end end",
         "time limit"},
        {"coroutine",
         "function main() if bs_param1() == 1 then local co = coroutine.create(function() while true do end end) "
         "while true do coroutine.resume(co) end end end",
         "time limit"},
        {"growing table",
         "function main() if bs_param1() == 1 then local t = {} local i = 0 while true do i = i + 1 t[i] = {i} end "
         "end end",
         "script stopped"},
        {"string.rep", "function main() if bs_param1() == 1 then local s = string.rep('ab', 2^28) end end",
         "string.rep"},
        {"pattern",
         "function main() if bs_param1() == 1 then local s = string.rep('a', 40) .. 'b' "
         "string.find(s, string.rep('a*', 40) .. 'c') end end",
         "pattern too costly"},
        {"deep pattern", "function main() if bs_param1() == 1 then string.find('', string.rep('a*', 100000)) end end",
         "pattern too costly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ScriptCanvas canvas(WriteScript("hostile.bs", c.script));
        // bs_param1 reads slot 0, so the script misbehaves from this stroke on.
        canvas.brushInfo.prop.value[0] = 1;
        canvas.brush.UpdateSeed();
        const auto start = std::chrono::steady_clock::now();
        canvas.Dab(10, 10);
        // Last is needed for the "last" case, whose loop only runs there.
        canvas.Last(10, 10);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // A loose bound: it shows the script was stopped rather than left to
        // run, not how quickly (a loaded or sanitized run is slower).
        EXPECT_LT(ms, 20 * kLimit);
        EXPECT_NE(canvas.Error().find(c.text), std::string::npos) << canvas.Error();
        // Only a time or memory budget sets scriptStopped; the string.rep and pattern errors are
        // ordinary errors that leave the script running.
        const bool budget = std::string(c.text).find("time") != std::string::npos ||
                            std::string(c.text).find("stopped") != std::string::npos;
        EXPECT_EQ(canvas.brush.scriptStopped, budget);
        if (budget) {
            // Nothing more of this stroke runs.
            EXPECT_FALSE(canvas.Dab(10, 10));
        }
        // The next stroke runs.
        canvas.brushInfo.prop.value[0] = 0;
        canvas.brush.UpdateSeed();
        EXPECT_TRUE(canvas.Dab(10, 10));
        EXPECT_TRUE(canvas.brush.luaLoaded);
        canvas.Last(10, 10);
        EXPECT_EQ(canvas.Error(), "");
    }
}

// param3 and use_base loop forever; each call is cut off by the limit and treated as absent, so
// SetParam still returns "" with no slots and useBase false.
TEST(ScriptLimits, DescriptionCallsStopToo) {
    kvtest::TimeLimit limit(100);
    WriteScript("slow_param.bs",
                "function main() end function param3() while true do end end "
                "function use_base() while true do end end");
    CBrushInfo info;
    info.SetProgram();
    info.scriptFile = L"slow_param.bs";
    EXPECT_EQ(CBrushScript::SetParam(&info, true), "");
    EXPECT_EQ(info.prop.count, 0);
    EXPECT_FALSE(info.useBase);
}

}  // namespace
