// How platform code reaches the pixels behind a device context, and device
// contexts that draw on a page another part of the platform owns (a printer
// page). Platform-internal: it names Qt types, which the engine never sees.
#pragma once

#include <functional>

#include "platform/win/dib.h"

class QImage;
class QPainter;
class QRect;

namespace win {

// A drawing device behind a device context: it answers GetDeviceCaps and,
// while a page is open, lends its painter.
class PaintDevice {
public:
    virtual ~PaintDevice() = default;
    virtual int Caps(int index) const = 0;
    // The painter of the open page; null while no page is open.
    virtual QPainter* Painter() = 0;
};

// A context that draws on the device, which must outlive it; DeleteDC ends it.
HDC CreateDeviceDC(PaintDevice* device);
// The device behind a context; null for bitmap and window contexts.
PaintDevice* DeviceOfDC(HDC dc);
// The screen's context, GetDC(0).
bool IsScreenDC(HDC dc);
// The pixels a context shows as one image: a memory context's bitmap
// (Format_ARGB32 over the bitmap's own memory, so writes go to the bitmap;
// valid while the bitmap lives) or a copy of a window's backing image
// (Format_RGB32). A null image for any other context.
QImage ImageOfDC(HDC dc);
// Runs paint with a painter on what a window's or a device's context draws
// into (the window's backing image, the device's open page); a window then
// shows area again. False for other contexts (bitmaps are written through
// ImageOfDC) and for a device without an open page.
bool PaintOnDC(HDC dc, const std::function<void(QPainter&)>& paint, const QRect& area);

}  // namespace win
