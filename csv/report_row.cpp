// A run's row, as the page makes it: every value taken from the report's own lines,
// exactly as printed after its label.
#include "picprobe_csv.hpp"

#include <algorithm>
#include <cstdio>

namespace {

// The report's labels, right-aligned to the colon in the 14th column, and each one's column.
struct Labelled {
    std::string_view label;
    Column column;
};
constexpr std::array<Labelled, 8> labelled{{
    {"      Keyword: ", Column::keyword},
    {"          ISO: ", Column::iso},
    {"      Quality: ", Column::quality},
    {"Shutter Speed: ", Column::shutter_speed},
    {"    Aperature: ", Column::aperture},
    {"        Date1: ", Column::date1},
    {"        Date2: ", Column::date2},
    {"        Date3: ", Column::date3},
}};
constexpr std::string_view size_label = "         Size: ";
constexpr std::string_view message_start = "ERROR: ";

// Calls `each` with every line of the text, without its line end, and whether it had one.
template <typename Each>
void for_each_line(std::string_view text, Each each)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        each(text.substr(0, end), end != std::string_view::npos);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

// The size line: the width, then " x " and the height; a run stopped before the height
// leaves the width alone.
void take_size(std::string_view value, ReportRow& row)
{
    const std::size_t by = value.find(" x ");
    row[Column::width] = value.substr(0, by);
    if (by != std::string_view::npos) {
        const std::string_view rest = value.substr(by + 3);
        row[Column::height] = rest.substr(0, rest.find(" x "));
    }
}

// Appends a message to the messages cell, one space between two; a cell that is full
// keeps what fits.
class Messages {
  public:
    explicit Messages(std::span<char> room) : room_(room) {}
    void add(std::string_view message)
    {
        if (message.empty()) {
            return;
        }
        if (size_ > 0) {
            append(" ");
        }
        append(message);
    }
    std::string_view text() const { return {room_.data(), size_}; }

  private:
    void append(std::string_view text)
    {
        const std::size_t taken = std::min(text.size(), room_.size() - size_);
        text.copy(room_.data() + size_, taken);
        size_ += taken;
    }
    std::span<char> room_;
    std::size_t size_ = 0;
};

// The words and the number after them, in the room given, which holds any int. Written by
// printf, which the page's program has already.
template <std::size_t size>
std::string_view number_in(std::array<char, size>& room, const char* words, int number)
{
    const int length = std::snprintf(room.data(), room.size(), "%s%d", words, number);
    return {room.data(), static_cast<std::size_t>(std::max(length, 0))};
}

} // namespace

ReportRow row_of(std::string_view path, std::string_view report, std::string_view messages,
                 int status, RowBuffers& buffers)
{
    ReportRow row;
    row[Column::file] = path;
    Messages said(buffers.messages);
    bool mismatch = false;
    for_each_line(report, [&](std::string_view line, bool ended) {
        mismatch = mismatch || (ended && line.ends_with(" don't match"));
        for (const Labelled& entry : labelled) {
            if (line.starts_with(entry.label)) {
                row[entry.column] = line.substr(entry.label.size());
                return;
            }
        }
        if (line.starts_with(size_label)) {
            take_size(line.substr(size_label.size()), row);
        } else if (line.starts_with(message_start)) {
            said.add(line); // the unknown quality, which is part of the report
        }
    });
    if (!row[Column::date1].empty()) {
        row[Column::dates_agree] = mismatch ? "no" : "yes";
    }
    // Each message stands on a line of its own in the kept messages.
    for_each_line(messages, [&](std::string_view line, bool /*ended*/) { said.add(line); });
    row[Column::messages] = said.text();
    row[Column::exit_status] = number_in(buffers.status, "", status);
    return row;
}

ReportRow row_not_run(std::string_view path, std::string_view why)
{
    ReportRow row;
    row[Column::file] = path;
    row[Column::messages] = why;
    return row;
}

std::string_view outcome_of(int status, std::string_view messages, RowBuffers& buffers)
{
    if (status == 0) {
        return "the whole report";
    }
    if (status == 1) {
        return messages.starts_with("ERROR: not a \"SONY\" file.") ? "not the camera's"
                                                                   : "could not be read";
    }
    return number_in(buffers.outcome, "exit status ", status);
}
