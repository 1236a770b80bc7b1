// Writes the test pages of the save smoke test: a white 400 x 300 page of
// one 32-bit layer as DIR/page.kvp and as the pair DIR/page.kvi and
// DIR/page.kvibin, and DIR/two.kvp: the same page with a transparent 32-bit
// layer above it, the active one. Usage: kv_make_page DIR
#include <cstdio>
#include <memory>
#include <string>

#include "engine/base/text.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/formats/native/kvi_save.h"
#include "engine/formats/native/kvp_file.h"
#include "engine/image/image.h"
#include "engine/image/image_tile.h"
#include "engine/input/manager.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_make_page DIR\n");
        return 2;
    }
    const std::wstring dir = neet::utf8_to_unicode(argv[1]) + L"/";
    std::unique_ptr<neet::CMangaEngine> doc(neet::AM()->CreateCore(400, 300, neet::LayerType32Bpp, 300));
    neet::CImage32 white;
    white.Resize(400, 300);
    white.Fill(neet::TBpp32(0xFFFFFFFFu));
    doc->ActiveLayer()->image32.Copy(white);
    bool ok = neet::SaveKVP(doc.get(), dir + L"page.kvp", nullptr) &&
              neet::SaveKVI(doc.get(), dir + L"page.kvi", nullptr);
    int index = 0;
    ok = ok && doc->AddLayer32(&index, false, false) != nullptr;
    ok = ok && neet::SaveKVP(doc.get(), dir + L"two.kvp", nullptr);
    return ok ? 0 : 1;
}
