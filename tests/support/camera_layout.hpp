// The bytes of a picture as the camera writes it: an Exif APP1 segment whose entries and
// values always stand at the same offsets, then the picture. The samples and every test
// fixture start from these bytes and change values in place.
#pragma once

#include <cstddef>
#include <string>

// The camera's Exif values, before any test changes one.
namespace camera_default {
inline constexpr unsigned iso = 100;
inline constexpr unsigned width = 1344;
inline constexpr unsigned height = 1024;
inline constexpr unsigned quality = 6;         // CompressedBitsPerPixel 6/1: High
inline constexpr unsigned shutter_code = 500;  // ShutterSpeedValue 500/100: 1/30 s
inline constexpr unsigned aperture_code = 250; // ApertureValue 250/100: f/2.4
inline constexpr const char* date = "1999:08:14 16:05:31";
} // namespace camera_default

// SOI, then the APP1 segment: the TIFF header, IFD0, the Exif IFD and their values. The
// camera links no IFD1 here: IFD0's link is 0, and the segment ends at byte 488.
std::string camera_exif();
inline constexpr std::size_t camera_exif_size = 488;

// A grey 8 x 8 baseline picture and the end of image: what follows the Exif segment, so
// that any viewer opens the file.
std::string grey_picture();
