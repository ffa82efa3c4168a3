/*
 * Builds test camera files from the Exif block of camera_exif() followed by the small picture from
 * grey_picture(). It then sets the keyword, shutter and aperture so the defaults match
 * default_report(). Every setter goes through raw, which overwrites bytes in place, grows the file
 * with NULs when needed and returns the object so calls chain. write_file puts bytes on disk, and
 * TempDir gives each test a fresh directory that it deletes when destroyed.
 */
#include "camera_file.hpp"

#include "camera_layout.hpp"

#include <cstdio>
#include <random>
#include <stdexcept>

CameraFile::CameraFile() : bytes_(camera_exif() + grey_picture())
{
    text(spot::keyword, "SUMMER");
    number(spot::shutter_code, 600);  // 1/60 s
    number(spot::aperture_code, 500); // f/5.6
}

CameraFile& CameraFile::text(spot::Spot field, std::string_view text)
{
    // A text exactly as long as the field passes and is stored with no terminating NUL.
    if (text.size() > field.length) {
        throw std::invalid_argument("text longer than its field");
    }
    std::string padded(text);
    padded.resize(field.length, '\0');
    return raw(field.offset, padded);
}

CameraFile& CameraFile::number(spot::Spot field, std::uint16_t value)
{
    // For example, 600 is 0x0258, so it is stored as 0x02 then 0x58.
    const std::string bytes{static_cast<char>(value >> 8U), static_cast<char>(value & 0xFFU)};
    return raw(field.offset, bytes);
}

CameraFile& CameraFile::byte(spot::Spot field, std::uint8_t value)
{
    return raw(field.offset, std::string(1, static_cast<char>(value)));
}

CameraFile& CameraFile::raw(std::size_t offset, std::string_view bytes)
{
    // Grows the file first because std::string::replace throws when the offset is past the end.
    // Writing beyond a cut file therefore fills the gap with NULs.
    if (bytes_.size() < offset + bytes.size()) {
        bytes_.resize(offset + bytes.size(), '\0');
    }
    bytes_.replace(offset, bytes.size(), bytes);
    return *this;
}

CameraFile& CameraFile::resize(std::size_t size)
{
    bytes_.resize(size, '\0');
    return *this;
}

bool write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The fclose result counts too, since buffered bytes may only fail to reach the disk when the
    // file is closed.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string default_report()
{
    return "      Keyword: SUMMER\n"
           "          ISO: 100\n"
           "         Size: 1344 x 1024\n"
           "      Quality: High\n"
           "Shutter Speed: 60\n"
           "    Aperature: 5.6\n"
           "\n"
           "        Date1: 1999:08:14 16:05:31\n"
           "        Date2: 1999:08:14 16:05:31\n"
           "        Date3: 1999:08:14 16:05:31\n";
}

TempDir::TempDir()
{
    std::random_device random;
    // create_directory returns false when the name already exists, so a clash with a leftover
    // directory just draws another random name, up to 100 tries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        dir_ =
            std::filesystem::temp_directory_path() / ("picprobe-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(dir_)) {
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir()
{
    // Uses the error_code overload so the destructor never throws, even when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::filesystem::path TempDir::write(std::string_view name, const std::string& bytes) const
{
    std::filesystem::path file = path(name);
    if (!write_file(file, bytes)) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return file;
}
