#include "camera_layout.hpp"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace {

// The TIFF field types the camera uses.
enum class Type : std::uint16_t {
    byte = 1,
    ascii = 2,
    short_ = 3,
    long_ = 4,
    rational = 5,
    undefined = 7,
    srational = 10,
};

// Offsets inside the Exif data count from the TIFF header, 12 bytes into the file.
constexpr std::uint32_t tiff_start = 12;
constexpr std::uint32_t tiff(std::uint32_t file_offset)
{
    return file_offset - tiff_start;
}

// Appends big-endian ("MM") values, and checks that each part lands at the offset where
// the camera puts it: a slip here would move every value the tests rely on.
class Writer {
  public:
    Writer& at(std::size_t file_offset)
    {
        if (bytes_.size() != file_offset) {
            throw std::logic_error("camera layout: a part is not at its offset " +
                                   std::to_string(file_offset));
        }
        return *this;
    }
    Writer& u8(std::initializer_list<unsigned> values)
    {
        for (const unsigned value : values) {
            bytes_ += static_cast<char>(value);
        }
        return *this;
    }
    Writer& u16(std::uint32_t value) { return u8({value >> 8U & 0xFFU, value & 0xFFU}); }
    Writer& u32(std::uint32_t value) { return u16(value >> 16U).u16(value & 0xFFFFU); }
    // An ASCII value of `count` bytes: the text, then NULs.
    Writer& text(std::string_view text, std::size_t count)
    {
        std::string padded(text);
        padded.resize(count, '\0');
        bytes_ += padded;
        return *this;
    }
    Writer& rational(std::uint32_t numerator, std::uint32_t denominator)
    {
        return u32(numerator).u32(denominator);
    }
    // An IFD entry whose value lies elsewhere, at a file offset.
    Writer& entry(std::uint16_t tag, Type type, std::uint32_t count, std::uint32_t value_at)
    {
        return u16(tag).u16(static_cast<std::uint16_t>(type)).u32(count).u32(tiff(value_at));
    }
    // An entry with one SHORT inline, left-justified in the four value bytes.
    Writer& short_entry(std::uint16_t tag, std::uint16_t value)
    {
        return u16(tag).u16(static_cast<std::uint16_t>(Type::short_)).u32(1).u16(value).u16(0);
    }
    Writer& long_entry(std::uint16_t tag, std::uint32_t value)
    {
        return u16(tag).u16(static_cast<std::uint16_t>(Type::long_)).u32(1).u32(value);
    }
    // Four bytes of an UNDEFINED value inline.
    Writer& undefined_entry(std::uint16_t tag, std::string_view four)
    {
        u16(tag).u16(static_cast<std::uint16_t>(Type::undefined)).u32(4);
        bytes_ += four;
        return *this;
    }

