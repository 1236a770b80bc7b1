#include "engine/scene3d/scene_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/base/numeric.h"
#include "tests/engine/scene3d/scene3d_expect.h"
#include "tests/engine/scene3d/scene_picture.h"

namespace {

using kvtest::Blend;
using kvtest::ColumnRuns;
using kvtest::Count;
using kvtest::Is;
using kvtest::IsNot;
using kvtest::kBlue;
using kvtest::kGreen;
using kvtest::kRed;
using kvtest::kWhite;
using kvtest::RowRuns;
using kvtest::ScenePicture;
using kvtest::V3;
using neet::CObject3D;
using neet::NRECT;
using neet::TBpp32;

constexpr double kPi = std::numbers::pi;
const TBpp32 kBlack(0xFF000000);

std::vector<int> Twos(int n) { return std::vector<int>(n, 2); }

TEST(CScene3D, HorizonLiesWhereTheGroundMeetsTheSky) {
    // hy = rect centre − tan(pitch) × diagonal (80 for 64 × 48): 0.625 and
    // 0.75 put it 50 and 60 pixels above a centre at −40, at −90 (drawn) and
    // −100 (beyond −2 × 48); turned half a turn it lands on row −80 − hy.
    struct Case {
        const char* name;
        int w, h;
        NRECT rect;
        double pitch, roll;
        bool rows;  // the line runs along rows (else along columns)
        int first;  // its first row (or column); −1 for none
    };
    const Case cases[] = {
        {"level camera: the centre row, doubled", 64, 48, {0, 0, 64, 48}, 0, 0, true, 24},
        {"wide picture, edge to edge", 96, 16, {0, 0, 96, 16}, 0, 0, true, 8},
        {"tall picture", 16, 64, {0, 0, 16, 64}, 0, 0, true, 32},
        {"rolled a quarter turn: the centre column", 64, 48, {0, 0, 64, 48}, 0, kPi / 2, false, 32},
        {"just inside 2 heights above", 64, 48, {0, -64, 64, 48}, -std::atan(0.625), kPi, true, 10},
        {"beyond 2 heights above", 64, 48, {0, -64, 64, 48}, -std::atan(0.75), kPi, true, -1},
        {"just inside 2 heights below", 64, 48, {0, 40, 64, 48}, std::atan(0.325), kPi, true, 38},
        {"beyond 2 heights below", 64, 48, {0, 40, 64, 48}, std::atan(0.45), kPi, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePicture s(c.w, c.h);
        s.Look({}, c.pitch, 0, 600);
        s.scene.rz = c.roll;
        s.Draw(c.rect);
        const TBpp32 horizon = Blend(kWhite, kBlack, 96);
        if (c.first < 0) {
            EXPECT_EQ(Count(s.picture, IsNot(kWhite)), 0);
            continue;
        }
        const int across = c.rows ? c.w : c.h;
        EXPECT_EQ(Count(s.picture, Is(horizon)), 2 * across);
        for (int k = 0; k < 2; ++k) {
            const auto runs = c.rows ? RowRuns(s.picture, c.first + k, Is(horizon))
                                     : ColumnRuns(s.picture, c.first + k, Is(horizon));
            EXPECT_EQ(runs, std::vector<int>{across}) << "line " << k;
        }
    }
}

TEST(CScene3D, StageAndCameraDrawTheStageOnly) {
    ScenePicture withCamera, stageOnly;
    for (ScenePicture* s : {&withCamera, &stageOnly}) s->AddStage();
    neet::CCamera3D c;
    c.distance = 10;
    withCamera.Add()->SetCamera(&c);
    for (ScenePicture* s : {&withCamera, &stageOnly}) s->Draw();
    EXPECT_GT(Count(stageOnly.picture, Is(CObject3D::ColorStage())), 64);
    EXPECT_TRUE(withCamera.picture.IsSame(&stageOnly.picture));
    EXPECT_EQ(Count(withCamera.shadow, IsNot(kRed)), 0);  // the stage casts none
}

TEST(CScene3D, PrimitiveEdgesAreDoubledAndMeshEdgesSingle) {
    // A cube seen straight from the front, 150 units before its front face:
    // row 12 crosses the front face's sides (x 5.3, 58.7) and the back
    // face's (x 16, 48). With culling only the front face is left.
    struct Case {
        const char* name;
        bool mesh, culling;
        std::vector<int> runs;
    };
    const Case cases[] = {
        {"box", false, false, Twos(4)},
        {"imported mesh", true, false, {1, 1, 1, 1}},
        {"box, culled", false, true, Twos(2)},
        {"mesh, culled", true, true, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePicture s;
        s.Look({0, 50, 0}, 0, 0, 200);
        CObject3D box;
        box.SetBox(100, 100, 100);
        if (c.mesh)
            s.AddMesh(box.vertices, box.faces, kGreen);
        else
            s.AddBox(100, kGreen);
        s.NoActive();
        s.scene.culling = c.culling;
        s.Draw();
        EXPECT_EQ(RowRuns(s.picture, 12, Is(kGreen)), c.runs);
    }
}

TEST(CScene3D, PlanesAndStairwaysAreNeverCulled) {
    ScenePicture a, b;
    for (ScenePicture* s : {&a, &b}) {
        CObject3D* plane = s->Add();
        plane->SetPlaneXZ(300, 200, 1, 1);  // seen from above: its faces point away
        s->Add()->SetStairway(100, 20, 20, 5);
        s->list[1]->ry = kPi;  // its risers face away
    }
    b.scene.culling = true;
    a.Draw();
    b.Draw();
    EXPECT_TRUE(a.picture.IsSame(&b.picture));
}

TEST(CScene3D, GridLinesFollowTheDivisionCounts) {
    // A plane seen from straight above: lines across its x side cross row
    // 20, lines across its z side column 40. Edges add two runs each way.
    struct Case {
        const char* name;
        double w, d;
        int divlong, divshort;
        int acrossX, acrossZ;
        int width;
    };
    const Case cases[] = {
        {"twenty divisions", 400, 200, 20, 1, 19, 0, 64},
        {"long and short sides", 400, 200, 4, 2, 3, 1, 64},
        {"deep plane", 200, 400, 4, 2, 1, 3, 64},
        {"square plane takes the short count", 200, 200, 4, 2, 1, 1, 64},
        {"no divisions", 400, 200, 0, -5, 0, 0, 64},
        {"counts from a damaged file are clamped", 400, 200, 1 << 30, 1, 1023, -1, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePicture s(c.width, 64);
        s.Look({}, -kPi / 2, 0, 600);
        CObject3D* plane = s.Add();
        plane->color = kGreen;
        plane->SetPlaneXZ(c.w, c.d, 1, 1);
        plane->divlong = c.divlong;
        plane->divshort = c.divshort;
        s.Draw();
        const auto any = IsNot(kWhite);
        EXPECT_EQ(RowRuns(s.picture, 20, any).size(), static_cast<size_t>(c.acrossX + 2));
        if (c.acrossZ >= 0) {
            EXPECT_EQ(ColumnRuns(s.picture, 40, any).size(), static_cast<size_t>(c.acrossZ + 2));
        }
    }
}

TEST(CScene3D, EveryTenthGridLineIsDarker) {
    ScenePicture s;
    s.Look({}, -kPi / 2, 0, 600);
    CObject3D* plane = s.Add();
    plane->color = kGreen;
    plane->SetPlaneXZ(400, 200, 1, 1);
    plane->divlong = 20;
    const TBpp32 darker = Blend(kGreen, kBlack, 32);
    s.Draw();
    const auto runs = RowRuns(s.picture, 20, IsNot(kWhite));
    ASSERT_EQ(runs.size(), 21u);
    // The tenth of nineteen lines is the middle one: the only darker run.
    EXPECT_EQ(RowRuns(s.picture, 20, Is(darker)), std::vector<int>{1});
    int x = 0;
    while (s.picture.PixelGet(x, 20) != darker) ++x;
    EXPECT_NEAR(x, 32, 1);
}

TEST(CScene3D, DimmingPalesEveryObjectButTheActiveOne) {
    for (bool dimming : {false, true}) {
        SCOPED_TRACE(dimming ? "dimming" : "plain");
        ScenePicture s;
        s.AddBox(100, kBlue)->px = -120;
        s.AddBox(100, kGreen)->px = 120;  // active: added last
        s.scene.dimming = dimming;
        s.Draw();
        const TBpp32 paleBlue = Blend(kBlue, kWhite, 196);
        const TBpp32 grey = Blend(kBlack, kWhite, 128);
        EXPECT_GT(Count(s.picture, Is(kGreen)), 0);
        EXPECT_EQ(Count(s.picture, Is(kBlue)) > 0, !dimming);
        EXPECT_EQ(Count(s.picture, Is(paleBlue)) > 0, dimming);
        // Shadows: black, or grey for the pale ones; the rest stays red.
        EXPECT_EQ(Count(s.shadow, [&](TBpp32 p) { return p != kRed && p != kBlack && p != grey; }), 0);
        EXPECT_GT(Count(s.shadow, Is(kBlack)), 0);
        EXPECT_EQ(Count(s.shadow, Is(grey)) > 0, dimming);
    }
}

TEST(CScene3D, ShadowSwitchAndHiddenObjects) {
    ScenePicture s;
    CObject3D* box = s.AddBox(100, kGreen);
    box->py = 80;
    s.scene.shadow = false;
    s.Draw();
    EXPECT_EQ(Count(s.shadow, IsNot(kRed)), 0);
    s.scene.shadow = true;
    box->visible = false;
    s.Draw();
    EXPECT_EQ(Count(s.shadow, IsNot(kRed)), 0);
    EXPECT_EQ(Count(s.picture, Is(kGreen)), 0);
}

TEST(CScene3D, NearDistanceClipsEdgesAndDropsShadowFaces) {
    // From the origin along +z, a floor strip 20 below the eye reaching from
    // behind the camera to depth 300: its far edge is on row 24 + 20/300 × 80.
    // Unclipped, the part behind the eye would come back upside down.
    struct Case {
        const char* name;
        double z0, z1;
        bool drawn;
    };
    const Case cases[] = {
        {"crossing the near distance", -100, 300, true},
        {"wholly nearer", -100, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePicture s;
        s.LookFromOrigin();
        neet::CVertices3D v;
        v.Add(-10, -20, c.z0);
        v.Add(10, -20, c.z0);
        v.Add(10, -20, c.z1);
        v.Add(-10, -20, c.z1);
        neet::CMesh3D f;
        f.Add(0, 1, 2, 3);
        s.AddMesh(v, f, kGreen);
        s.NoActive();
        s.Draw();
        int top = s.picture.Height();
        for (int y = 0; y < s.picture.Height(); ++y)
            if (!RowRuns(s.picture, y, Is(kGreen)).empty()) top = std::min(top, y);
        EXPECT_EQ(Count(s.picture, Is(kGreen)) > 0, c.drawn);
        if (c.drawn) {
            EXPECT_GE(top, 29);
        }
    }

    ScenePicture s;
    s.LookFromOrigin();
    const V3 square[4] = {{-10, -10, 50}, {10, -10, 50}, {10, 10, 50}, {-10, 10, 50}};
    V3 oneNear[4] = {square[0], square[1], square[2], square[3]};
    oneNear[2].z = 1.9;
    s.shadow.Fill(kRed);
    const NRECT rect(0, 0, 64, 48);
    s.scene.SetShowRect(&rect);
    s.scene.FillShadow(&s.shadow, oneNear, 4, kBlack);
    EXPECT_EQ(Count(s.shadow, IsNot(kRed)), 0);
    s.scene.FillShadow(&s.shadow, square, 4, kBlack);
    EXPECT_GT(Count(s.shadow, Is(kBlack)), 100);
}

TEST(CScene3D, NearClipMovesTheNearEndToTheNearDistance) {
    neet::CScene3D scene;
    struct Case {
        V3 a, b;
        bool kept;
        V3 wantA, wantB;
    };
    const Case cases[] = {
        {{0, 0, 1}, {4, 8, 3}, true, {2, 4, 2}, {4, 8, 3}},
        {{4, 8, 3}, {0, 0, 1}, true, {4, 8, 3}, {2, 4, 2}},
        {{0, 0, 2}, {1, 1, 5}, true, {0, 0, 2}, {1, 1, 5}},
        {{0, 0, 1.9}, {1, 1, -5}, false, {0, 0, 1.9}, {1, 1, -5}},
    };
    for (const Case& c : cases) {
        V3 a = c.a, b = c.b;
        EXPECT_EQ(scene.NearClip(&a, &b), c.kept);
        kvtest::ExpectVec(a, c.wantA);
        kvtest::ExpectVec(b, c.wantB);
    }
}

TEST(CScene3D, RollTurnsObjectsAboutTheCentre) {
    // Half a turn mirrors the picture through its centre (32, 24). Mesh
    // edges, which are single lines, mirror pixel for pixel but for rounding.
    CObject3D cube;
    cube.SetBox(100, 100, 100);
    ScenePicture level, turned;
    for (ScenePicture* s : {&level, &turned}) {
        s->AddMesh(cube.vertices, cube.faces, kGreen)->px = 150;
        s->NoActive();
    }
    turned.scene.rz = kPi;
    level.Draw();
    turned.Draw();
    int same = 0, total = 0;
    for (int y = 1; y < 47; ++y)
        for (int x = 1; x < 63; ++x)
            if (level.picture.PixelGet(x, y) == kGreen) {
                ++total;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        near |= turned.picture.PixelGet(63 - x + dx, 47 - y + dy) == kGreen;
                same += near;
            }
    ASSERT_GT(total, 20);
    EXPECT_EQ(same, total);
}

TEST(CScene3D, DrawingOrderIsFarthestFirstByTheTranslatedPosition) {
    // Two planes on the same place, so every pixel of the first is covered by
    // the second drawn. Equal sort depths keep list order; a plane turned
    // half a turn sorts by its turned position plus its position again,
    // (0, 0, 0) here, nearer than the other's (0, 0, 200).
    struct Case {
        const char* name;
        double firstYaw;
        TBpp32 top;
    };
    const Case cases[] = {
        {"equal depths: list order", 0, kGreen},
        {"turned: sorts nearer, drawn last", kPi, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePicture s;
        for (TBpp32 colour : {kBlue, kGreen}) {
            CObject3D* o = s.Add();
            o->color = colour;
            o->SetPlaneXZ(200, 200, 1, 1);
            o->pz = 100;
        }
        s.list[0]->ry = c.firstYaw;
        s.NoActive();
        s.Draw();
        const TBpp32 under = c.top == kGreen ? kBlue : kGreen;
        EXPECT_GT(Count(s.picture, Is(c.top)), 50);
        EXPECT_LE(Count(s.picture, Is(under)), 2);
    }
}

TEST(CScene3D, ActiveMeshShowsItsBoundingBoxWithLabels) {
    neet::CImage32 letter(3, 3);
    letter.Fill(TBpp32(0xFF0000FF));  // the key colour: left out
    letter.Fill(1, 1, 1, 1, TBpp32(0xFF123456));
    CObject3D cube;
    cube.SetBox(100, 100, 100);
    cube.faces.SetBox3();  // triangles: the mesh's diagonals are its own

    ScenePicture hidden, box, shown;
    for (ScenePicture* s : {&hidden, &box, &shown}) {
        s->Look({0, 100, 0}, -0.4, 0.6, 700);
        for (neet::CImage32*& a : s->scene.axisImage) a = &letter;
    }
    // Shown at twice its size: the box of the scaled bounds, in the colour made opaque.
    CObject3D* m = hidden.AddMesh(cube.vertices, cube.faces, TBpp32(0x8040FF40));
    m->SetObj(200, 200, 200);
    m->visible = false;
    box.AddBox(200, kGreen);
    CObject3D* n = shown.AddMesh(cube.vertices, cube.faces, TBpp32(0x8040FF40));
    n->SetObj(200, 200, 200);
    for (ScenePicture* s : {&hidden, &box, &shown}) s->Draw();

    EXPECT_TRUE(hidden.picture.IsSame(&box.picture));
    EXPECT_EQ(Count(hidden.picture, Is(TBpp32(0xFF123456))), 3);  // X, Y and Z
    EXPECT_GT(Count(shown.picture, IsNot(kWhite)), Count(hidden.picture, IsNot(kWhite)));
}

TEST(CScene3D, GuidesOfABoxInPerspective) {
    // A cube turned 30° about y, the camera level: its vertical edges stay
    // parallel on the image, and its two horizontal directions meet at the
    // images of their points at infinity, computed here from the directions.
    ScenePicture s;
    s.Look({0, 50, 0}, 0, 0, 400);
    CObject3D* box = s.AddBox(100, kGreen);
    box->ry = kPi / 6;
    s.Draw();

    std::vector<neet::CVector2<double>> expected;
    for (V3 d : {V3(1, 0, 0), V3(0, 0, 1)}) {
        d.RotateArroundY(box->ry);
        expected.push_back({32 + d.x / d.z * 80, 24 - d.y / d.z * 80});
    }
    ASSERT_EQ(s.scene.vanishingPoints.size(), 8u);
    int seen[2] = {0, 0};
    for (const auto& p : s.scene.vanishingPoints) {
        bool matched = false;
        for (int k = 0; k < 2; ++k) {
            if (std::fabs(p.x - expected[k].x) < 1e-6 && std::fabs(p.y - expected[k].y) < 1e-6) {
                ++seen[k];
                matched = true;
            }
        }
        EXPECT_TRUE(matched) << p.x << ", " << p.y;
    }
    EXPECT_EQ(seen[0], 4);
    EXPECT_EQ(seen[1], 4);
    ASSERT_EQ(s.scene.parallelDirections.size(), 4u);
    for (double a : s.scene.parallelDirections) EXPECT_NEAR(std::fabs(a), kPi / 2, 1e-12);

    // Switched off, the lists keep what they hold.
    s.scene.guide = false;
    s.scene.parallelDirections = {1.0};
    s.scene.vanishingPoints.clear();
    s.Draw();
    EXPECT_EQ(s.scene.parallelDirections, std::vector<double>{1.0});
    EXPECT_TRUE(s.scene.vanishingPoints.empty());
}

TEST(CScene3D, DamagedObjectsDrawWithoutReadingOutsideTheirLists) {
    ScenePicture s;
    neet::CVertices3D v;
    v.Add(-50, 0, 0);
    v.Add(50, 0, 0);
    v.Add(0, 80, 0);
    neet::CMesh3D f;
    f.Add(0, 1, 2);
    f.Add(0, 1, 99);     // names a missing vertex
    f.Add(-1, 0, 1, 2);  // and a negative one
    f.Add()->num = 7;    // more corners than a face holds
    CObject3D* mesh = s.AddMesh(v, f, kGreen);
    CObject3D* nan = s.AddBox(100, kBlue);
    nan->px = std::nan("");
    s.AddBox(100, kBlue)->ry = std::numeric_limits<double>::infinity();
    s.list.SelectOnly(0);
    s.Draw();
    EXPECT_GT(Count(s.picture, Is(kGreen)), 0);
    NRECT r(0, 0, 64, 48);
    EXPECT_GE(s.scene.ObjectIndex(&r, 32, 20), -1);
    (void)mesh;
}

TEST(CScene3D, CopyTakesTheCameraAndTwoSwitches) {
    neet::CObjects3DList list;
    neet::CScene3D a, b;
    a.Initialize(&list);
    a.aim = {1, 2, 3};
    a.distance = 50;
    a.rx = 0.1;
    a.ry = 0.2;
    a.rz = 0.3;
    a.angle = 60;
    a.culling = true;
    a.shadow = false;
    a.dimming = true;
    a.nearDistance = 5;
    a.guide = false;
    b.Copy(&a);
    kvtest::ExpectSameVec(b.aim, a.aim);
    EXPECT_EQ(b.distance, 50);
    EXPECT_EQ(b.rz, 0.3);
    EXPECT_EQ(b.angle, 60);
    a.SetAim();
    kvtest::ExpectSameVec(b.pos, a.pos);
    EXPECT_TRUE(b.culling);
    EXPECT_FALSE(b.shadow);
    EXPECT_EQ(b.objects, nullptr);
    EXPECT_FALSE(b.dimming);
    EXPECT_EQ(b.nearDistance, 2.0);
    EXPECT_TRUE(b.guide);
}

TEST(CScene3D, AxisHelpers) {
    const V3 o, x(3, 1, 1), y(1, -3, 1), z(1, 1, 3), tie(3, 3, 1);
    EXPECT_EQ(neet::CScene3D::GetAxis(&o, &x), 0);
    EXPECT_EQ(neet::CScene3D::GetAxis(&o, &y), 1);
    EXPECT_EQ(neet::CScene3D::GetAxis(&o, &z), 2);
    EXPECT_EQ(neet::CScene3D::GetAxis(&o, &tie), 2);  // a tie goes to z
    EXPECT_EQ(neet::CScene3D::OtherAxis(0, 1), 2);
    EXPECT_EQ(neet::CScene3D::OtherAxis(2, 1), 0);
    EXPECT_EQ(neet::CScene3D::OtherAxis(0, 2), 1);
    EXPECT_EQ(neet::CScene3D::OtherAxis(2, 2), 1);
}

}  // namespace
