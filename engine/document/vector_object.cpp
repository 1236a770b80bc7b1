#include "engine/document/vector_object.h"

namespace neet {

namespace {

// The store and its chain made equal to the source's, the levels rebuilt
// from the copied pixels.
template <class Store, class Chain>
void CopyStore(Store& dst, Chain& chain, const Store& src) {
    dst.Copy(src);
    chain.Resize();
    chain.Update();
    chain.Optimize(0, 0, dst.Width(), dst.Height());
}

}  // namespace

CMangaVector::CMangaVector() {
    mip32.SetBase(&image32);
    mip8.SetBase(&image8);
    mip1.SetBase(&image1);
    mip32.Resize();
    mip8.Resize();
    mip1.Resize();
}

CMangaVector::~CMangaVector() = default;

void CMangaVector::Copy(const CMangaVector* src, CMangaCore* c) {
    core = c;
    if (src == nullptr || src == this) return;
    prop = src->prop;
    rot = src->rot;
    pendingRotation = src->pendingRotation;
    rect = src->rect;
    if (prop.type == VectorText || prop.type == VectorImage) {
        if (prop.type == VectorText) balloon.Copy(&src->balloon);
        bpp = src->bpp;
        if (bpp == 32) CopyStore(image32, mip32, src->image32);
        if (bpp == 8) CopyStore(image8, mip8, src->image8);
        if (bpp == 1) CopyStore(image1, mip1, src->image1);
        if (prop.type == VectorImage && !src->sourceData.empty()) {
            sourceData = src->sourceData;
            sourceName = src->sourceName;
        }
    }
    vertices = src->vertices;
    if (prop.type == VectorStroke) strokePoints = src->strokePoints;
    thumb32.Copy(&src->thumb32);
    thumb8.Copy(&src->thumb8);
}

// Drawing and moving content are not built yet: they change nothing.
bool CMangaVector::RenderObject(CImage32*, CRenderVectorInfo*) { return false; }
bool CMangaVector::RenderObjectMT(CImage32*, CRenderVectorInfo*, CMangaVectorCache&, int) { return false; }
void CMangaVector::UpdateEdgeCache(CMangaVectorCache&, CRenderVectorInfo*) {}
void CMangaVector::UpdateText(CTextBalloon*) {}
void CMangaVector::ResizeThumb() {}
void CMangaVector::UpdateThumb() {}
void CMangaVector::Resample(double, double, bool) {}
void CMangaVector::AddRoting(double, double, double) {}
bool CMangaVector::RegionCenter(double*, double*) const { return false; }
void CMangaVector::MoveOffset(int, int) {}
void CMangaVector::RotRight() {}
void CMangaVector::RotLeft() {}
void CMangaVector::Rot180() {}
void CMangaVector::Mirror() {}
void CMangaVector::UpsideDown() {}

}  // namespace neet
