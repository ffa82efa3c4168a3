// The CSV as the page writes it: UTF-8, CR LF line ends, RFC 4180 quoting, and a leading
// apostrophe on a cell that a spreadsheet would take for a formula (OWASP, CSV injection).
#include "picprobe_csv.hpp"
#include "utf8.hpp"

#include <array>

namespace {

bool needs_formula_guard(std::string_view value)
{
    return !value.empty() &&
           std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

// What a value needs: quotes (it holds a quote, a comma or a line end), and whether its
// bytes can go as they are (ASCII, and no quote to double).
struct Needs {
    bool quotes;
    bool rewriting;
};

constexpr unsigned char quoting = 1;
constexpr unsigned char rewriting = 2;
// What each byte asks of its cell.
constexpr std::array<unsigned char, 256> byte_needs = [] {
    std::array<unsigned char, 256> needs{};
    for (std::size_t byte = 0x80; byte < needs.size(); ++byte) {
        needs.at(byte) = rewriting;
    }
    needs.at(',') = needs.at('\r') = needs.at('\n') = quoting;
    needs.at('"') = quoting | rewriting;
    return needs;
}();

Needs needs_of(std::string_view value)
{
    unsigned needs = 0;
    for (const char c : value) {
        needs |= byte_needs.at(static_cast<unsigned char>(c));
    }
    return {(needs & quoting) != 0, (needs & rewriting) != 0};
}

// The text's bytes, each invalid UTF-8 sequence as U+FFFD and each quote doubled when
// quoted: as the page decodes the program's output and the browser a file's name.
void write_text(std::FILE* out, std::string_view text, Needs needs)
{
    if (text.empty()) {
        return; // an empty value's view may point nowhere
    }
    if (!needs.rewriting) {
        std::fwrite(text.data(), 1, text.size(), out);
        return;
    }
    std::size_t run = 0; // bytes copied as they are, from here
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = utf8_character_at(text, at);
        if (!character.valid || (needs.quotes && text[at] == '"')) {
            std::fwrite(text.data() + run, 1, at - run, out);
            std::fputs(character.valid ? "\"\"" : replacement_character.data(), out);
            run = at + character.length;
        }
        at += character.length;
    }
    std::fwrite(text.data() + run, 1, text.size() - run, out);
}

} // namespace

void write_cell(std::FILE* out, std::string_view value)
{
    const Needs needs = needs_of(value);
    if (needs.quotes) {
        std::fputc('"', out);
    }
    if (needs_formula_guard(value)) {
        std::fputc('\'', out);
    }
    write_text(out, value, needs);
    if (needs.quotes) {
        std::fputc('"', out);
    }
}

void write_header(std::FILE* out)
{
    std::fputs(csv_header.data(), out);
}

void write_row(std::FILE* out, const ReportRow& row)
{
    for (std::size_t column = 0; column < column_count; ++column) {
        std::fputs(column == 0 ? "" : ",", out);
        write_cell(out, row.cells.at(column));
    }
    std::fputs("\r\n", out);
}
