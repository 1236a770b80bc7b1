// The brush shape stroke: the current brush drawn along a whole polyline in
// one step (the straight line, the brush rectangle and ellipse, polylines and
// snapped curves), with one undo entry, instead of following the pointer.
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/spline.h"
#include "engine/base/tool_state.h"
#include "engine/brush/manga_brush.h"
#include "engine/commands/fill_commands.h"
#include "engine/commands/manga_act.h"
#include "engine/document/engine.h"
#include "engine/document/layer.h"
#include "engine/document/select.h"
#include "engine/document/undo.h"
#include "engine/image/image_tile.h"
#include "engine/image/point_access.h"
#include "engine/input/control.h"
#include "engine/input/event.h"
#include "engine/view/view.h"
#include "engine/view/view_info.h"

namespace neet {

namespace {

const char* const kBrushShapeLabel = "Brush (Shape)";

// The stroke points of the polyline in layer coordinates: two points as they
// are (the second only when it differs from the first), longer lists as
// points or as the smooth curve through them, with the taper envelope.
// Returns the stroke's last index.
int FillStrokePoints(CMangaControl* stroke, const TFillPoints& points, bool taper, bool smooth, double dx, double dy) {
    if (points.size() == 2) {
        CStrokePoint a(points[0].x - dx, points[0].y - dy, 1.0, 0.0, 0);
        stroke->Add(a);
        if (points[0].x != points[1].x || points[0].y != points[1].y) {
            CStrokePoint b(points[1].x - dx, points[1].y - dy, 1.0, 0.0, 0);
            stroke->Add(b);
        }
        return 1;
    }
    std::vector<CVector2<double>> curve;
    if (smooth) CCatmullRom::CreateStroke(points, curve);
    const std::vector<CVector2<double>>& line = smooth ? curve : points;
    const int n = static_cast<int>(line.size());
    const int t = static_cast<int>(n * 0.4);
    for (int i = 0; i < n; ++i) {
        double pressure = 1.0;
        if (taper && t != 0) {
            if (i < t) pressure = static_cast<double>(i) / t;
            // Where both ends' rules meet on a short list the fade-out wins.
            if (i > n - t) pressure = static_cast<double>(n - 1 - i) / t;
        }
        CStrokePoint p(line[i].x - dx, line[i].y - dy, pressure, 0.0, 0);
        stroke->Add(p);
    }
    return n - 1;
}

// The stroke's inputs from the tool state, as the pointer-driven stroke
// fills them.
CMangaBrushUpdateInfo BrushUpdateInfo(const CMangaEvent* e, const CBrushInfo* brush) {
    const CMangaControl* control = e->control;
    const CMangaTool* tool = e->tool;
    CMangaBrushUpdateInfo info;
    info.color = control->Color();
    info.bgColor = control->ColorBG();
    info.AA = control->brushAA;
    info.dither = control->brushDither;
    if (tool->IsBrushEraser()) info.dither = control->eraserDither;
    if (tool->IsBrushStamp()) info.dither = control->stampType == 2;
    info.size = brush->Size(1.0);
    info.opacity = brush->alpha;
    return info;
}

int LayerDepth(const CMangaLayer* layer) {
    return layer->Is64Bpp() ? 64 : layer->Is32Bpp() ? 32 : layer->Is8Bpp() ? 8 : layer->Is1Bpp() ? 1 : 0;
}

// Binds the renderer to the layer's store of its depth, the document's copy
// of it and the work images; false for a layer without pixels.
bool BindLayer(CMangaBrush* renderer, CMangaEngine* doc, CMangaLayer* layer, Tile8* mask) {
    if (layer->Is64Bpp())
        renderer->Set64(&layer->image64, &doc->copy64, &doc->density, mask);
    else if (layer->Is32Bpp())
        renderer->Set32(&layer->image32, &doc->copy32, &doc->density, mask);
    else if (layer->Is8Bpp())
        renderer->Set8(&layer->image8, &doc->copy8, &doc->density, mask);
    else if (layer->Is1Bpp())
        renderer->Set1(&layer->image1, &doc->copy1, &doc->density, mask);
    else
        return false;
    return true;
}

// The undo record from the copy buffer (still the pixels from before the
// stroke) and the store's uniform tiles made flat again.
void RecordStroke(CMangaEvent* e, CMangaEngine* doc, CMangaLayer* layer, const NRECT& rect, int index) {
    CMangaUndo* undo = e->Undo();
    const bool record = undo != nullptr && !rect.IsNull();
    if (layer->Is64Bpp()) {
        if (record) undo->PushUndoRect(doc->copy64, &rect, index, kBrushShapeLabel);
        layer->image64.Optimize(&rect);
    } else if (layer->Is32Bpp()) {
        if (record) undo->PushUndoRect(doc->copy32, &rect, index, kBrushShapeLabel);
        layer->image32.Optimize(&rect);
    } else if (layer->Is8Bpp()) {
        if (record) undo->PushUndoRect(doc->copy8, &rect, index, kBrushShapeLabel);
        layer->image8.Optimize(&rect);
    } else if (layer->Is1Bpp()) {
        if (record) undo->PushUndoRect(doc->copy1, &rect, index, kBrushShapeLabel);
        layer->image1.Optimize(&rect);
    }
}

}  // namespace

void EventFillBrush(CMangaEvent* e, const TFillPoints& points, bool taper, bool smooth) {
    if (e == nullptr || EventLocked() || points.size() < 2) return;
    CMangaEngine* doc = e->Core();
    CMangaControl* stroke = e->control;
    if (doc == nullptr || stroke == nullptr) return;
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr || !layer->Visible() || layer->Locked()) return;
    const int undoIndex = CMangaAct::UndoLayerIndex(doc);
    CMangaSelect* select = CMangaAct::SelectInUse(doc);
    Tile8* mask = select != nullptr ? &select->mask : nullptr;
    CBrushInfo* brush = stroke->Info();
    if (brush == nullptr) return;

