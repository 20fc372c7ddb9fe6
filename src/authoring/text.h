#pragma once
// Small text helpers of the story script language.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ink::script {

std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
std::string ToLower(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Whole-string decimal integer with optional sign ("+3", "-2", "17").
std::optional<int> ParseInt(std::string_view s);
std::optional<float> ParseFloat(std::string_view s);

bool IsIdentStart(char c);
bool IsIdentChar(char c);
// The identifier at the start of s ("" when none).
std::string_view LeadingIdentifier(std::string_view s);
bool IsIdentifier(std::string_view s);

// Splits at every separator character, trimming each piece; empty pieces are dropped.
std::vector<std::string_view> SplitList(std::string_view s, std::string_view separators = ",");
// Splits at runs of blanks.
std::vector<std::string_view> SplitWords(std::string_view s);

// Story text on one line: "\n" newline, "\t" tab, "\r" return, "\s" a space, "\\" a backslash,
// a backslash before any other character keeps that character. Exactly "" is the empty text.
std::string UnescapeText(std::string_view s);
// The inverse for text written after a colon or an option marker. specials are characters
// that must be escaped in that position as well.
std::string EscapeText(std::string_view s, std::string_view specials = "");

// Index of the first unescaped occurrence of c at or after from, or npos.
size_t FindUnescaped(std::string_view s, char c, size_t from = 0);

// Offset of the first byte that does not belong to a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF included), or npos.
size_t FirstInvalidUtf8(std::string_view s);

// The candidate closest to word (ignoring case) when it is near enough to be a typo, else "".
std::string ClosestMatch(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace ink::script
