/*
 * Turns window input into changes to the camera and the active object, and redraws through the
 * scene renderer after each change. UpdateView is the single drawing path: a checkerboard, the
 * picture (white, then the background, then the scene), the shadow image keyed over it, a frame,
 * and the rotation tracks in rotate mode. A press records the pointer and button, latches any
 * rotation track under it or picks an object, and then runs the move handler, so the press alone
 * already takes effect. A move applies the latched tracks and then one of camera, zoom or object
 * move, chosen by the modifier keys and the drag mode. The release clears the drag and the track
 * latches.
 */
#include "engine/scene3d/scene_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/numeric.h"
#include "engine/base/system.h"
#include "engine/image/blt.h"
#include "engine/image/draw_line.h"
#include "engine/scene3d/object3d_list.h"
#include "platform/win/keyboard.h"

namespace neet {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr TBpp32 kBlack(0xFF000000);
constexpr TBpp32 kWhite(0xFFFFFFFF);
constexpr TBpp32 kRed(0xFFFF0000);  // the shadow image's empty colour, and the track markers

// A threshold function of the camera distance: the value of the first row
// whose bound the distance's magnitude lies below, else `otherwise`.
struct Step {
    double below;
    double value;
};

template <size_t N>
double StepFor(const Step (&table)[N], double otherwise, double distance) {
    const double d = std::fabs(distance);
    for (const Step& s : table)
        if (d < s.below) return s.value;
    return otherwise;
}

// For example, a distance of -50 has magnitude 50, and the first bound above it is 100, so the
// step is 5; a distance of 2000 is not below any bound and gets the fallback 100.
constexpr Step kAimDist[] = {{10, 1}, {30, 2}, {100, 5}, {400, 10}, {600, 15}, {800, 20}, {2000, 40}};
constexpr Step kAimMove[] = {{10, 0.1}, {30, 0.25}, {100, 0.5}, {500, 1}, {1000, 2}};
constexpr Step kObjectMove[] = {{300, 0.25}, {1000, 1}, {3000, 2}};

// The frame of a rectangle in one-pixel lines; a side shorter than 2 still
// gets a frame 2 pixels across.
void Outline(CImage32* image, int l, int t, int w, int h, TBpp32 colour, uint8_t opacity) {
    // For w of 2 or more the right edge lands on the last column, l + w − 1; for w of 0 or 1 it
    // lands at l + 1.
    const double r = l + (w < 2 ? 1 : w - 1), b = t + (h < 2 ? 1 : h - 1);
    DrawLine(image, l, t, r, t, colour, opacity);
    DrawLine(image, l, b, r, b, colour, opacity);
    // The vertical sides run from t + 1 to b − 1 so they stay off the corner rows that the
    // horizontal lines already cover.
    DrawLine(image, l, t + 1.0, l, b - 1, colour, opacity);
    DrawLine(image, r, t + 1.0, r, b - 1, colour, opacity);
}

// The next whole multiple of 15 above (up) or below a whole number of
// degrees, on either side of 0.
double NextFifteen(double degrees, bool up) {
    // Worked values: 37 up gives floor(2.47)·15 + 15 = 45; 37 down gives ceil(2.47)·15 − 15 = 30;
    // 30 down gives 15; −20 up gives −15.
    return up ? std::floor(degrees / 15) * 15 + 15 : std::ceil(degrees / 15) * 15 - 15;
}

// A track position as an angle: the middle is 0, each end half a turn.
double TrackAngle(double offset) { return std::clamp(offset / 90 * kPi, -kPi, kPi); }

}  // namespace

// keyDown defaults to the live keyboard state; the three images start empty until OnResize sizes
// them.
CScene3DView::CScene3DView(CScene3D* s)
    : scene(s),
      keyDown([](uint16_t vk) { return IsKeydown(vk); }),
      view_(std::make_unique<CImageViewWin32>()),
      picture_(std::make_unique<CImage32>()),
      shadow_(std::make_unique<CImage32>()) {}

CScene3DView::~CScene3DView() = default;

// An empty keyDown means that no key counts as held.
bool CScene3DView::Held(uint16_t vk) const { return keyDown && keyDown(vk); }

bool CScene3DView::NoKeyDown() const { return !Held(win::VK_MENU) && !Held(win::VK_CONTROL) && !Held(win::VK_SPACE); }

bool CScene3DView::CameraKeyDown() const {
    const bool ctrl = Held(win::VK_CONTROL);
    // Ctrl always blocks the camera. Alt or Space works the camera, and camera mode does so with
    // no key at all; with Ctrl added, ZoomKeyDown takes over, so the two never hold together.
    return ((cameraMode || Held(win::VK_SPACE)) && !ctrl) || (Held(win::VK_MENU) && !ctrl);
}