    // Every point as given: no trailing average, straight segments.
    stroke->averageCount = 0;
    stroke->useBezier = false;
    stroke->Clear();

    CMangaBrush* renderer = e->Brush()->Renderer();
    CMangaView* view = e->View();
    const double rot = view != nullptr && view->info != nullptr ? view->info->Rot() : 0.0;
    renderer->SetMaskOffset(layer->OfsX(), layer->OfsY());
    renderer->SetProtectAlpha(layer->ProtectAlpha());
    renderer->SetProgCanvas(doc->width, doc->height, doc->Dpi(), rot);

    const int last = FillStrokePoints(stroke, points, taper, smooth, layer->OfsX(), layer->OfsY());
    CMangaBrushUpdateInfo info = BrushUpdateInfo(e, brush);
    renderer->UpdateSeed();
    renderer->SetFirstPut(true);
    ClearDensityInBrush_Begin(doc, brush);

    // A layer without pixels of its own draws nothing; its edge-keeping
    // bracket stays open until the next stroke begins afresh.
    if (!BindLayer(renderer, doc, layer, mask)) {
        stroke->Clear();
        return;
    }
    NRECT rect;
    const CStrokePoint lastPoint = stroke->GetClampPos(last);
    // A type that cannot draw at this depth (the blur on 1 bit, most types on
    // 64 bits) would leave an entry that changes nothing: like a brush method
    // that cannot be chosen, it renders nothing and records nothing.
    if (e->Brush()->SetBrushMethod(&lastPoint) &&
        CMangaBrush::Drawable(static_cast<TBrushType>(renderer->Type()), LayerDepth(layer))) {
        NRECT drawn;
        renderer->UpdateShape(stroke, &info, 0, last, &drawn);
        rect.Add(&drawn);
        if (e->tool->TypeBrushScript() && brush->type == BRUSH_PROGRAM) {
            renderer->LastProgram(stroke, &info, lastPoint.x, lastPoint.y, lastPoint.pressure);
            const NRECT script = renderer->LuaRect();
            rect.Add(&script);
        }
    }
    RecordStroke(e, doc, layer, rect, undoIndex);

    CMangaAct::LayerEdit(view, layer, rect);
    if (view != nullptr && !rect.IsNull())
        view->AddDirty(rect.x + layer->OfsX(), rect.y + layer->OfsY(), rect.w, rect.h);
    ClearDensityInBrush_Close(doc);
    doc->Edit();
    stroke->Clear();
}

void EventFillBrush_Debug(CMangaEvent* e, const TFillPoints& points) {
    if (e == nullptr || EventLocked() || points.size() < 2) return;
    CMangaEngine* doc = e->Core();
    CMangaLayer* layer = CMangaAct::ActiveLayer(doc);
    if (layer == nullptr) return;
    if (layer->Is32Bpp()) {
        std::vector<CVector2<double>> curve;
        CCatmullRom::CreateStroke(points, curve);
        Tile32& image = layer->image32;
        const TBpp32 black(0xFF000000u);
        for (const CVector2<double>& p : curve) {
            const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
            if (static_cast<unsigned>(x) >= static_cast<unsigned>(image.Width()) ||
                static_cast<unsigned>(y) >= static_cast<unsigned>(image.Height()))
                continue;
            PointSet(&image, x, y, black);
        }
        layer->OnUpdate();
    }
    CMangaAct::LayerEdit(e->View(), layer);
    doc->Edit();
}

}  // namespace neet
