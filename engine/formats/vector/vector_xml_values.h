// How the vector-layer XML writes one value of each encoding: integers as
// "%d", reals with six significant digits, booleans "true"/"false", colours
// as six upper-case digits RRGGBB (the alpha never).
#pragma once

#include <tinyxml2.h>

#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/base/text.h"

namespace neet {

inline void SetVectorInt(tinyxml2::XMLElement* e, const char* name, int32_t v) {
    e->SetAttribute(name, IntToString(v).c_str());
}
inline void SetVectorReal(tinyxml2::XMLElement* e, const char* name, double v) {
    e->SetAttribute(name, DoubleToString(v).c_str());
}
inline void SetVectorBool(tinyxml2::XMLElement* e, const char* name, bool v) {
    e->SetAttribute(name, v ? "true" : "false");
}
inline void SetVectorColor(tinyxml2::XMLElement* e, const char* name, TBpp32 c) {
    e->SetAttribute(name, NumToHexStr(c.value & 0xFFFFFFu, 6).c_str());
}

}  // namespace neet