bool CScene3DView::ZoomKeyDown() const { return Held(win::VK_CONTROL) && (Held(win::VK_SPACE) || Held(win::VK_MENU)); }

bool CScene3DView::CanRotateX(const CObject3D* o) const {
    return dragMode == kDragRotate && o != nullptr && !o->IsStage() && o->kind != P3D_CAMERA;
}

// A billboard takes the camera's yaw in the renderer, so its ry cannot be turned.
bool CScene3DView::CanRotateY(const CObject3D* o) const { return CanRotateX(o) && !o->billboard; }

bool CScene3DView::CanRotateZ(const CObject3D* o) const { return CanRotateX(o); }

double CScene3DView::correctAimDist(double distance) { return StepFor(kAimDist, 100, distance); }

double CScene3DView::correctAimMove(double distance) { return StepFor(kAimMove, 5, distance); }

double CScene3DView::correctObjectMove(double distance) { return StepFor(kObjectMove, 5, distance); }

CObject3D* CScene3DView::Active() const {
    if (scene == nullptr || scene->objects == nullptr) return nullptr;
    // Null without a scene or without a bound list.
    return scene->objects->Item(scene->objects->Current());
}

NRECT CScene3DView::ImgRect(int w, int h) const {
    NRECT r;
    FitRect(w, h, pictureSize.w, pictureSize.h, &r);
    return r;
}

// Centres the picture in the view with integer halves; for example, a view 801 wide and a picture
// 640 wide give 400 − 320 = 80.
int CScene3DView::PictureLeft() const { return view_->Width() / 2 - picture_->Width() / 2; }

int CScene3DView::PictureTop() const { return view_->Height() / 2 - picture_->Height() / 2; }

// Each track is 180 pixels long. OnMouseMove measures the pointer from each track's centre, which
// is 90 pixels in from its start.
NRECT CScene3DView::RotateTrackX() const { return NRECT(view_->Width() - 210, 10, 180, 20); }

NRECT CScene3DView::RotateTrackY() const { return NRECT(view_->Width() - 30, 30, 20, 180); }

NRECT CScene3DView::RotateTrackZ() const { return NRECT(10, view_->Height() - 30, 180, 20); }

void CScene3DView::OnResize(win::HWND wnd, int w, int h) {
    const NRECT r = ImgRect(w, h);
    // The picture and shadow images must take the fitted size before UpdateView, which draws at
    // their size.
    picture_->Resize(r.w, r.h);
    shadow_->Resize(r.w, r.h);
    view_->Resize(w, h);
    UpdateView(wnd);
}

void CScene3DView::Display(win::HWND wnd) {
    if (wnd != 0) view_->Display(wnd);
}

void CScene3DView::UpdateView(win::HWND wnd) {
    const CObject3D* active = Active();
    if (active == nullptr) return;
    // The checkerboard shows around the picture wherever the window's proportions differ from
    // pictureSize.
    view_->FillChecker(TBpp32(0xFFD0D0D0), TBpp32(0xFFE8E8E8), 8);
    picture_->Fill(kWhite);
    if (background != nullptr) {
        CBltInfo<TBpp32> info;
        info.type = TBltType::NormalDA;
        info.opacity = 255;
        picture_->Blt(&info, 0, 0, background);
    }
    // Rasterlize needs the shadow image filled with opaque red, and it needs the camera position
    // brought up to date by SetAim first.
    shadow_->Fill(kRed);
    scene->SetAim();
    const NRECT r(0, 0, picture_->Width(), picture_->Height());
    scene->Rasterlize(picture_.get(), shadow_.get(), &r);

    const int ox = PictureLeft(), oy = PictureTop();
    view_->Blt(ox, oy, picture_.get());
    CBltInfo<TBpp32> key;
    key.type = TBltType::Key;
    key.keyColor = kRed;
    // Pixels left at the key colour are skipped, so only the filled shadows blend in, faintly, at
    // 16 of 255.
    key.opacity = 16;
    view_->Blt(&key, ox, oy, shadow_.get());
    Outline(view_.get(), ox, oy, r.w, r.h, kBlack, 128);
    // This is the same test as CanRotateX, so the tracks show only when they can act.
    if (dragMode == kDragRotate && !active->IsStage() && active->kind != P3D_CAMERA) DrawTracks(active);
    Display(wnd);
}

