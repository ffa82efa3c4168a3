// Exported by the WebAssembly program for the browser page, which hands each run only the
// bytes of a picture that the program can look at: the page reads no more of a file, of
// whatever size, and takes the bound from the camera's layout rather than a copy of it.
#include "record/layout.hpp"

extern "C" __attribute__((export_name("picprobe_end_of_fields"))) std::uint32_t
picprobe_end_of_fields()
{
    return layout::end_of_fields();
}
