/*
 * Runs the report on the platform's UTF-8 arguments to the standard streams, then holds an own
 * console before exiting.
 */
#include "driver.hpp"
#include "platform.hpp"

#include <cstddef>

int main(int argc, char* argv[])
{
    RunOutput standard_streams;
    const int status =
        run(platform::arguments(std::span<char* const>(argv, static_cast<std::size_t>(argc))),
            standard_streams);
    platform::hold_own_console();
    return status;
}
