// How much of a field the data control shows. The record labels show a few lines
// (the summary, the largest, some six lines of 55 characters; the longest field of
// the shipped catalogue has 246 characters), so the engines fetch no more of a field
// than kFetchedCharacters and cut it to kShownCharacters with a mark: a field of
// megabytes then costs a move no more than a short one.
#pragma once

#include <string>

namespace normodoc {

// The most characters (code points) of a field that the labels are given: many times
// what the largest label can show.
inline constexpr int kShownCharacters = 4096;
// What the engines fetch of a text: one character more tells that the field goes on.
inline constexpr int kFetchedCharacters = kShownCharacters + 1;
// Of a blob, in bytes: at four bytes a character at most, enough for as many
// characters, whatever the trailing bytes cut off.
inline constexpr int kFetchedBytes = 4 * kFetchedCharacters;

// `text` (UTF-8) as the labels show it: whole if it has at most kShownCharacters
// characters, else its first kShownCharacters and the mark "…". Never splits a
// character.
std::string shownField(std::string text);

}  // namespace normodoc
