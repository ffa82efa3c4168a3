// Linux, WASI and other POSIX systems: arguments arrive as bytes, and a terminal is never
// the program's own window. How a name opens is in file_open_posix.cpp or _wasi.cpp.
#include "platform.hpp"

#include <unistd.h>

namespace platform {

std::span<char* const> arguments(std::span<char* const> from_main)
{
    return from_main;
}

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

bool write_to_console(std::FILE* /*stream*/, std::string_view /*text*/)
{
    return false;
}

unsigned long console_process_count(const char* /*function*/)
{
    return 0;
}

void hold_own_console() {}

} // namespace platform
