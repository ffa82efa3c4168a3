/*
 * Runs run_csv on the platform's arguments, then calls hold_own_console before answering the run's
 * exit status.
 */
#include "driver/platform.hpp"
#include "picprobe_csv.hpp"

#include <cstddef>

int main(int argc, char* argv[])
{
    const int status =
        run_csv(platform::arguments(std::span<char* const>(argv, static_cast<std::size_t>(argc))));
    platform::hold_own_console();
    return status;
}
