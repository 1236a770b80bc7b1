/*
 * Adds a comic page's objects through the caller's add callback, which must return a new object on
 * each call, and places them in an A4 layout scaled by sx and sy to the given size. Panel frames
 * come first, then text objects copied from two lettering images, then placed photographs from one
 * generated image.
 */
#include "bench/support/comic_objects.h"

#include <cstdint>

#include "bench/support/a4_page.h"
#include "engine/document/vector_object.h"
#include "engine/image/image.h"

namespace kvbench {

using namespace neet;

void AddComicObjects(const std::function<CMangaVector&()>& add, int width, int height) {
    // At the A4 size both factors are 1; at twice its width sx is 2.
    const double sx = static_cast<double>(width) / kA4Width, sy = static_cast<double>(height) / kA4Height;
    // Panels: a 10 × 20 grid.
    const double pw = 440 * sx, ph = 310 * sy;
    for (int i = 0; i < 200; ++i) {
        // Columns are 465 apart for panels 440 wide, rows 330 apart for panels 310 high, so gaps
        // of 25 and 20 stay between them.
        const double x = (150 + (i % 10) * 465) * sx, y = (200 + (i / 10) * 330) * sy;
        CMangaVector& v = add();
        // Every third panel, 67 of the 200, is a slanted four-point frame instead of a rectangle.
        if (i % 3 == 0)
            v.SetFrame({{x, y}, {x + pw, y + 12}, {x + pw - 10, y + ph}, {x + 6, y + ph - 10}}, 8);
        else
            v.SetFrameRect(x, y, pw, ph, 8);
    }
    // Text: lettering of 360 × 120.
    CImage32 soft;
    soft.Resize(360, 120);
    CImage1 hard;
    hard.Resize(360, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 360; ++x) {
            // Ink falls on diagonal stripes; the soft image also gives every sixth column between
            // them half alpha.
            const bool ink = ((x / 6 + y / 10) % 3) == 0;
            soft.PixelSetNC(x, y, TBpp32(ink ? 0xFF000000u : (x % 6 == 0 ? 0x80000000u : 0u)));
            hard.PixelSetNC(x, y, TBpp1(ink ? 1 : 0));
        }
    for (int i = 0; i < 50; ++i) {
        CMangaVector& v = add();
        // Even objects take the 32-bit image and odd ones the 1-bit one, 25 of each.
        if (i % 2 == 0)
            v.SetImg32(&soft, VectorText);
        else
            v.SetImg1(&hard, VectorText);
        v.rect.x = static_cast<int>((300 + (i % 5) * 900) * sx);
        v.rect.y = static_cast<int>((300 + (i / 5) * 650) * sy);
    }
    // Photographs.
    CImage32 photo;
    photo.Resize(2000, 1500);
    for (int y = 0; y < photo.Height(); ++y) {
        TBpp32* p = photo.PixelAddressNC(0, y);
        for (int x = 0; x < photo.Width(); ++x)
            p[x] = TBpp32(0xFF000000u | (static_cast<uint32_t>(x * 7 + y * 3) & 0xFFFFFFu));
    }
    for (int i = 0; i < 10; ++i) {
        CMangaVector& v = add();
        v.SetImg32(&photo, VectorImage);
        v.rect.x = static_cast<int>((200 + (i % 2) * 2300) * sx);
        v.rect.y = static_cast<int>((300 + (i / 2) * 1350) * sy);
        // Zoom cycles through 0.6, 0.7 and 0.8; images 0, 4 and 8 are set to 300 dpi.
        v.prop.zoomx = v.prop.zoomy = 0.6 + 0.1 * (i % 3);
        if (i % 4 == 0) v.prop.dpi = 300;
    }
}

}  // namespace kvbench
