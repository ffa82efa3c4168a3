// Writes the sample camera files in examples/: small, valid JPEG images laid out as the
// camera writes them, its Exif segment first and a grey 8 x 8 picture after it.
//   make_samples DIR   writes DIR/sample.jpg and DIR/dates_disagree.jpg
#include "support/camera_file.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

CameraFile holiday()
{
    return CameraFile()
        .text(spot::keyword, "BEACH")
        .number(spot::iso, 100)
        .number(spot::width, 1344)
        .number(spot::height, 1024)
        .byte(spot::quality, 6)           // High
        .number(spot::shutter_code, 800)  // 1/250 s
        .number(spot::aperture_code, 600) // f/8.0
        .text(spot::date1, "1999:08:14 16:05:31")
        .text(spot::date2, "1999:08:14 16:05:31")
        .text(spot::date3, "1999:08:14 16:05:31");
}

// The camera's clock was reset between taking the picture and writing the third stamp.
CameraFile clock_reset()
{
    return holiday()
        .text(spot::keyword, "GARDEN")
        .number(spot::iso, 400)
        .byte(spot::quality, 3)           // Medium
        .number(spot::shutter_code, 600)  // 1/60 s
        .number(spot::aperture_code, 325) // f/3.1
        .text(spot::date3, "2000:01:01 00:00:00");
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: make_samples DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    if (!write_file(dir / "sample.jpg", holiday().bytes()) ||
        !write_file(dir / "dates_disagree.jpg", clock_reset().bytes())) {
        std::fprintf(stderr, "make_samples: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
