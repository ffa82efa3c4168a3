// Linux and other POSIX systems: a name opens as its bytes say. A folder opens too, and
// then fails to read.
#include "platform.hpp"

namespace platform {

std::FILE* open_for_reading(const char* name)
{
    return std::fopen(name, "rb");
}

} // namespace platform