void CScene3DView::DrawTracks(const CObject3D* o) {
    CImage32* image = view_.get();
    const NRECT x = RotateTrackX(), y = RotateTrackY(), z = RotateTrackZ();
    for (const NRECT& t : {x, y, z}) image->Fill(t.x, t.y, t.w, t.h, kWhite);
    // Four ticks sit at quarters of each track, 45 pixels apart for 180; the third tick, i = 2,
    // marks the centre (angle 0) and is longer.
    for (int i = 0; i < 4; ++i) {
        const double len = i == 2 ? 6 : 4;
        for (const NRECT& t : {x, z}) {
            const double at = t.x + i * (t.w / 4);
            DrawLine(image, at, t.y, at, t.y + len, kBlack, 128);
        }
        const double at = y.y + i * (y.h / 4);
        DrawLine(image, y.x, at, y.x + len, at, kBlack, 128);
    }
    // Markers at the current angles; the angles are doubles from files, so
    // the positions stay doubles (a line at a position that is not a number
    // is not drawn).
    if (!o->billboard) {
        // For example, ry of 90° gives trunc(180·90/360) = 45, so the marker sits 45 pixels left
        // of the centre; the minus sign matches the negated angle that dragging this track sets.
        const double at = x.x + x.w / 2 - std::trunc(x.w * Deg(o->ry) / 360);
        DrawLine(image, at, x.y, at, x.y + x.h - 1.0, kRed, 255);
    }
    const double atY = y.y + y.h / 2 + std::trunc(y.h * Deg(o->rx) / 360);
    DrawLine(image, y.x, atY, y.x + y.w - 1.0, atY, kRed, 255);
    const double atZ = z.x + z.w / 2 + std::trunc(z.w * Deg(o->rz) / 360);
    DrawLine(image, atZ, z.y, atZ, z.y + z.h - 1.0, kRed, 255);
    for (const NRECT& t : {x, y, z}) Outline(image, t.x, t.y, t.w, t.h, kBlack, 255);
    // A billboard always faces the camera: its yaw is not the user's.
    if (o->billboard) image->Fill(x.x, x.y, x.w, x.h, kBlack, 64);
}

int CScene3DView::ObjectIndex(int x, int y) {
    const int pw = picture_->Width(), ph = picture_->Height();
    const NRECT r(0, 0, pw, ph);
    // Shifts the window pixel into picture pixels by the same centring offsets that UpdateView
    // blits with, and uses the same (0, 0, w, h) rectangle.
    return scene->ObjectIndex(&r, x + pw / 2 - view_->Width() / 2, y + ph / 2 - view_->Height() / 2);
}

int CScene3DView::OnMouseDown(win::HWND wnd, int x, int y, TButtonType b) {
    button = b;
    lastX = x;
    lastY = y;
    dragging = true;
    if (dragMode == kDragRotate) {
        CObject3D* active = Active();
        const bool inX = RotateTrackX().Inside(x, y), inY = RotateTrackY().Inside(x, y),
                   inZ = RotateTrackZ().Inside(x, y);
        if (b == BUTTON_RIGHT && active != nullptr) {
            // A right click puts the track's angle back to 0, locked or not.
            if (inX) active->ry = 0;
            if (inY) active->rx = 0;
            if (inZ) active->rz = 0;
        } else if (b == BUTTON_LEFT) {
            // The latches are ORed, so a track that is already latched stays latched until
            // OnMouseUp.
            trackX = trackX || inX;
            trackY = trackY || inY;
            trackZ = trackZ || inZ;
        }
    }
    CObjects3DList* list = scene != nullptr ? scene->objects : nullptr;
    if (dragMode == kDragSelect && list != nullptr && NoKeyDown()) {
        int picked = ObjectIndex(x, y);
        const int current = list->Count() > 0 ? list->Current() : -1;
        // Clicking the current object changes nothing. A miss (−1) falls back to the stage index,
        // and the bounds test drops any index that is still invalid.
        if (picked != current) {
            if (picked == -1) picked = list->StageIndex();
            if (picked >= 0 && picked < list->Count()) list->SelectOnly(picked);
        }
    }
    // lastX and lastY already equal the press point, so this move sees dx = dy = 0: it sets the
    // track angles from the absolute position and redraws.
    return OnMouseMove(wnd, x, y);
}

