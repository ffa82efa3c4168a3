// The CSV as the page writes it: UTF-8, CR LF line ends, RFC 4180 quoting, and a leading
// apostrophe on a cell that a spreadsheet would take for a formula (OWASP, CSV injection).
#include "picprobe_csv.hpp"
#include "utf8.hpp"

namespace {

bool needs_formula_guard(std::string_view value)
{
    return !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

bool needs_quotes(std::string_view value)
{
    return value.find_first_of("\",\r\n") != std::string_view::npos;
}

// The text's bytes, each invalid UTF-8 sequence as U+FFFD and each quote doubled when
// quoted: as the page decodes the program's output and the browser a file's name.
void write_text(std::FILE* out, std::string_view text, bool quoted)
{
    std::size_t run = 0; // bytes copied as they are, from here
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = utf8_character_at(text, at);
        if (!character.valid || (quoted && text[at] == '"')) {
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
    const bool quoted = needs_quotes(value);
    if (quoted) {
        std::fputc('"', out);
    }
    if (needs_formula_guard(value)) {
        std::fputc('\'', out);
    }
    write_text(out, value, quoted);
    if (quoted) {
        std::fputc('"', out);
    }
}

void write_header(std::FILE* out)
{
    for (std::size_t column = 0; column < column_count; ++column) {
        std::fputs(column == 0 ? "" : ",", out);
        write_cell(out, column_names.at(column));
    }
    std::fputs("\r\n", out);
}

void write_row(std::FILE* out, const ReportRow& row)
{
    for (std::size_t column = 0; column < column_count; ++column) {
        std::fputs(column == 0 ? "" : ",", out);
        write_cell(out, row.cells.at(column));
    }
    std::fputs("\r\n", out);
}
