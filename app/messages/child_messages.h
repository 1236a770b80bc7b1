// The document window's texts: its questions and warnings when a document is
// rendered, saved, backed up and closed, the caption suffix of a mirrored
// view, the canvas menu's snap and panel-division captions, and the texts of
// the transform and mesh strips.
#pragma once

#include <string>

// The text of id (0 to 42, with holes) in the current language; empty
// otherwise.
std::wstring ChildStr(int id);
