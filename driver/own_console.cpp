// A console made for this program alone, as Explorer makes one, waits for Enter before its
// window closes. Whether to wait and how the wait ends are decided here, apart from the
// console calls, so that every platform can test them.
#include "driver.hpp"

bool console_is_own(const ConsoleFacts& facts)
{
    // Only this program on the console: Explorer made it. A shell that started the program
    // shares its console (cmd makes two processes, more under wine) and keeps the window.
    // An unknown count (0) never waits: a script must never hang on a prompt.
    return facts.processes == 1 && facts.input_is_console && facts.output_is_console;
}

void await_line_end(std::FILE* input)
{
    // The end of the input (Ctrl+Z then Enter on a Windows console) comes back as EOF
    // for ever: a loop that waited only for '\n' would spin. An int keeps the byte 0xFF
    // apart from EOF.
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) {
    }
}
