// Ties a dialog's width and height edit boxes, each with a box of units
// ("pixel", "cm", "inch", and in some dialogs "%"), to a size kept in pixels.
// The user types in the unit shown; the kept pixels are shown again whenever
// the unit or the resolution changes. The resolution is not kept: each
// operation that converts takes it.
#pragma once

#include <string>

#include "platform/vcl/standard_controls.h"

namespace neet {

class CUnitSizeManager {
public:
    // Units: the item index of a unit box.
    enum : int { kPixel = 0, kCm = 1, kInch = 2, kPercent = 3 };

    // Binds the controls and shows the first unit in each given box; either
    // side may be left out.
    void Init(vcl::TEdit* widthEdit, vcl::TComboBox* widthUnit, vcl::TEdit* heightEdit, vcl::TComboBox* heightUnit);

    // A value in a unit as pixels; the value itself for a unit other than cm,
    // inch and percent.
    double PixelSize(double value, int dpi, int unit, bool isWidth) const;
    // Pixels as the text shown in a unit: whole pixels rounded half away from
    // zero, the others with at most two decimals; empty for an unknown unit.
    std::wstring SizeStr(double pixels, int dpi, int unit, bool isWidth) const;

    // Shows a value in a unit and keeps it in pixels, also as the 100 % reference.
    void SetX(int unit, double value, int dpi);
    void SetY(int unit, double value, int dpi);
    void Set(int widthUnit, int heightUnit, double width, double height, int dpi);
    // Keeps a size in pixels and shows it in the current unit.
    void SetX(double pixels, int dpi);
    void SetY(double pixels, int dpi);
    // Shows the kept pixels in another unit (whole pixels truncated).
    void SetUnitX(int unit, int dpi);
    void SetUnitY(int unit, int dpi);
    // After the user picked a unit in a box.
    void OnSelectUnitX(int dpi);
    void OnSelectUnitY(int dpi);
    // After a key in an edit: its number, read in the current unit, becomes
    // the kept pixels. Text that is not a number changes nothing.
    void OnWidthKeyUp(int dpi);
    void OnHeightKeyUp(int dpi);
    // The pixels stay; the sizes shown follow the new resolution.
    void SetDpi(int dpi);
    // The physical sizes stay: sides shown in cm or inch get new pixels. When
    // either text is not a number, nothing changes.
    void UpdateDpi(int dpi);

    vcl::TEdit* widthEdit = nullptr;
    vcl::TEdit* heightEdit = nullptr;
    vcl::TComboBox* widthUnitBox = nullptr;
    vcl::TComboBox* heightUnitBox = nullptr;
    double referenceWidth = 512;
    double referenceHeight = 512;
    int widthUnit = 0;
    int heightUnit = 0;
    double width = 512;
    double height = 512;

private:
    // One side of the manager: its controls and fields.
    struct Side {
        vcl::TEdit* edit;
        vcl::TComboBox* box;
        double& reference;
        int& unit;
        double& pixels;
        bool isWidth;
    };
    Side X() { return {widthEdit, widthUnitBox, referenceWidth, widthUnit, width, true}; }
    Side Y() { return {heightEdit, heightUnitBox, referenceHeight, heightUnit, height, false}; }
    void SetSide(Side s, int unit, double value, int dpi);
    void ShowPixels(Side s, double pixels, int dpi);
    // The kept pixels in a unit as the user picks it: whole pixels truncated.
    std::wstring ChosenUnitStr(Side s, int unit, int dpi) const;
    void SetUnit(Side s, int unit, int dpi);
    void OnSelectUnit(Side s, int dpi);
    void OnKeyUp(Side s, int dpi);
};

}  // namespace neet
