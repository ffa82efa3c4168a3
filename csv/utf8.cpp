#include "utf8.hpp"

namespace {

constexpr Utf8Character invalid(std::size_t length)
{
    return {U'\uFFFD', length, false};
}

} // namespace

Utf8Character utf8_character_at(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    // The lead byte says how many bytes follow, and the first of them may have a narrower
    // range: no overlong forms, no surrogates, nothing above U+10FFFF.
    std::size_t needed = 0;
    char32_t code_point = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        code_point = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        code_point = lead & 0x0FU;
        lower = lead == 0xE0 ? 0xA0 : 0x80;
        upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        code_point = lead & 0x07U;
        lower = lead == 0xF0 ? 0x90 : 0x80;
        upper = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return invalid(1);
    }
    // A sequence cut short stands for one U+FFFD; the byte that cut it starts afresh.
    std::size_t length = 1;
    for (; length <= needed; ++length) {
        if (at + length >= text.size()) {
            return invalid(length);
        }
        const unsigned char next = byte(at + length);
        if (next < lower || next > upper) {
            return invalid(length);
        }
        lower = 0x80;
        upper = 0xBF;
        code_point = code_point << 6U | (next & 0x3FU);
    }
    return {code_point, length, true};
}
