/*
 * Keeps the interface magnification and the layer-id switch in file-local globals that only their
 * setters and getters reach. It also holds the key-name table that VKString searches, and small
 * in-place helpers that clamp canvas sizes and normalise drags.
 */
#include "engine/base/utility.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace neet {

namespace {

double g_uiMag = 1.0;
bool g_debugLayerID = false;

struct KeyName {
    unsigned short vk;
    const wchar_t* name;
};

// Keys whose names are not a run of letters, digits or function keys.
constexpr KeyName kKeyNames[] = {
    {0x03, L"Break"},          {0x08, L"BackSpace"},       {0x09, L"Tab"},
    {0x0D, L"Enter"},          {0x10, L"Shift"},           {0x11, L"Ctrl"},
    {0x12, L"Alt"},            {0x13, L"Pause"},           {0x1B, L"Esc"},
    {0x1C, L"変換"},           {0x1D, L"無変換"},          {0x20, L"Space"},
    {0x21, L"PageUp"},         {0x22, L"PageDown"},        {0x23, L"End"},
    {0x24, L"Home"},           {0x25, L"Left"},            {0x26, L"Up"},
    {0x27, L"Right"},          {0x28, L"Down"},            {0x2A, L"Print"},
    {0x2B, L"Execute"},        {0x2C, L"Snapshot"},        {0x2D, L"Insert"},
    {0x2E, L"Delete"},         {0x2F, L"Help"},            {0x5B, L"Windows(Left)"},
    {0x5C, L"Windows(Right)"}, {0x5D, L"Application"},     {0x5F, L"Sleep"},
    {0x6A, L"*"},              {0x6B, L"+"},               {0x6C, L","},
    {0x6D, L"-"},              {0x6E, L"."},               {0x6F, L"/"},
    {0x90, L"NumLock"},        {0x91, L"ScrollLock"},      {0xA0, L"Shift(L)"},
    {0xA1, L"Shift(R)"},       {0xA2, L"Ctrl(L)"},         {0xA3, L"Ctrl(R)"},
    {0xA4, L"Alt(L)"},         {0xA5, L"Alt(R)"},          {0xA6, L"Browser Back"},
    {0xA7, L"Browser Forward"}, {0xA8, L"Browser Refresh"}, {0xA9, L"Browser Stop"},
    {0xAA, L"Browser Search"}, {0xAB, L"Browser Favorite"}, {0xAC, L"Browser Home"},
    {0xAD, L"Volume Mute"},    {0xAE, L"Volume Down"},     {0xAF, L"Volume Up"},
    {0xB0, L"Media Next"},     {0xB1, L"Media Prev"},      {0xB2, L"Media Stop"},
    {0xB3, L"Media Play/Stop"}, {0xB4, L"Launch Mail"},    {0xB5, L"Launch Select"},
    {0xB6, L"App1"},           {0xB7, L"App2"},
};

}  // namespace

void ForceResolution(int& w, int& h) {
    // The lower bound of 1 turns a zero or negative request, such as w = 0, into a 1-pixel side
    // rather than an empty canvas.
    w = std::clamp(w, 1, kMaxCanvasSide);
    h = std::clamp(h, 1, kMaxCanvasSide);
}

void FixAspect(double& dx, double& dy) {
    const double ax = std::fabs(dx);
    const double ay = std::fabs(dy);
    // Ties take the else branch: (3, -3) sets dx to 3 and changes nothing, while (4, -2) becomes
    // (4, -4).
    if (ax > ay)
        dy = dy > 0 ? ax : -ax;
    else
        dx = dx > 0 ? ay : -ay;
}

void AlignDrag(double& x, double& y, double& w, double& h) {
    // A leftward drag from x = 10 with w = -4 becomes x = 6, w = 4: the origin moves to the
    // smaller edge so the covered span stays the same.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
}

std::wstring VKString(unsigned short vk) {
    // Digit and letter codes equal their ASCII characters, so the code is its own name. 0x60..0x69
    // give Num0..Num9, and 0x70..0x87 give F1..F24 (0x75 gives F6).
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::wstring(1, static_cast<wchar_t>(vk));
    if (vk >= 0x60 && vk <= 0x69) return L"Num" + std::wstring(1, static_cast<wchar_t>(L'0' + vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87) return L"F" + std::to_wstring(vk - 0x70 + 1);
    // Linear search of the table; a code outside every range and absent from the table gives an
    // empty string.
    const auto it = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                 [vk](const KeyName& k) { return k.vk == vk; });
    return it != std::end(kKeyNames) ? std::wstring(it->name) : std::wstring();
}

void SetUIMag(double m) {
    // NaN would pass through std::clamp unchanged, so it is dropped here and the previous
    // magnification kept.
    if (std::isnan(m)) return;
    g_uiMag = std::clamp(m, 0.1, 3.0);
}

double UIMag() { return g_uiMag; }

void SetDebugLayerID(bool on) { g_debugLayerID = on; }

bool DebugLayerID() { return g_debugLayerID; }

}  // namespace neet
