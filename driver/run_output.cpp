// Where a run's report and messages go: the standard streams, two kept texts, or both.
#include "driver.hpp"
#include "platform.hpp"

#include <algorithm>

RunOutput::RunOutput() : report_{stdout, {}, 0}, messages_{stderr, {}, 0} {}

RunOutput::RunOutput(std::span<char> report, std::span<char> messages)
    : report_{nullptr, report, 0}, messages_{nullptr, messages, 0}
{
}

RunOutput RunOutput::written_and_kept(std::span<char> report, std::span<char> messages)
{
    return {Sink{stdout, report, 0}, Sink{stderr, messages, 0}};
}

// printf-style, so that the compiler checks each format against its values.
void RunOutput::print(Stream to, const char* format, ...) // NOLINT(cert-dcl50-cpp)
{
    Sink& into = sink(to);
    std::va_list values;
    va_start(values, format);
    if (!into.kept.empty()) {
        std::va_list kept_values;
        va_copy(kept_values, values);
        keep(into, to, format, kept_values);
        va_end(kept_values);
    }
    if (into.stream != nullptr) {
        // A message after report lines still in the buffer would overtake them.
        std::vfprintf(to == Stream::messages ? error_stream() : into.stream, format, values);
    }
    va_end(values);
}

void RunOutput::keep(Sink& into, Stream to, const char* format, std::va_list values)
{
    // The two messages without a line end are each a message of their own.
    if (to == Stream::messages && into.size > 0 && into.size < into.kept.size() &&
        into.kept[into.size - 1] != '\n') {
        into.kept[into.size++] = '\n';
    }
    const std::size_t room = into.kept.size() - into.size;
    const int written = std::vsnprintf(into.kept.data() + into.size, room, format, values);
    if (written > 0) {
        // vsnprintf ends the text with a NUL, which the kept text leaves out.
        into.size += std::min(static_cast<std::size_t>(written), room == 0 ? 0 : room - 1);
    }
}

bool RunOutput::on_terminal(Stream to) const
{
    const Sink& from = sink(to);
    return from.stream == nullptr || platform::is_terminal(from.stream);
}

std::string_view RunOutput::kept(Stream from) const
{
    return {sink(from).kept.data(), sink(from).size};
}

void RunOutput::forget()
{
    report_.size = 0;
    messages_.size = 0;
}
