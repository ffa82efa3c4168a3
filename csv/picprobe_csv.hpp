// picprobe-csv: one CSV table of every picture named, and of every file in every folder
// named, with the same columns and bytes as the browser page's CSV. Each row is made from
// the same run as picprobe's report, kept instead of written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The columns, as the page's CSV names them.
enum class Column {
    file,
    keyword,
    iso,
    width,
    height,
    quality,
    shutter_speed,
    aperture,
    date1,
    date2,
    date3,
    dates_agree,
    exit_status,
    messages,
};
inline constexpr std::size_t column_count = 14;
inline constexpr std::array<std::string_view, column_count> column_names{
    "file",     "keyword", "iso",   "width", "height",      "quality",     "shutter_speed",
    "aperture", "date1",   "date2", "date3", "dates_agree", "exit_status", "messages"};

// The CSV's header line, ended by a NUL: the names as they stand, since none needs quoting.
inline constexpr auto csv_header = [] {
    constexpr std::size_t length = [] {
        std::size_t sum = column_count - 1 + 2; // the commas, CR LF
        for (const std::string_view name : column_names) {
            sum += name.size();
        }
        return sum;
    }();
    std::array<char, length + 1> text{};
    std::size_t at = 0;
    for (const std::string_view name : column_names) {
        for (const char c : name) {
            text.at(at++) = c;
        }
        text.at(at++) = ',';
    }
    text.at(at - 1) = '\r';
    text.at(at) = '\n';
    return text;
}();

// One row: each cell a view into the run's kept texts, the path and the row's own buffers.
struct ReportRow {
    std::array<std::string_view, column_count> cells{};
    std::string_view& operator[](Column column)
    {
        return cells.at(static_cast<std::size_t>(column));
    }
};

// Room for what a row makes of its own: the exit status, the messages joined, and an
// unusual exit status in words.
struct RowBuffers {
    std::array<char, 12> status{};
    std::array<char, 1 << 16> messages{};
    std::array<char, 24> outcome{};
};

// The row of one run, from its kept report and messages and its exit status. Each value
// stands as the report prints it after its label; what the report did not print is empty.
ReportRow row_of(std::string_view path, std::string_view report, std::string_view messages,
                 int status, RowBuffers& buffers);

// The row of a file the program never ran on: its path and why, and no exit status.
ReportRow row_not_run(std::string_view path, std::string_view why);

// How a run ended, in the words of the page's Outcome column: from its exit status and
// its kept messages.
std::string_view outcome_of(int status, std::string_view messages, RowBuffers& buffers);

// The row as the page takes it: each cell's value as it is, then the outcome, each ended
// by a NUL (no value holds one: the report shows none); then the row's CSV line.
void write_page_record(std::FILE* out, const ReportRow& row, std::string_view outcome);

// The CSV: a header, then one line per row, CR LF, RFC 4180 quoting, valid UTF-8.
void write_header(std::FILE* out);
void write_row(std::FILE* out, const ReportRow& row);
// Writes a cell as it stands in the CSV: a formula guard, then quotes where needed.
void write_cell(std::FILE* out, std::string_view value);

// Whether path a sorts before path b as the page sorts them: by their UTF-16 code units.
bool comes_before(std::string_view a, std::string_view b);

// The whole run: the argument list as the platform delivers it, program name first.
int run_csv(std::span<char* const> args);

// Walks the folder and every folder in it, however deep, one at a time from a list rather
// than by recursion. `list(folder, folders)` adds the folder's files to the caller's paths
// and its folders to `folders`, and answers false when it could not list the folder.
template <typename List>
bool walk_folders(const std::string& top, List list)
{
    bool listed_all = true;
    std::vector<std::string> folders{top};
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        listed_all = list(folder, folders) && listed_all;
    }
    return listed_all;
}

// What differs between Linux and Windows: csv/files_posix.cpp and csv/files_windows.cpp.
namespace csv_platform {

// Adds the paths of the pictures a name on the command line stands for: a file as named,
// a folder's regular files however deep (the name, then "/", then the path inside), and
// on Windows the files a wildcard matches. A folder that cannot be listed is said on
// standard error; then the answer is false.
bool add_pictures(const char* name, std::vector<std::string>& paths);

// Opens the picture for the field reader: a stream that holds at least the fields' bytes
// and can be positioned anywhere, as the file can. Null when the file cannot be opened.
std::FILE* open_picture(const char* path);

// Makes standard output write its bytes as they are (no CR added on Windows).
void write_bytes_as_they_are(std::FILE* out);

} // namespace csv_platform
