// The command-line driver: run control, the report sequence and how their output is written.
#pragma once

#include "record/picture_record.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

namespace exit_status {
inline constexpr int success = 0; // the whole report was written
inline constexpr int failure = 1; // open, identity, seek, read or write failure
inline constexpr int usage = 2;   // wrong argument count
} // namespace exit_status

// Whether a step left the run going or stopped it (its message already written).
enum class Progress { carry_on, stopped };

// A run's two texts: the report, and the messages about it.
enum class Stream { report, messages };

// Where a run writes. picprobe writes the report to standard output and the messages to
// standard error; picprobe-csv keeps both texts of each run, as a terminal shows them, and
// makes its row from them; the page's program does both. Either way the run itself is the
// same.
class RunOutput {
  public:
    // Standard output and standard error.
    RunOutput();
    // Both texts kept in these buffers, shown as on a terminal; a text too long for its
    // buffer is cut.
    RunOutput(std::span<char> report, std::span<char> messages);
    // Both texts written to the standard streams, and kept besides as above.
    static RunOutput written_and_kept(std::span<char> report, std::span<char> messages);

    // Writes as printf formats. Each message is one write: a kept message that follows one
    // without a line end starts a line of its own.
    [[gnu::format(printf, 3, 4)]] void print(Stream to, const char* format, ...);
    // Whether the text goes to a terminal, which would act on a control byte from the file.
    bool on_terminal(Stream to) const;
    // Whether the texts are kept and not written to the standard streams.
    bool keeps() const { return report_.stream == nullptr; }
    // The kept text so far.
    std::string_view kept(Stream from) const;
    // Empties the kept texts for the next run.
    void forget();

  private:
    struct Sink {
        std::FILE* stream;
        std::span<char> kept;
        std::size_t size;
    };
    RunOutput(Sink report, Sink messages) : report_(report), messages_(messages) {}
    [[gnu::format(printf, 3, 0)]] static void keep(Sink& into, Stream to, const char* format,
                                                   std::va_list values);
    Sink& sink(Stream to) { return to == Stream::report ? report_ : messages_; }
    const Sink& sink(Stream to) const { return to == Stream::report ? report_ : messages_; }
    Sink report_;
    Sink messages_;
};

// The whole run: the argument list as the platform delivers it, program name first, and
// where the run writes.
int run(std::span<char* const> args, RunOutput& output);

// The run on one file, opened as the name says (null: it could not be opened) and not
// read yet: the identity check and the report, through a buffer that holds every field.
// Answers the exit status; the file stays the caller's.
int report_on(const char* name, PictureFile* file, RunOutput& output);

Progress check_identity(PictureFile& file, RunOutput& output);
Progress report_fields(PictureFile& file, RunOutput& output);
void cross_check_dates(std::string_view date1, std::string_view date2, std::string_view date3,
                       RunOutput& output);

// Writes the message and stops the run.
Progress stop(RunOutput& output, const char* message);
// Stops the run with the message that matches a failed read.
Progress stop_on_failed_read(RunOutput& output, ReadOutcome outcome);

// Standard error, with standard output flushed first so that lines keep the order
// they were written in when both streams lead to one file or pipe.
std::FILE* error_stream();

// Text taken from the file as it may be shown: on a terminal, each control byte becomes
// '?' (copied into scratch), since it could start an escape sequence.
std::string_view shown_text(const RunOutput& output, Stream to, std::string_view text,
                            FieldBuffer& scratch);

// What the platform knows of the console the program writes to.
struct ConsoleFacts {
    unsigned long processes; // processes that share the console; 0 when Windows cannot tell
    bool input_is_console;
    bool output_is_console;
};

// Whether the console was made for this program alone, with both its input and its
// output: then the program waits for Enter before its window closes.
bool console_is_own(const ConsoleFacts& facts);

// Reads the input up to the end of its line, or to its end: what ends the wait for Enter.
void await_line_end(std::FILE* input);

// printf's precision for a "%.*s" of text that is at most one field long.
constexpr int text_width(std::string_view text)
{
    return static_cast<int>(text.size());
}