int CScene3DView::OnMouseMove(win::HWND wnd, int x, int y) {
    CObject3D* active = Active();
    if (!dragging || active == nullptr) return kMoveNone;
    int result = kMoveNone;
    const double dx = x - lastX, dy = y - lastY;

    struct Track {
        bool held;
        bool (CScene3DView::*can)(const CObject3D*) const;
        double* angle;
        double value;
    };
    // Each track maps the pointer's offset from its centre to an angle, where ±90 pixels becomes
    // ±π, clamped. The Y track spans y 30–210 (centre 120) and the Z track spans x 10–190 (centre
    // 100). For example, 45 pixels right of the X track's centre sets ry to −π/2.
    const Track tracks[] = {
        {trackX, &CScene3DView::CanRotateY, &active->ry, -TrackAngle(x - RotateTrackX().x - 90.0)},
        {trackY, &CScene3DView::CanRotateX, &active->rx, TrackAngle(y - 120.0)},
        {trackZ, &CScene3DView::CanRotateZ, &active->rz, TrackAngle(x - 100.0)},
    };
    for (const Track& t : tracks) {
        if (!t.held) continue;
        // When several tracks are held, the last held one decides the returned code.
        result = kMoveRefused;
        if ((this->*t.can)(active)) {
            *t.angle = t.value;
            changed = true;
            result = kMoveAngle;
        }
    }

    if (CameraKeyDown()) {
        if (button == BUTTON_LEFT) {
            // Orbit: 100 pixels of drag turn the camera by one radian.
            scene->rx -= dy * 0.01;
            scene->ry -= dx * 0.01;
        } else if (button == BUTTON_RIGHT) {
            // Pan: the view's right and up directions, found by turning by the camera's pitch and
            // then its yaw, are scaled by the pixel delta; a distance of 50 gives 0.5 per pixel.
            CVector3 right(-1, 0, 0), up(0, 1, 0);
            for (CVector3* v : {&right, &up}) {
                v->RotateArroundX(scene->rx);
                v->RotateArroundY(scene->ry);
            }
            const double rate = correctAimMove(scene->distance);
            right.Mul(dx * rate);
            up.Mul(dy * rate);
            scene->aim.Add(&right);
            scene->aim.Add(&up);
        }
        changed = true;
    } else if (ZoomKeyDown()) {
        const double step = correctAimDist(scene->distance) / 2;
        // Only the sign of dy counts, so each move event is one half step whatever its length;
        // dragging down brings the camera nearer.
        if (dy > 0) scene->distance -= step;
        if (dy < 0) scene->distance += step;
        changed = true;
    } else if (dragMode == kDragMove && active->kind != P3D_CAMERA) {
        if (active->IsStage()) {
            result = kMoveRefused;
        } else if (button == BUTTON_LEFT || button == BUTTON_RIGHT) {
            // Left drag turns the pixel delta by the camera's yaw, so the move follows the view's
            // direction. Right drag moves vertically, and dragging up raises the object. k is, for
            // example, 1 per pixel at distance 500. Other buttons do nothing.
            const double yaw = scene->ry, k = correctObjectMove(scene->distance);
            if (button == BUTTON_LEFT)
                active->MovePos(k * (dx * std::cos(yaw) + dy * std::sin(yaw)),
                                k * (dx * std::sin(yaw) - dy * std::cos(yaw)));
            else
                active->MoveY(-k * dy);
            result = kMoveObject;
            changed = true;
        }
    }
    UpdateView(wnd);
    // The last position updates only after drawing, so the next event measures from this one.
    lastX = x;
    lastY = y;
    return result;
}

void CScene3DView::OnMouseUp(win::HWND, int, int, TButtonType) {
    dragging = false;
    trackX = trackY = trackZ = false;
}

void CScene3DView::OnKeyDown(win::HWND wnd, uint16_t key) {
    CObject3D* active = Active();
    if (active == nullptr) return;
    switch (key) {
    case win::VK_PRIOR:
    case win::VK_ADD:
    // A smaller distance brings the camera nearer. Keys redraw but leave `changed` alone.
    case win::VK_OEM_PLUS: scene->distance -= correctAimDist(scene->distance); break;
    case win::VK_NEXT:
    case win::VK_SUBTRACT:
    case win::VK_OEM_MINUS: scene->distance += correctAimDist(scene->distance); break;
    case win::VK_UP:
    case win::VK_DOWN:
    case win::VK_LEFT:
    case win::VK_RIGHT: {
        // Outside rotate mode the arrow keys return without redrawing.
        if (dragMode != kDragRotate) return;
        // Both angles are cut to whole degrees by any arrow key.
        double pitch = std::trunc(Deg(active->rx)), yaw = std::trunc(Deg(active->ry));
        if (key == win::VK_UP || key == win::VK_DOWN)
            pitch = NextFifteen(pitch, key == win::VK_UP);
        else
            yaw = NextFifteen(yaw, key == win::VK_RIGHT);
        active->rx = Rad(pitch);
        active->ry = Rad(yaw);
        break;
    }
    default: return;
    }
    UpdateView(wnd);
}

void CScene3DView::OnWheelDown(win::HWND wnd) {
    scene->distance -= correctAimDist(scene->distance);
    UpdateView(wnd);
    changed = true;
}

void CScene3DView::OnWheelUp(win::HWND wnd) {
    scene->distance += correctAimDist(scene->distance);
    UpdateView(wnd);
    changed = true;
}

}  // namespace neet
