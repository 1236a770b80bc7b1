// A small scene with its pictures, and pixel counts over them, for the
// renderer, picking and view tests.
#pragma once

#include <functional>
#include <vector>

#include "engine/image/blend_pixel.h"
#include "engine/image/image.h"
#include "engine/scene3d/object3d_list.h"
#include "engine/scene3d/scene_renderer.h"

namespace kvtest {

using neet::TBpp32;

inline constexpr TBpp32 kWhite(0xFFFFFFFF);
inline constexpr TBpp32 kRed(0xFFFF0000);
inline constexpr TBpp32 kGreen(0xFF40FF40);
inline constexpr TBpp32 kBlue(0xFF2040C0);

inline TBpp32 Blend(TBpp32 base, TBpp32 toward, uint8_t opacity) {
    neet::PixelSet(&base, &toward, opacity);
    return base;
}

using PixelTest = std::function<bool(TBpp32)>;
inline PixelTest Is(TBpp32 c) {
    return [c](TBpp32 p) { return p == c; };
}
inline PixelTest IsNot(TBpp32 c) {
    return [c](TBpp32 p) { return p != c; };
}

inline int Count(const neet::CImage32& img, const PixelTest& test) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) n += test(img.PixelGet(x, y));
    return n;
}

// The widths of the runs of pixels 0 … n − 1 for which at(i) holds.
inline std::vector<int> Runs(int n, const std::function<bool(int)>& at) {
    std::vector<int> runs;
    int run = 0;
    for (int i = 0; i <= n; ++i) {
        if (i < n && at(i)) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

// The same along row y, or column x.
inline std::vector<int> RowRuns(const neet::CImage32& img, int y, const PixelTest& test) {
    return Runs(img.Width(), [&](int x) { return test(img.PixelGet(x, y)); });
}
inline std::vector<int> ColumnRuns(const neet::CImage32& img, int x, const PixelTest& test) {
    return Runs(img.Height(), [&](int y) { return test(img.PixelGet(x, y)); });
}

// A bound scene drawn into a picture and a shadow image as the view does it:
// white picture, red shadow image, camera position made current.
struct ScenePicture {
    neet::CObjects3DList list;
    neet::CScene3D scene;
    neet::CImage32 picture;
    neet::CImage32 shadow;

    explicit ScenePicture(int w = 64, int h = 48) : picture(w, h), shadow(w, h) { scene.Initialize(&list); }

    void Look(const neet::CVector3& aim, double rx, double ry, double distance) {
        scene.aim = aim;
        scene.rx = rx;
        scene.ry = ry;
        scene.distance = distance;
        scene.SetAim();
    }
    // The camera at the origin looking along +z: camera space is world space.
    void LookFromOrigin() { Look({0, 0, 600}, 0, 0, 600); }

    neet::CObject3D* Add() { return list.Add(nullptr); }
    neet::CObject3D* AddBox(double size, TBpp32 colour) {
        neet::CObject3D* o = Add();
        o->color = colour;
        o->SetBox(size, size, size);
        return o;
    }
    // A mesh shown at scale 1 (its size equals its extent on x and y).
    neet::CObject3D* AddMesh(const neet::CVertices3D& v, const neet::CMesh3D& f, TBpp32 colour) {
        neet::CObject3D* o = Add();
        o->color = colour;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
        v.GetBound(&x0, &x1, &y0, &y1, &z0, &z1);
        o->SetObj(&v, &f, x1 - x0, y1 - y0, z1 - z0);
        return o;
    }
    neet::CObject3D* AddStage() {
        neet::CObject3D* o = Add();
        o->color = neet::CObject3D::ColorStage();
        o->SetPlaneXZ(364, 273, 1, 1);
        o->divlong = 4;
        o->divshort = 3;
        o->stage = true;
        return o;
    }
    void NoActive() { list.entries.SetCurrent(-1); }

    void Draw() {
        const neet::NRECT r(0, 0, picture.Width(), picture.Height());
        Draw(r);
    }
    void Draw(const neet::NRECT& r) {
        picture.Fill(kWhite);
        shadow.Fill(kRed);
        scene.SetAim();
        scene.Rasterlize(&picture, &shadow, &r);
    }
};

}  // namespace kvtest
