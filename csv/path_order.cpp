// The page sorts the files by their paths as JavaScript compares strings: UTF-16 code unit
// by code unit. That differs from the order of the UTF-8 bytes for characters above U+FFFF,
// whose first unit (a surrogate, D800 to DBFF) sorts below U+E000 to U+FFFF.
#include "picprobe_csv.hpp"
#include "utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Whether the byte at `at` continues a character (false past the end).
bool continues_at(std::string_view text, std::size_t at)
{
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U;
}

// Where the two first differ, within their first `shorter` bytes: eight bytes at a time,
// since paths in one folder share a long start.
std::size_t first_difference(std::string_view a, std::string_view b, std::size_t shorter)
{
    std::size_t at = 0;
    for (; at + 8 <= shorter; at += 8) {
        std::uint64_t in_a = 0;
        std::uint64_t in_b = 0;
        std::memcpy(&in_a, a.data() + at, 8);
        std::memcpy(&in_b, b.data() + at, 8);
        if (in_a != in_b) {
            break;
        }
    }
    while (at < shorter && a[at] == b[at]) {
        ++at;
    }
    return at;
}

// The first UTF-16 unit of a character, and its second (0 when it has one unit).
std::array<char32_t, 2> utf16_units(char32_t code_point)
{
    if (code_point < 0x10000) {
        return {code_point, 0};
    }
    const char32_t above = code_point - 0x10000;
    return {0xD800 + (above >> 10U), 0xDC00 + (above & 0x3FFU)};
}

} // namespace

bool comes_before(std::string_view a, std::string_view b)
{
    // Equal bytes are equal units: start at the character in which the two first differ.
    // The decoder starts afresh at any byte that does not continue a character, in both.
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t at_a = first_difference(a, b, shorter);
    // Most names differ first in an ASCII character, which is its own code unit.
    const auto byte_at = [](std::string_view text, std::size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0U;
    };
    if (at_a < shorter && byte_at(a, at_a) < 0x80 && byte_at(b, at_a) < 0x80) {
        return byte_at(a, at_a) < byte_at(b, at_a);
    }
    while (at_a > 0 && (continues_at(a, at_a) || continues_at(b, at_a))) {
        --at_a;
    }
    std::size_t at_b = at_a;
    while (at_a < a.size() && at_b < b.size()) {
        const Utf8Character in_a = utf8_character_at(a, at_a);
        const Utf8Character in_b = utf8_character_at(b, at_b);
        if (in_a.code_point != in_b.code_point) {
            return utf16_units(in_a.code_point) < utf16_units(in_b.code_point);
        }
        at_a += in_a.length;
        at_b += in_b.length;
    }
    return at_a == a.size() && at_b < b.size();
}
