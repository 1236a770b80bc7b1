// Small process-wide utilities shared by the engine and the windows: the
// canvas size limit, drag normalisation for shape and selection tools, key
// names, the interface magnification and the layer-id developer switch.
#pragma once

#include <string>

namespace neet {

// The largest canvas side in pixels.
constexpr int kMaxCanvasSide = 32760;

// Clamps a canvas width and height into 1..kMaxCanvasSide.
void ForceResolution(int& w, int& h);

// Makes a drag square: the smaller magnitude is raised to the larger one and
// keeps its own sign, where 0 counts as negative ((0, 5) gives (-5, 5)).
void FixAspect(double& dx, double& dy);

// Turns a drag into a rectangle with non-negative sizes.
void AlignDrag(double& x, double& y, double& w, double& h);

// The display name of a virtual-key code; empty for a code without one.
std::wstring VKString(unsigned short vk);

// The interface magnification by which engine-drawn panels scale their sizes,
// 1.0 at start. SetUIMag clamps into 0.1..3.0 and ignores NaN.
void SetUIMag(double m);
double UIMag();

// While on, the layer list shows each layer's id (a developer aid).
void SetDebugLayerID(bool on);
bool DebugLayerID();

}  // namespace neet
