// Exported by the WebAssembly program for the browser page. The page hands each run only
// the bytes of a picture that the program can look at: it reads no more of a file, of
// whatever size, and takes the bound from the camera's layout rather than a copy of it.
// Its CSV starts with the header line that picprobe-csv writes.
#include "csv/picprobe_csv.hpp"
#include "record/layout.hpp"

extern "C" __attribute__((export_name("picprobe_end_of_fields"))) std::uint32_t
picprobe_end_of_fields()
{
    return layout::end_of_fields();
}

// The header line, ended by a NUL, where it lies in the program's memory.
extern "C" __attribute__((export_name("picprobe_csv_header"))) const char* picprobe_csv_header()
{
    return csv_header.data();
}
