// The program inside the browser page. Run on one picture, it writes the report and the
// messages as picprobe does, then the picture's table row on a stream of the page's own
// (descriptor 5), the same row that picprobe-csv makes. Called "not-run", with a path, an
// outcome and a reason, it writes only the row of a file it never ran on: one that the
// browser would not hand over, or whose run stopped. Anything else runs as picprobe.
#include "csv/picprobe_csv.hpp"
#include "driver/driver.hpp"

#include <cstdio>

namespace {

constexpr int row_stream = 5;

// A run's kept texts. The page's host opens whatever the program names, so no message
// holds a name, and a report is a few hundred bytes.
std::array<char, 4096> kept_report;
std::array<char, 4096> kept_messages;
RowBuffers row_buffers;

void write_to_page(const ReportRow& row, std::string_view outcome)
{
    std::FILE* const rows = fdopen(row_stream, "w");
    if (rows != nullptr) {
        write_page_record(rows, row, outcome);
        std::fclose(rows);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const std::span<char* const> args(argv, static_cast<std::size_t>(argc));
    if (args.size() == 4 && std::string_view(args[0]) == "not-run") {
        write_to_page(row_not_run(args[1], args[3]), args[2]);
        return exit_status::success;
    }
    RunOutput output = RunOutput::written_and_kept(kept_report, kept_messages);
    const int status = run(args, output);
    if (args.size() == 2) {
        const std::string_view messages = output.kept(Stream::messages);
        write_to_page(row_of(args[1], output.kept(Stream::report), messages, status, row_buffers),
                      outcome_of(status, messages, row_buffers));
    }
    return status;
}
