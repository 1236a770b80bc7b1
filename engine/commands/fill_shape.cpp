// The shape fill commands. On a raster layer the shape is drawn into a
// canvas-sized coverage mask (the opacity as value, the rasteriser itself at
// full opacity) and laid onto the layer by the fill core of its depth; on a
// vector layer an object of that shape is added instead, which renders itself.
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/bezier.h"
#include "engine/base/message.h"
#include "engine/base/shape.h"
#include "engine/base/utility.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/undo.h"
#include "engine/document/vector_object.h"
#include "engine/image/fill.h"
#include "engine/image/image_tile.h"
#include "engine/image/polygon.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

// Engine text ids of the object names.
constexpr TMangaString kNameRect = 5;
constexpr TMangaString kNameEllipse = 6;
constexpr TMangaString kNamePolygon = 7;
constexpr TMangaString kNameLine = 8;
constexpr TMangaString kNameFrame = 9;

using TRings = std::vector<std::vector<CVector2<double>>>;

// A fresh set of polygon options for one command: no oversampling factor,
// both smoothing flags from the fill anti-aliasing option.
CPolygonInfo FillPolygonInfo(const CMangaControl* control) {
    CPolygonInfo info;
    info.SetOSAA_Mag(1);
    info.antiAlias = control->fillAA;
    info.osaa = control->fillAA;
    return info;
}

double ViewRotation(const CMangaEvent* e) {
    const CMangaView* view = e->View();
    return view != nullptr && view->info != nullptr ? view->info->Rot() : 0.0;
}

// The active layer when a shape may change it (visible and not locked); null
// otherwise.
CMangaLayer* EditableLayer(CMangaEngine* doc) {
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr || !layer->Visible() || layer->Locked()) return nullptr;
    return layer;
}

// Draws the shape into a mask as large as the document and lays it onto the
// layer by its depth, then tells the layer and the view. A folder or text
// layer gets no pixels but is still told of the (empty) change, which marks
// the document edited.
template <class Draw>
void FillRaster(CMangaEvent* e, CMangaLayer* layer, TBpp32 color, const std::string& label, Draw&& draw) {
    CMangaEngine* doc = e->Core();
    Tile8 mask;
    if (!mask.Resize(doc->width, doc->height)) return;
    draw(mask);
    NRECT changed;
    if (layer->Is64Bpp()) {
        changed = CMangaAct::Fill64_(color, &mask, doc, e->Undo(), label);
    } else if (layer->Is32Bpp()) {
        changed = CMangaAct::Fill32_(color, &mask, doc, e->Undo(), label);
    } else if (layer->Is8Bpp()) {
        changed = CMangaAct::Fill8_(color, &mask, doc, e->Undo(), label);
    } else if (layer->Is1Bpp()) {
        changed = CMangaAct::Fill1_(color, &mask, doc, e->Undo(), label);
    }
    CMangaAct::LayerEdit(e->View(), layer, changed);
}

// Adds an object at the layer's insertion index with its add record, its
// name ("<count> <kind>") and the colour, opacity and anti-aliasing of the
// fill; null when the layer is full.
CMangaVector* AddShapeObject(CMangaEvent* e, CMangaLayer* layer, const std::string& label, TMangaString kind,
                             TBpp32 color, uint8_t alpha) {
    CMangaEngine* doc = e->Core();
    const int index = layer->VectorAddIndex();
    CMangaVector* object = doc->AddVector(layer, index);
    if (object == nullptr) return nullptr;
    if (e->Undo() != nullptr) e->Undo()->PushUndoVectorAdd(CMangaAct::UndoLayerIndex(doc), index, label);
    object->prop.name = std::to_wstring(layer->IncVectorCount()) + L" " + S(kind);
    object->prop.color = color;
    object->prop.alpha = alpha;
    object->prop.aa = e->control->fillAA;
    return object;
}

void NotifyRect(CMangaEvent* e, CMangaLayer* layer, CMangaVector* object, double x, double y, double w, double h) {
    CMangaAct::VectorEdit(e, layer, object, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                          static_cast<int>(h));
}

