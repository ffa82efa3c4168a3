// Text as the browser decodes UTF-8: each sequence that is not valid UTF-8 stands for one
// U+FFFD, as the WHATWG decoder finds them, so that the CSV is valid UTF-8 and sorts and
// reads as the page's.
#pragma once

#include <cstddef>
#include <string_view>

// One character: its code point (U+FFFD for an invalid sequence) and how many bytes it took.
struct Utf8Character {
    char32_t code_point;
    std::size_t length;
    bool valid;
};

// The character at `at`, which must be inside the text.
Utf8Character utf8_character_at(std::string_view text, std::size_t at);

inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";
