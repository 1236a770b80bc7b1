// The engine's user-visible texts (default layer names, object kinds, blend
// modes, status-caption hints, a few questions and progress labels) in the
// current interface language, with up to three placeholders %0, %1, %2.
//
// The language and the parameters are process-wide and belong to the
// user-interface thread: set a parameter right before the lookup that uses it.
#pragma once

#include <string>

namespace neet {

// A message id, 0 to 125.
using TMangaString = int;

// The text of id in the current language (English or Chinese fall back to the
// Japanese text where theirs is empty), placeholders filled. Empty for an id
// outside the table.
std::wstring S(TMangaString id);
// The raw text of one language's table.
std::wstring S_JPN(TMangaString id);
std::wstring S_EN(TMangaString id);
std::wstring S_CH(TMangaString id);

// 0 Japanese, 1 English, 2 Simplified Chinese; any other value reads as Japanese.
void SetSLocale(int locale);
int SLocale();

// Sets parameter 0, 1 or 2; any other index is ignored.
void SParam(int index, const std::wstring& text);
// Replaces the first "%0", then the first "%1", then the first "%2" of the
// result by the parameters.
void SReplace(std::wstring& text);

}  // namespace neet
