// Saves killed at every step of their writes (each write, sync and rename a
// replacing write makes): whatever was on disk before opens whole, or what
// the save was writing does; never a mix and never a broken file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/base/file.h"
#include "engine/base/text.h"
#include "engine/base/thread.h"
#include "engine/document/engine.h"
#include "engine/document/system_settings.h"
#include "engine/document/undo.h"
#include "engine/formats/native/autosave.h"
#include "engine/formats/native/kvi_reader.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvi_xml.h"
#include "engine/formats/native/kvp_fast.h"
#include "engine/formats/native/kvp_file.h"
#include "tests/support/document_compare.h"
#include "tests/support/kvi_fixture.h"
#include "tests/support/test_support.h"

namespace neet {
namespace {

// A page of three layers (32, 8 and 64 bits); version v paints its first
// layer differently, so two versions differ in one layer's pixels.
struct Page {
    explicit Page(int version) {
        doc.Initialize(200, 140, LayerType32Bpp);
        int index = 0;
        CMangaLayer* gray = doc.AddLayer32(&index, false, false);
        gray->kind = LayerType8Bpp;
        gray->Initialize(doc.width, doc.height);
        CMangaLayer* deep = doc.AddLayer32(&index, false, false);
        deep->kind = LayerType64Bpp;
        deep->Initialize(doc.width, doc.height);
        kvtest::CKviFixture::Paint(gray->image8, 0, 0, 150, 100,
                                   [](int x, int y) { return TBpp8(static_cast<uint8_t>(x ^ y)); });
        kvtest::CKviFixture::Paint(deep->image64, 30, 0, 200, 130, [](int x, int y) {
            return TBpp64(0xFFFF000000000000ull | static_cast<uint64_t>(x) << 20 | static_cast<uint64_t>(y));
        });
        SetVersion(version);
        kvtest::CKviFixture::BuildDerived(doc);
        doc.ClearLayerEdited();
    }
    void SetVersion(int version) {
        CMangaLayer* first = doc.LayerAt(0);
        kvtest::CKviFixture::Paint(first->image32, 0, 0, 180, 120, [version](int x, int y) {
            return TBpp32(0xFF000000u | static_cast<uint32_t>(x * version + y * 3));
        });
        first->OnUpdate();
        first->UpdateHistogram();
        first->SetEdited(true);
    }
    CMangaSystem system;
    CMangaEngine doc{nullptr, &system};
};

// Whether the opened document has exactly the page's layers.
bool SameLayers(const CMangaEngine& opened, const CMangaEngine& page) {
    if (opened.layers.Count() != page.layers.Count()) return false;
    for (int i = 0; i < page.layers.Count(); ++i)
        if (!kvtest::SameLayer(*page.LayerAt(i), *opened.LayerAt(i), kvtest::FileRoundTrip())) return false;
    return true;
}

// Which of the two pages the file opens as: 1 or 2, 0 for neither, −1 when
// it does not open whole.
int OpensAs(bool opened, const CMangaEngine& doc, const CKVIOpenInfo& info, const Page& one, const Page& two) {
    if (!opened || !info.missingLayers.empty()) return -1;
    return SameLayers(doc, one.doc) ? 1 : SameLayers(doc, two.doc) ? 2 : 0;
}

int KvpOpensAs(const std::wstring& path, const Page& one, const Page& two) {
    CMangaSystem system;
    CMangaEngine doc(nullptr, &system);
    CKVIOpenInfo info;
    const bool opened = OpenKVP(&doc, path, nullptr, &info, nullptr);
    return OpensAs(opened, doc, info, one, two);
}

int KviOpensAs(const std::wstring& path, const Page& one, const Page& two) {
    CMangaSystem system;
    CMangaEngine doc(nullptr, &system);
    CKVIOpenInfo info;
    const bool opened = OpenKVIFile(&doc, path, nullptr, &info, nullptr);
    return OpensAs(opened, doc, info, one, two);
}

// Runs work in a child on one thread, killed at replacing-write step `at`.
// True when the child was killed there; false when it finished first (it
// must then have finished well).
bool KilledAt(int at, const std::function<void()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        NSetMultiThread(false);
        static int step, killAt;
        step = 0, killAt = at;
        detail::gReplaceStep = [](detail::TReplaceStep) {
            if (step++ == killAt) ::raise(SIGKILL);
            return true;
        };
        work();
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << at;
        return false;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << at;
    return true;
}

// Every k from 0 until the work runs to its end; check sees each kill's
// result and whether the work finished.
void KillAtEveryStep(const std::function<void()>& prepare, const std::function<void()>& work,
                     const std::function<void(int k, bool finished)>& check) {
    for (int k = 0;; ++k) {
        prepare();
        const bool killed = KilledAt(k, work);
        check(k, !killed);
        if (!killed || ::testing::Test::HasFailure()) break;
    }
}

// The pages are made and saved once; each round copies the saved file back
// and the child, forked with its own copy of a page, only saves.
TEST(KvpKilled, SaveKVP) {
    const Page one(1), two(2);
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring first = utf8_to_unicode(dir + "/first.kvp"), path = utf8_to_unicode(dir + "/page.kvp");
    Page before(1), after(2);
    ASSERT_TRUE(SaveKVP(&before.doc, first, nullptr));
    KillAtEveryStep([&] { ASSERT_TRUE(NCopyFile(first, path)); },
                    [&] {
                        if (!SaveKVP(&after.doc, path, nullptr)) ::_exit(2);
                    },
                    [&](int k, bool finished) {
                        const int is = KvpOpensAs(path, one, two);
                        EXPECT_TRUE(is == 1 || is == 2) << "step " << k << ": " << is;
                        if (k == 0) {
                            EXPECT_EQ(is, 1);  // killed at its first write
                        }
                        if (finished) {
                            EXPECT_EQ(is, 2);
                        }
                    });
}

TEST(KvpKilled, SaveKVPFast) {
    const Page one(1), two(2);
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring first = utf8_to_unicode(dir + "/first.kvp");
    const std::wstring previous = utf8_to_unicode(dir + "/page.kvp");
    const std::wstring xml = utf8_to_unicode(dir + "/page_tmp_tmp_.kvi");
    const std::wstring bin = utf8_to_unicode(dir + "/page_tmp_tmp_.kvibin");
    const std::wstring target = utf8_to_unicode(dir + "/page_tmp_tmp_.kvp");
    Page edited(1);
    ASSERT_TRUE(SaveKVP(&edited.doc, first, nullptr));
    edited.SetVersion(2);  // only the first layer is marked edited
    KillAtEveryStep(
        [&] {
            ASSERT_TRUE(NCopyFile(first, previous));
            ASSERT_TRUE(NCopyFile(first, target));
        },
        [&] {
            CKVISaveFastInfo info;
            if (!SaveKVPFast(&edited.doc, &info, previous, xml, bin, target)) ::_exit(2);
        },
        [&](int k, bool finished) {
            EXPECT_EQ(KvpOpensAs(previous, one, two), 1) << "step " << k;
            const int is = KvpOpensAs(target, one, two);
            EXPECT_TRUE(is == 1 || is == 2) << "step " << k << ": " << is;
            if (k == 0) {
                EXPECT_EQ(is, 1);  // killed at its first write
            }
            if (finished) {
                EXPECT_EQ(is, 2);
            }
        });
}

TEST(KvpKilled, MergeKVP) {
    const Page one(1), two(2);
    const std::string dir = kvtest::MakeTempDir();
    const std::wstring kvi = utf8_to_unicode(dir + "/pair.kvi"), kvp = utf8_to_unicode(dir + "/page.kvp");
    const std::wstring first = utf8_to_unicode(dir + "/first.kvp");
    {
        Page page(2);
        ASSERT_TRUE(SaveKVI(&page.doc, kvi, nullptr));
        Page old(1);
        ASSERT_TRUE(SaveKVP(&old.doc, first, nullptr));
    }
    KillAtEveryStep([&] { ASSERT_TRUE(NCopyFile(first, kvp)); },
                    [&] {
                        if (!MergeKVP(kvi, KviBinPath(kvi), kvp)) ::_exit(2);
                    },
                    [&](int k, bool finished) {
                        const int is = KvpOpensAs(kvp, one, two);
                        EXPECT_TRUE(is == 1 || is == 2) << "step " << k << ": " << is;
                        if (k == 0) {
                            EXPECT_EQ(is, 1);  // killed at its first write
                        }
                        if (finished) {
                            EXPECT_EQ(is, 2);
                        }
                    });
}

// The clock of the autosave runs below.
uint64_t gNow = 0;
uint64_t Tick() { return gNow; }

// One autosave run to its end, then the path file and the merge, as the main
// window does after code 2.
bool AutoSaveRun(CMangaAutoSave& saver, CMangaEngine& doc, CMangaUndo& undo, const std::string& dir) {
    const auto at = [&dir](const char* name) { return utf8_to_unicode(dir + "/" + name); };
    undo.PushUndoLayerProp(0, doc.LayerAt(0)->prop, "Prop");
    doc.Edit();
    saver.NeedProcess(&doc, &undo);
    gNow += 60000;
    int code = -1;
    while (code != CMangaAutoSave::kDone && code != CMangaAutoSave::kFailed && code != CMangaAutoSave::kNothing)
        code = saver.Process(&doc, &undo, at("auto_save.kvi"), at("auto_save.kvibin"), false);
    if (code != CMangaAutoSave::kDone) return false;
    saver.ProcessDone(at("auto_save_path.xml"), L"Untitled");
    saver.Merge(at("auto_save.kvi"), at("auto_save.kvibin"), at("auto_save.kvp"));
    return true;
}

// The first run is made once; each round copies its folder, and the child,
// forked with its own copy of the page and the saver after that run, edits
// the page and autosaves it again.
TEST(KvpKilled, AutoSaveRunAndMerge) {
    const Page one(1), two(2);
    const std::string first = kvtest::MakeTempDir();
    gNow = 1000000;
    Page page(1);
    CMangaUndo undo(&page.doc);
    CMangaAutoSave saver(Tick);
    ASSERT_TRUE(AutoSaveRun(saver, page.doc, undo, first));
    const char* files[] = {"auto_save.kvi", "auto_save.kvibin", "auto_save.kvp", "auto_save_path.xml"};
    std::string dir;
    KillAtEveryStep(
        [&] {
            dir = kvtest::MakeTempDir();
            for (const char* name : files)
                ASSERT_TRUE(NCopyFile(utf8_to_unicode(first + "/" + name), utf8_to_unicode(dir + "/" + name)));
        },
        [&] {
            page.SetVersion(2);
            if (!AutoSaveRun(saver, page.doc, undo, dir)) ::_exit(2);
        },
        [&](int k, bool finished) {
            const std::wstring kvp = utf8_to_unicode(dir + "/auto_save.kvp");
            const int is = KvpOpensAs(kvp, one, two);
            EXPECT_TRUE(is == 1 || is == 2) << "step " << k << ": " << is;
            if (k == 0) {
                EXPECT_EQ(is, 1);  // killed at its first write
            }
            if (finished) {
                EXPECT_EQ(is, 2);
            }
            EXPECT_EQ(CMangaAutoSave::Fullpath(utf8_to_unicode(dir + "/auto_save_path.xml")), L"Untitled");
            // Without the kvp, the XML opens as one run's page or is absent.
            const std::wstring kvi = utf8_to_unicode(dir + "/auto_save.kvi");
            if (IsFileExists(kvi)) {
                const int xmlIs = KviOpensAs(kvi, one, two);
                EXPECT_TRUE(xmlIs == 1 || xmlIs == 2) << "step " << k << ": " << xmlIs;
            }
            if (finished) {
                EXPECT_EQ(KviOpensAs(kvi, one, two), 2);
            }
        });
}

}  // namespace
}  // namespace neet