// The first steps of the rectangle commands: the lock test, the normalised
// rectangle where the command asks for it, the target layer.
CMangaLayer* BeginRect(CMangaEvent* e, double& x, double& y, double& w, double& h, bool align) {
    if (e == nullptr || EventLocked()) return nullptr;
    if (align) AlignDrag(x, y, w, h);
    return EditableLayer(e->Core());
}

// The first steps of the point commands: the lock test (the list kept), too
// few points (the list emptied), the closing repeat dropped where asked.
// False when the command stops here.
bool BeginPoints(CMangaEvent* e, TFillPoints& points, size_t least, bool dropRepeat) {
    if (e == nullptr || EventLocked()) return false;
    if (points.size() < least) {
        points.clear();
        return false;
    }
    if (dropRepeat && points.back().x == points.front().x && points.back().y == points.front().y) points.pop_back();
    return true;
}

}  // namespace

bool FillAvailable(CMangaEvent*) { return true; }

void EventFillRect(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                   uint8_t alpha) {
    CMangaLayer* layer = BeginRect(e, x, y, w, h, true);
    if (layer == nullptr) return;
    const CMangaControl* control = e->control;
    CPolygonInfo info = FillPolygonInfo(control);
    if (!layer->IsVector()) {
        const double rot = ViewRotation(e);
        const double cx = x + w / 2, cy = y + h / 2;
        FillRaster(e, layer, color, "Fill (Rect)", [&](Tile8& mask) {
            if (rot == 0.0 && !control->fillRound) {
                // Whole pixels of the truncated rectangle, without smoothing.
                CFillInfo<TBpp8> fill;
                fill.color = TBpp8(alpha);
                mask.Fill(&fill, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
                return;
            }
            CShape shape;
            if (control->fillRound)
                shape.RoundRect(cx, cy, rw, rh, rot, control->fillRoundRatio);
            else
                shape.Rect(cx, cy, rw, rh, rot);
            FillPolygon(&info, &mask, shape.vertex, TBpp8(alpha), 255);
        });
        return;
    }
    if (w * h == 0) return;
    CMangaVector* object = AddShapeObject(e, layer, "Add (Rect)", kNameRect, color, alpha);
    if (object == nullptr) return;
    object->SetRect(x, y, w, h);
    object->prop.round = control->fillRound;
    object->prop.roundRate = control->fillRoundRatio;
    NotifyRect(e, layer, object, x, y, w, h);
}

void EventFillEllipse(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                      uint8_t alpha) {
    CMangaLayer* layer = BeginRect(e, x, y, w, h, true);
    if (layer == nullptr) return;
    const CMangaControl* control = e->control;
    CPolygonInfo info = FillPolygonInfo(control);
    if (!layer->IsVector()) {
        const double rot = ViewRotation(e);
        const double cx = x + w / 2, cy = y + h / 2;
        FillRaster(e, layer, color, "Fill (Ellipse)", [&](Tile8& mask) {
            CShape shape;
            if (rot != 0.0)
                shape.Ellipse(cx, cy, rw, rh, rot);
            else
                shape.Ellipse(cx, cy, w, h, 0.0);
            FillPolygon(&info, &mask, shape.vertex, TBpp8(alpha), 255);
        });
        return;
    }
    if (w * h == 0) return;
    CMangaVector* object = AddShapeObject(e, layer, "Add (Ellipse)", kNameEllipse, color, alpha);
    if (object == nullptr) return;
    object->SetEllipse(x, y, w, h);
    NotifyRect(e, layer, object, x, y, w, h);
}

// Tests the event lock like every other shape command: without it a frame
// drawn while a long command (bucket, wand, gradient) works on the same
// layer and copy buffer would push and draw in the middle of that command.
// The rectangle is taken as given (a negative size is not turned round).
void EventFillFrameRect(CMangaEvent* e, double x, double y, double w, double h, double rw, double rh, TBpp32 color,
                        uint8_t alpha) {
    CMangaLayer* layer = BeginRect(e, x, y, w, h, false);
    if (layer == nullptr) return;
    const CMangaControl* control = e->control;
    CPolygonInfo info = FillPolygonInfo(control);
    if (!layer->IsVector()) {
        const double rot = ViewRotation(e);
        std::vector<CVector2<double>> corners;
        if (rot == 0.0) {
            corners = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        } else {
            const double cx = x + w / 2, cy = y + h / 2;
            corners = {{cx - rw / 2, cy - rh / 2},
                       {cx + rw / 2, cy - rh / 2},
                       {cx + rw / 2, cy + rh / 2},
                       {cx - rw / 2, cy + rh / 2}};
            Rotate(corners, cx, cy, rot);
        }
        FillRaster(e, layer, color, "Fill (RectFrame)", [&](Tile8& mask) {
            CShape2 frame;
            frame.Frame(corners, control->fillWidth, true);
            FillPolygon(&info, &mask, frame.rings, TBpp8(alpha), 255);
        });
        return;
    }
    CMangaVector* object = AddShapeObject(e, layer, "Add (RectFrame)", kNameFrame, color, alpha);
    if (object == nullptr) return;
    object->SetFrameRect(x, y, w, h, control->fillWidth);
    NotifyRect(e, layer, object, x, y, w, h);
}

void EventFillPolygon(CMangaEvent* e, TFillPoints& points, TBpp32 color, uint8_t alpha) {
    if (!BeginPoints(e, points, 3, true)) return;
    CMangaLayer* layer = EditableLayer(e->Core());
    if (layer != nullptr) {
        const CMangaControl* control = e->control;
        CPolygonInfo info = FillPolygonInfo(control);
        if (!layer->IsVector()) {
            FillRaster(e, layer, color, "Fill (Polygon)", [&](Tile8& mask) {
                std::vector<CVector2<double>> outline;
                if (control->fillRound) {
                    CBezierPath path;
                    path.CreateShape(points, control->fillRoundRatio);
                    path.ExportVertex(outline);
                } else {
                    outline = points;
                }
                if (control->fillOddEven)
                    FillPolygon(&info, &mask, outline, TBpp8(alpha), 255);
                else
                    FillPolygonNZ(&info, &mask, outline, TBpp8(alpha), 255);
            });
        } else if (CMangaVector* object = AddShapeObject(e, layer, "Add (Polygon)", kNamePolygon, color, alpha)) {
            object->SetPolygon(points, control->fillRound, control->fillRoundRatio);
            object->prop.oddEven = control->fillOddEven;
            CMangaAct::VectorEdit(e, layer, object);
        }
    }
    points.clear();
}

void EventFillLine(CMangaEvent* e, TFillPoints& points, TBpp32 color, uint8_t alpha) {
    if (!BeginPoints(e, points, 2, false)) return;
    CMangaLayer* layer = EditableLayer(e->Core());
    if (layer != nullptr) {
        const CMangaControl* control = e->control;
        CPolygonInfo info = FillPolygonInfo(control);
        if (!layer->IsVector()) {
            FillRaster(e, layer, color, "Fill (Line)", [&](Tile8& mask) {
                CShape shape;
                shape.NLine(points, control->fillWidth);
                FillPolygonNZ(&info, &mask, shape.vertex, TBpp8(alpha), 255);
            });
        } else if (CMangaVector* object = AddShapeObject(e, layer, "Add (Line)", kNameLine, color, alpha)) {
            object->SetLine(points, control->fillRound, control->fillRoundRatio, control->fillWidth);
            CMangaAct::VectorEdit(e, layer, object);
        }
    }
    points.clear();
}

void EventFillFrame(CMangaEvent* e, TFillPoints& points, TBpp32 color, uint8_t alpha) {
    if (!BeginPoints(e, points, 3, true)) return;
    CMangaLayer* layer = EditableLayer(e->Core());
    if (layer != nullptr) {
        const CMangaControl* control = e->control;
        CPolygonInfo info = FillPolygonInfo(control);
        if (!layer->IsVector()) {
            FillRaster(e, layer, color, "Fill (Frame)", [&](Tile8& mask) {
                CShape2 frame;
                frame.Frame(points, control->fillWidth, true);
                FillPolygon(&info, &mask, frame.rings, TBpp8(alpha), 255);
            });
        } else if (CMangaVector* object = AddShapeObject(e, layer, "Add (Frame)", kNameFrame, color, alpha)) {
            object->SetFrame(points, control->fillWidth);
            CMangaAct::VectorEdit(e, layer, object);
        }
    }
    points.clear();
}

}  // namespace neet
