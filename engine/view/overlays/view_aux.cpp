#include "engine/view/overlays/view_aux.h"

namespace neet {

CMangaViewAux::CMangaViewAux(CMangaView* owner)
    : view(owner), rulerH(std::make_unique<CImageViewWin32>()), rulerV(std::make_unique<CImageViewWin32>()) {}

CMangaViewAux::~CMangaViewAux() = default;

// Each overlay below arrives with the issue that draws it; the view already
// calls them where they belong in an update.
void CMangaViewAux::DrawAnchor(CImage32*, CMangaLayer*) {}
void CMangaViewAux::DrawAnchorLine(CImage32*, double, double, double, double) {}
void CMangaViewAux::DrawAnchorRect(CImage32*, double, double) {}
void CMangaViewAux::DrawAnchorLineCat(CImage32*, const std::vector<CVector2<double>>&) {}
void CMangaViewAux::DrawAnchorMaterial(CImage32*, CMangaLayer*) {}
void CMangaViewAux::DrawGrid(CImage32*, const NRECT&) {}
void CMangaViewAux::DrawBrushSnap(CImage32*, const NRECT&, bool) {}
void CMangaViewAux::DrawBrushSnapCurve(CImage32*, const NRECT&) {}
void CMangaViewAux::DrawGuide(CImage32*, const NRECT&, bool) {}
void CMangaViewAux::DrawComicTemplate(CImage32*) {}
void CMangaViewAux::DrawRulerToView(CImage32*) {}
bool CMangaViewAux::RulerShown() const { return false; }
bool CMangaViewAux::DrawsOnTmp() const { return false; }

}  // namespace neet
