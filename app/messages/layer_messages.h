// The layer panel's texts (the rows built so far).
#pragma once

#include <string>

// The text of id in the current language; empty for an id without a row.
std::wstring LayerStr(int id);