    std::string bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

constexpr std::uint16_t ifd0_entries = 10;
constexpr std::uint16_t exif_entries = 16;

void write_header(Writer& out)
{
    const std::uint32_t segment_length = camera_exif_size - 4; // counts itself, not its marker
    out.at(0).u8({0xFF, 0xD8, 0xFF, 0xE1}).u16(segment_length).text("Exif", 6);
    out.at(tiff_start).u8({'M', 'M'}).u16(42).u32(tiff(20));
}

void write_ifd0(Writer& out)
{
    out.at(20).u16(ifd0_entries);
    out.entry(0x010E, Type::ascii, 20, 146)    // ImageDescription: the keyword
        .entry(0x010F, Type::ascii, 6, 166)    // Make
        .entry(0x0110, Type::ascii, 10, 172)   // Model
        .short_entry(0x0112, 1)                // Orientation: upright
        .entry(0x011A, Type::rational, 1, 182) // XResolution
        .entry(0x011B, Type::rational, 1, 190) // YResolution
        .short_entry(0x0128, 2)                // ResolutionUnit: inches
        .entry(0x0132, Type::ascii, 20, 198)   // DateTime: Date1
        .short_entry(0x0213, 1)                // YCbCrPositioning: centred
        .long_entry(0x8769, tiff(218));        // the Exif IFD
    out.at(142).u32(0);                        // no IFD1
    out.at(146).text("", 20);
    out.at(166).text("SONY", 6);
    out.at(172).text("DSC-D700", 10);
    out.at(182).rational(72, 1).rational(72, 1);
    out.at(198).text(camera_default::date, 20);
}

void write_exif_ifd(Writer& out)
{
    out.at(218).u16(exif_entries);
    out.short_entry(0x8822, 3)                       // ExposureProgram: aperture priority
        .short_entry(0x8827, camera_default::iso)    // ISOSpeedRatings, its value at 240
        .undefined_entry(0x9000, "0200")             // ExifVersion
        .entry(0x9003, Type::ascii, 20, 416)         // DateTimeOriginal: Date2
        .entry(0x9004, Type::ascii, 20, 436)         // DateTimeDigitized: Date3
        .undefined_entry(0x9101, {"\1\2\3\0", 4})    // ComponentsConfiguration: YCbCr
        .entry(0x9102, Type::rational, 1, 456)       // CompressedBitsPerPixel: the quality
        .entry(0x9201, Type::srational, 1, 464)      // ShutterSpeedValue
        .entry(0x9202, Type::rational, 1, 472)       // ApertureValue
        .entry(0x9204, Type::srational, 1, 480)      // ExposureBiasValue
        .short_entry(0x9207, 2)                      // MeteringMode: centre-weighted
        .short_entry(0x9209, 0)                      // Flash: did not fire
        .undefined_entry(0xA000, "0100")             // FlashpixVersion
        .short_entry(0xA001, 1)                      // ColorSpace: sRGB
        .long_entry(0xA002, camera_default::width)   // PixelXDimension, its value at 396
        .long_entry(0xA003, camera_default::height); // PixelYDimension, its value at 408
    out.at(412).u32(0);
    out.at(416).text(camera_default::date, 20).text(camera_default::date, 20);
    // The codes that picprobe reads are the numerators' low bytes: quality at 459, the
    // shutter code at 466, the aperture code at 474.
    out.at(456).rational(camera_default::quality, 1);
    out.rational(camera_default::shutter_code, 100);
    out.rational(camera_default::aperture_code, 100);
    out.rational(0, 100); // no exposure bias
    out.at(camera_exif_size);
}

std::string bytes(std::initializer_list<unsigned char> values)
{
    return {values.begin(), values.end()};
}

// A segment: its marker, its length (which counts its own two bytes), its body.
std::string segment(unsigned char marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return bytes({0xFF, marker, static_cast<unsigned char>(length >> 8U),
                  static_cast<unsigned char>(length & 0xFFU)}) +
           body;
}

} // namespace

std::string camera_exif()
{
    Writer out;
    write_header(out);
    write_ifd0(out);
    write_exif_ifd(out);
    return out.bytes();
}

// Every coefficient of the one block is zero, so each Huffman table needs a single
// one-bit code (DC difference 0, end of block), and the scan is two 0 bits padded with 1s.
std::string grey_picture()
{
    const std::string one_code_for_symbol_0 =
        bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return segment(0xDB, bytes({0}) + std::string(64, '\x01')) +  // quantisation
           segment(0xC0, bytes({8, 0, 8, 0, 8, 1, 1, 0x11, 0})) + // 8 x 8, grey
           segment(0xC4, bytes({0x00}) + one_code_for_symbol_0) + // DC table
           segment(0xC4, bytes({0x10}) + one_code_for_symbol_0) + // AC table
           segment(0xDA, bytes({1, 1, 0x00, 0, 63, 0})) +         // scan header
           bytes({0x3F}) +                                        // scan data
           bytes({0xFF, 0xD9});                                   // end of image
}
