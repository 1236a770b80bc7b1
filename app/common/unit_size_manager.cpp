/*
 * Converts between pixels and the units a width/height dialog shows, and keeps the edits, unit
 * boxes and kept sizes in step. PixelSize and SizeStr do every conversion; the percent unit
 * measures against referenceWidth or referenceHeight. Each public setter or event handler builds a
 * Side for its axis, and because Side holds references, writing through it changes the manager's
 * own fields. Init must bind the controls first: SetSide does nothing without both an edit and a
 * box. The other operations skip whichever control is missing.
 */
#include "app/common/unit_size_manager.h"

#include <cmath>

#include "engine/base/numeric.h"
#include "engine/base/text.h"

namespace neet {

namespace {

// A whole number of pixels as text, without the limits of an int.
std::wstring WholeStr(double v) { return utf8_to_unicode(DoubleToString(v + 0.0, 0)); }

// The number an edit shows; false when its text is not a finite number.
bool ReadNumber(const vcl::TEdit* edit, double& value) {
    // A local is parsed so the caller's value is untouched when the text is rejected.
    double v = 0;
    // Infinities and NaN are refused as well, so PixelSize never multiplies a non-finite number
    // into the kept pixels.
    if (!StringToDouble(unicode_to_utf8(edit->Text()), v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

// Either pair may be null; every later step checks the control before touching it.
void CUnitSizeManager::Init(vcl::TEdit* we, vcl::TComboBox* wu, vcl::TEdit* he, vcl::TComboBox* hu) {
    widthEdit = we;
    widthUnitBox = wu;
    heightEdit = he;
    heightUnitBox = hu;
    // Item 0 is kPixel, so a fresh dialog shows pixels.
    if (widthUnitBox != nullptr) widthUnitBox->SetItemIndex(0);
    if (heightUnitBox != nullptr) heightUnitBox->SetItemIndex(0);
}

// For percent the value is scaled by the side's reference: 50 with referenceWidth 512 gives 256
// pixels.
double CUnitSizeManager::PixelSize(double value, int dpi, int unit, bool isWidth) const {
    switch (unit) {
        case kCm: return Cm2Pixel(value, dpi);
        case kInch: return Inch2Pixel(value, dpi);
        case kPercent: return value / 100.0 * (isWidth ? referenceWidth : referenceHeight);
        default: return value;
    }
}

// kPixel rounds here, while ChosenUnitStr truncates; 99.5 shows as 100 here but 99 there.
std::wstring CUnitSizeManager::SizeStr(double pixels, int dpi, int unit, bool isWidth) const {
    switch (unit) {
        case kPixel: return WholeStr(std::round(pixels));  // halves away from zero
        case kCm: return utf8_to_unicode(DoubleToString(Pixel2Cm(pixels, dpi), 2));
        case kInch: return utf8_to_unicode(DoubleToString(Pixel2Inch(pixels, dpi), 2));
        case kPercent: {
            const double reference = isWidth ? referenceWidth : referenceHeight;
            // Without a reference size there is no percentage to show.
            if (reference == 0) return std::wstring();
            return utf8_to_unicode(DoubleToString(pixels / reference * 100.0, 2));
        }
        default: return std::wstring();
    }
}

// The percent conversion uses the old reference before the new pixels replace it. With reference
// 512, SetX(kPercent, 50) keeps 256 pixels, makes 256 the reference, and so shows 100.
void CUnitSizeManager::SetSide(Side s, int unit, double value, int dpi) {
    if (s.edit == nullptr || s.box == nullptr) return;
    s.unit = unit;
    s.box->SetItemIndex(unit);
    s.pixels = PixelSize(value, dpi, unit, s.isWidth);
    s.reference = s.pixels;
    s.edit->SetText(SizeStr(s.pixels, dpi, unit, s.isWidth));
}

// The width axis of SetSide.
void CUnitSizeManager::SetX(int unit, double value, int dpi) { SetSide(X(), unit, value, dpi); }

// The height axis of SetSide.
void CUnitSizeManager::SetY(int unit, double value, int dpi) { SetSide(Y(), unit, value, dpi); }

// Width is set before height; the two sides share no state.
void CUnitSizeManager::Set(int wu, int hu, double w, double h, int dpi) {
    SetX(wu, w, dpi);
    SetY(hu, h, dpi);
}

// The pixels are kept even without an edit to show them; the percent reference stays as it was.
void CUnitSizeManager::ShowPixels(Side s, double pixels, int dpi) {
    s.pixels = pixels;
    if (s.edit != nullptr) s.edit->SetText(SizeStr(pixels, dpi, s.unit, s.isWidth));
}

void CUnitSizeManager::SetX(double pixels, int dpi) { ShowPixels(X(), pixels, dpi); }

void CUnitSizeManager::SetY(double pixels, int dpi) { ShowPixels(Y(), pixels, dpi); }

// Used where the user changes unit, so 99.7 pixels reads 99 rather than 100.
std::wstring CUnitSizeManager::ChosenUnitStr(Side s, int unit, int dpi) const {
    if (unit == kPixel) return WholeStr(std::trunc(s.pixels));
    return SizeStr(s.pixels, dpi, unit, s.isWidth);
}

// Only the display changes: the kept pixels are not recomputed from the edit's text.
void CUnitSizeManager::SetUnit(Side s, int unit, int dpi) {
    s.unit = unit;
    if (s.box != nullptr) s.box->SetItemIndex(unit);
    if (s.edit != nullptr) s.edit->SetText(ChosenUnitStr(s, unit, dpi));
}

void CUnitSizeManager::SetUnitX(int unit, int dpi) { SetUnit(X(), unit, dpi); }

void CUnitSizeManager::SetUnitY(int unit, int dpi) { SetUnit(Y(), unit, dpi); }

// ItemIndex is negative when nothing is selected, and picking the unit already shown leaves the
// typed text alone.
void CUnitSizeManager::OnSelectUnit(Side s, int dpi) {
    if (s.box == nullptr) return;
    const int chosen = s.box->ItemIndex();
    if (chosen < 0 || chosen == s.unit) return;
    if (s.edit != nullptr) s.edit->SetText(ChosenUnitStr(s, chosen, dpi));
    s.unit = chosen;
}

void CUnitSizeManager::OnSelectUnitX(int dpi) { OnSelectUnit(X(), dpi); }

void CUnitSizeManager::OnSelectUnitY(int dpi) { OnSelectUnit(Y(), dpi); }

// The text is read in the unit shown before the key; the percent reference is not moved.
void CUnitSizeManager::OnKeyUp(Side s, int dpi) {
    double value = 0;
    if (s.edit == nullptr || !ReadNumber(s.edit, value)) return;
    s.pixels = PixelSize(value, dpi, s.unit, s.isWidth);
}

void CUnitSizeManager::OnWidthKeyUp(int dpi) { OnKeyUp(X(), dpi); }

void CUnitSizeManager::OnHeightKeyUp(int dpi) { OnKeyUp(Y(), dpi); }

// The kept width and height are passed back in, so only their formatting depends on the new
// resolution.
void CUnitSizeManager::SetDpi(int dpi) {
    SetX(width, dpi);
    SetY(height, dpi);
}

// A missing edit leaves its number at zero, but its side is then skipped below.
void CUnitSizeManager::UpdateDpi(int dpi) {
    // Both texts are read before anything is stored, so a bad one changes nothing.
    double w = 0, h = 0;
    if (widthEdit != nullptr && !ReadNumber(widthEdit, w)) return;
    if (heightEdit != nullptr && !ReadNumber(heightEdit, h)) return;
    // Pixel and percent sizes do not depend on the resolution, so only cm and inch sides are
    // recomputed.
    auto physical = [](int unit) { return unit == kCm || unit == kInch; };
    if (widthEdit != nullptr && physical(widthUnit)) width = PixelSize(w, dpi, widthUnit, true);
    if (heightEdit != nullptr && physical(heightUnit)) height = PixelSize(h, dpi, heightUnit, false);
    // SetDpi then shows every side again from the pixels just stored.
    SetDpi(dpi);
}

}  // namespace neet
