// The row as it crosses from the page's program to the page: the values the table shows,
// and the line its CSV holds, both made here so that the page knows neither the report's
// labels nor the CSV's rules.
#include "picprobe_csv.hpp"

namespace {

void write_value(std::FILE* out, std::string_view value)
{
    if (!value.empty()) { // an empty value's view may point nowhere
        std::fwrite(value.data(), 1, value.size(), out);
    }
    std::fputc('\0', out);
}

} // namespace

void write_page_record(std::FILE* out, const ReportRow& row, std::string_view outcome)
{
    for (const std::string_view value : row.cells) {
        write_value(out, value);
    }
    write_value(out, outcome);
    write_row(out, row);
}
