// The 3D scene at editor size: a wire-frame drawing of an imported mesh of
// 200,000 triangles (alone, and as one camera-drag frame of the interactive
// view), a scene of 1,024 boxes with 16 grid divisions, picking on the
// mesh, and reading a generated OBJ file of a million vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/base/text.h"
#include "engine/image/image.h"
#include "engine/scene3d/model_file.h"
#include "engine/scene3d/object3d_list.h"
#include "engine/scene3d/scene_renderer.h"
#include "engine/scene3d/scene_view.h"
#include "platform/win/keyboard.h"

namespace {

constexpr int kW = 1280, kH = 960;

// OBJ text of a rippled n × n grid of vertices, two triangles per cell.
std::string GridObj(int n) {
    std::string text;
    text.reserve(static_cast<size_t>(n) * n * 40);
    char line[96];
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const double h = 12 * std::sin(x * 0.07) * std::cos(z * 0.05);
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", x * 400.0 / n - 200, h + 40, z * 400.0 / n - 200);
            text += line;
        }
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const int a = z * n + x + 1, b = a + 1, c = a + n, d = c + 1;
            std::snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, b, d, a, d, c);
            text += line;
        }
    return text;
}

// A stage and, active, the mesh of 317 × 317 vertices (200,704 triangles)
// read from OBJ text, shown 400 units wide.
struct MeshScene {
    neet::CObjects3DList list;
    neet::CScene3D scene;

    MeshScene() {
        scene.Initialize(&list);
        neet::CObject3D* stage = list.Add(nullptr);
        stage->SetPlaneXZ(364, 273, 1, 1);
        stage->divlong = 4;
        stage->divshort = 3;
        stage->stage = true;
        neet::CVertices3D v;
        neet::CMesh3D f;
        neet::ReadObj(GridObj(317), &v, &f);
        neet::CObject3D* mesh = list.Add(nullptr);
        mesh->color = neet::CObject3D::ColorDefault();
        mesh->SetObj(&v, &f, 400, 24, 400);
        scene.SetAim();
    }
};

void Draw(neet::CScene3D& scene, neet::CImage32& picture, neet::CImage32& shadow) {
    const neet::NRECT r(0, 0, kW, kH);
    picture.Fill(neet::TBpp32(0xFFFFFFFF));
    shadow.Fill(neet::TBpp32(0xFFFF0000));
    scene.Rasterlize(&picture, &shadow, &r);
}

void BM_RasterlizeMesh(benchmark::State& state) {
    MeshScene s;
    neet::CImage32 picture(kW, kH), shadow(kW, kH);
    s.scene.shadow = state.range(0) != 0;
    for (auto _ : state) Draw(s.scene, picture, shadow);
    state.SetLabel(std::to_string(s.list[1]->faces.Num()) + " triangles");
}
BENCHMARK(BM_RasterlizeMesh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame of a camera turn in the editor: the drag, the drawing, the
// checkerboard, the picture and shadow blits and the frame.
void BM_DragFrameMesh(benchmark::State& state) {
    MeshScene s;
    neet::CScene3DView view(&s.scene);
    view.pictureSize = neet::NRECT(0, 0, kW, kH);
    view.keyDown = [](uint16_t vk) { return vk == win::VK_MENU; };
    view.OnResize(0, kW, kH);
    view.OnMouseDown(0, 100, 100, neet::BUTTON_LEFT);
    int x = 100;
    for (auto _ : state) {
        x += (x & 1) ? 3 : -1;
        benchmark::DoNotOptimize(view.OnMouseMove(0, x, 100));
    }
}
BENCHMARK(BM_DragFrameMesh)->Unit(benchmark::kMillisecond);

void BM_RasterlizeBoxes(benchmark::State& state) {
    neet::CObjects3DList list;
    neet::CScene3D scene;
    scene.Initialize(&list);
    for (int i = 0; i < 1024; ++i) {
        neet::CObject3D* box = neet::SceneAddBox(&list, neet::CObject3D::ColorDefault());
        box->px = (i % 32 - 16) * 120.0;
        box->pz = (i / 32 - 16) * 120.0;
        box->divlong = box->divshort = 16;
    }
    scene.distance = 4000;  // every box in view
    scene.SetAim();
    neet::CImage32 picture(kW, kH), shadow(kW, kH);
    for (auto _ : state) Draw(scene, picture, shadow);
}
BENCHMARK(BM_RasterlizeBoxes)->Unit(benchmark::kMillisecond);

void BM_ObjectIndexMesh(benchmark::State& state) {
    MeshScene s;
    const neet::NRECT r(0, 0, kW, kH);
    int x = 0;
    for (auto _ : state) {
        x = (x + 97) % kW;
        benchmark::DoNotOptimize(s.scene.ObjectIndex(&r, x, kH / 2));
    }
}
BENCHMARK(BM_ObjectIndexMesh)->Unit(benchmark::kMillisecond);

// 1000 × 1000 vertices and their 1,996,002 triangles, about 50 MB.
void BM_OpenObj(benchmark::State& state) {
    const std::string path = "/tmp/kv_bench_scene3d.obj";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        const std::string text = GridObj(1000);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    const std::wstring wpath = neet::utf8_to_unicode(path);
    for (auto _ : state) {
        auto v = std::make_unique<neet::CVertices3D>();
        auto f = std::make_unique<neet::CMesh3D>();
        benchmark::DoNotOptimize(neet::OpenObj(wpath, v.get(), f.get()));
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_OpenObj)->Unit(benchmark::kMillisecond);

}  // namespace
