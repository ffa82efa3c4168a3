// Where picprobe-csv starts and ends: the names, the list of pictures in the page's order,
// then one run of picprobe's report on each, kept and written as its row.
#include "driver/driver.hpp"
#include "picprobe_csv.hpp"

#include <algorithm>

namespace {

int print_usage()
{
    std::fputs("usage: picprobe-csv <file or folder>...\n"
               "writes one CSV table to standard output, with a line of picture data for\n"
               "each .jpg file named, and for each file in each folder named, however deep,\n"
               "as taken with a SONY DSC-D700 digital camera.\n"
               "\n"
               "picprobe-csv " PICPROBE_VERSION ", picture data reader for the SONY DSC-D700\n",
               stderr);
    return exit_status::usage;
}

// A run's kept texts: the report is a few hundred bytes; the messages hold at most a
// name, which a Windows path can make some 100 KB long.
std::array<char, 4096> kept_report;
std::array<char, 1 << 17> kept_messages;
RowBuffers row_buffers;

// Runs picprobe's report on the picture and writes its row. Answers its exit status.
int write_row_of(const std::string& path, RunOutput& output, std::FILE* out)
{
    output.forget();
    std::FILE* file = csv_platform::open_picture(path.c_str());
    const int status = report_on(path.c_str(), file, output);
    if (file != nullptr) {
        std::fclose(file);
    }
    write_row(out, row_of(path, output.kept(Stream::report), output.kept(Stream::messages), status,
                          row_buffers));
    return status;
}

} // namespace

int run_csv(std::span<char* const> args)
{
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (args.size() < 2) {
        return print_usage();
    }
    // Only the list of names grows with the pictures; each run reuses the same buffers.
    std::vector<std::string> paths;
    bool listed_all = true;
    for (char* const name : args.subspan(1)) {
        listed_all = csv_platform::add_pictures(name, paths) && listed_all;
    }
    std::stable_sort(paths.begin(), paths.end(), comes_before);

    static std::array<char, 1 << 16> out_buffer{};
    std::setvbuf(stdout, out_buffer.data(), _IOFBF, out_buffer.size());
    csv_platform::write_bytes_as_they_are(stdout);
    RunOutput output(kept_report, kept_messages);
    bool all_whole = listed_all;
    write_header(stdout);
    for (const std::string& path : paths) {
        all_whole = write_row_of(path, output, stdout) == exit_status::success && all_whole;
        if (std::ferror(stdout) != 0) {
            break; // nothing more can be written
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("ERROR: couldn't write output\n", stderr);
        return exit_status::failure;
    }
    return all_whole ? exit_status::success : exit_status::failure;
}
