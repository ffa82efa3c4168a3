// Writes camera files that vary every value picprobe reads, for Exif readers that no one
// here wrote to judge: each shutter and aperture code of the camera's tables and just
// outside them, each quality code and some that are none, keywords, ISOs, sizes, dates.
//   write_fixtures DIR   writes DIR/fixture_00.jpg and on
#include "support/camera_file.hpp"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<std::uint16_t> codes(std::uint16_t first, std::uint16_t last,
                                 std::initializer_list<std::uint16_t> outside)
{
    std::vector<std::uint16_t> all(outside);
    for (unsigned code = first; code <= last; code += 25) {
        all.push_back(static_cast<std::uint16_t>(code));
    }
    return all;
}

struct Size {
    std::uint16_t width;
    std::uint16_t height;
};
struct Dates {
    const char* date1;
    const char* date2;
    const char* date3;
};

const std::array<std::uint8_t, 6> qualities{1, 3, 6, 0, 2, 255};
const std::array<const char*, 4> keywords{"", "HARBOUR", "ABCDEFGHIJKLMNOPQRS",
                                          "ABCDEFGHIJKLMNOPQRST"};
const std::array<std::uint16_t, 5> isos{100, 200, 400, 25, 3200};
const std::array<Size, 3> sizes{{{1344, 1024}, {640, 480}, {65535, 1}}};
const std::array<Dates, 3> dates{{
    {"1999:08:14 16:05:31", "1999:08:14 16:05:31", "1999:08:14 16:05:31"},
    {"2000:01:01 00:00:00", "1999:12:31 23:59:59", "1999:12:31 23:59:59"},
    {"1999:08:14 16:05:31", "1999:08:14 16:05:31", "2000:01:01 00:00:00"},
}};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: write_fixtures DIR\n", stderr);
        return 2;
    }
    // Codes that are no multiple of 25 come first, then those just below each table.
    const std::vector<std::uint16_t> shutters = codes(400, 1100, {410, 375, 1125});
    const std::vector<std::uint16_t> apertures = codes(225, 700, {230, 200, 725});
    for (std::size_t i = 0; i < shutters.size(); ++i) {
        const Size& size = sizes[i % sizes.size()];
        const Dates& stamps = dates[i % dates.size()];
        const CameraFile camera = CameraFile()
                                      .text(spot::keyword, keywords[i % keywords.size()])
                                      .number(spot::iso, isos[i % isos.size()])
                                      .number(spot::width, size.width)
                                      .number(spot::height, size.height)
                                      .byte(spot::quality, qualities[i % qualities.size()])
                                      .number(spot::shutter_code, shutters[i])
                                      .number(spot::aperture_code, apertures[i % apertures.size()])
                                      .text(spot::date1, stamps.date1)
                                      .text(spot::date2, stamps.date2)
                                      .text(spot::date3, stamps.date3);
        const std::string name = (i < 10 ? "/fixture_0" : "/fixture_") + std::to_string(i) + ".jpg";
        if (!write_file(argv[1] + name, camera.bytes())) {
            std::fprintf(stderr, "write_fixtures: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
