// The report: each value printed as soon as it is read, in the camera's fixed order,
// then the three date stamps together and whether they agree.
#include "driver.hpp"
#include "record/layout.hpp"

#include <cstdio>

namespace {

// Reads one field of the report; a read that is not ok has stopped the run.
bool fetch(PictureFile& file, const FieldSpec& field, FieldBuffer& buffer, RunOutput& output)
{
    // Any outcome but ok stops here, a short read included: stop_on_failed_read writes "couldn't
    // seek" for a failed seek and "couldn't read file" for the rest.
    const FieldRead read = read_field(file, field, buffer);
    if (read.outcome != ReadOutcome::ok) {
        stop_on_failed_read(output, read.outcome);
        return false;
    }
    return true;
}

std::string_view text_of(const FieldBuffer& buffer, const FieldSpec& field)
{
    // Every field but the dates shares one buffer, so only the first field.length bytes belong to
    // this field.
    return field_text(std::span(buffer).first(field.length));
}

// The two-byte fields (numbers and codes) are read into the front of the buffer.
std::uint16_t number_of(const FieldBuffer& buffer)
{
    return be16(buffer[0], buffer[1]);
}

void print_keyword(std::string_view keyword, RunOutput& output)
{
    // An empty keyword writes no line at all, so the report then starts with the ISO line.
    if (keyword.empty()) {
        return;
    }
    // The scratch buffer is used only when the keyword holds a control byte and the report goes to
    // a terminal.
    FieldBuffer scratch{};
    const std::string_view shown = shown_text(output, Stream::report, keyword, scratch);
    // The shown text need not end in a NUL, so its length bounds the %.*s.
    output.print(Stream::report, "      Keyword: %.*s\n", text_width(shown), shown.data());
}

void print_quality(std::uint8_t code, RunOutput& output)
{
    const std::optional<Quality> quality = decode_quality(code);
    if (!quality) {
        // An unknown code writes its error into the report itself, and the report goes on.
        output.print(Stream::report, "ERROR: unknown Quality\n");
        return;
    }
    switch (*quality) {
    case Quality::low:
        output.print(Stream::report, "      Quality: Low\n");
        break;
    case Quality::medium:
        output.print(Stream::report, "      Quality: Medium\n");
        break;
    case Quality::high:
        output.print(Stream::report, "      Quality: High\n");
        break;
    }
}

void print_shutter(std::uint16_t code, RunOutput& output)
{
    if (const std::optional<std::int32_t> speed = decode_shutter(code)) {
        output.print(Stream::report, "Shutter Speed: %d\n", static_cast<int>(*speed));
    } else {
        // This message has no line end and the run goes on; a kept message after it starts a line
        // of its own.
        output.print(Stream::messages, "ERROR: bad shutter speed value");
    }
}

void print_aperture(std::uint16_t code, RunOutput& output)
{
    if (const std::optional<double> f_number = decode_aperture(code)) {
        output.print(Stream::report, "    Aperature: %.1f\n", *f_number);
    } else {
        output.print(Stream::messages, "ERROR: bad aperature value");
    }
}

void print_dates(std::string_view date1, std::string_view date2, std::string_view date3,
                 RunOutput& output)
{
    // Each date gets its own scratch buffer because all three shown views must stay valid until
    // the prints; a shared buffer would let a later date overwrite an earlier one.
    FieldBuffer scratch1{};
    FieldBuffer scratch2{};
    FieldBuffer scratch3{};
    const std::string_view shown1 = shown_text(output, Stream::report, date1, scratch1);
    const std::string_view shown2 = shown_text(output, Stream::report, date2, scratch2);
    const std::string_view shown3 = shown_text(output, Stream::report, date3, scratch3);
    // The leading line feed puts a blank line between the dates and the values above them.
    output.print(Stream::report, "\n        Date1: %.*s\n", text_width(shown1), shown1.data());
    output.print(Stream::report, "        Date2: %.*s\n", text_width(shown2), shown2.data());
    output.print(Stream::report, "        Date3: %.*s\n", text_width(shown3), shown3.data());
}

} // namespace

Progress report_fields(PictureFile& file, RunOutput& output)
{
    FieldBuffer buffer{};

    if (!fetch(file, layout::keyword, buffer, output)) {
        return Progress::stopped;
    }
    print_keyword(text_of(buffer, layout::keyword), output);

    if (!fetch(file, layout::iso, buffer, output)) {
        return Progress::stopped;
    }
    output.print(Stream::report, "          ISO: %d\n", int{number_of(buffer)});

    if (!fetch(file, layout::width, buffer, output)) {
        return Progress::stopped;
    }
    // The height completes the line.
    output.print(Stream::report, "         Size: %d", int{number_of(buffer)});

    if (!fetch(file, layout::height, buffer, output)) {
        return Progress::stopped;
    }
    output.print(Stream::report, " x %d\n", int{number_of(buffer)});

    if (!fetch(file, layout::quality, buffer, output)) {
        return Progress::stopped;
    }
    // The byte is taken as unsigned, so a code of 0x80 or above does not turn negative before it
    // is decoded.
    print_quality(static_cast<std::uint8_t>(buffer[0]), output);

    if (!fetch(file, layout::shutter_code, buffer, output)) {
        return Progress::stopped;
    }
    print_shutter(number_of(buffer), output);

    if (!fetch(file, layout::aperture_code, buffer, output)) {
        return Progress::stopped;
    }
    print_aperture(number_of(buffer), output);

    // The dates are kept until all three are in hand: a stop among them prints none.
    FieldBuffer date1{};
    // Each date has its own buffer because all three texts are still needed after the last fetch.
    FieldBuffer date2{};
    FieldBuffer date3{};
    // The first failing fetch ends the chain, so later dates are not read and only one message is
    // written.
    if (!fetch(file, layout::date1, date1, output) || !fetch(file, layout::date2, date2, output) ||
        !fetch(file, layout::date3, date3, output)) {
        return Progress::stopped;
    }
    const std::string_view text1 = text_of(date1, layout::date1);
    const std::string_view text2 = text_of(date2, layout::date2);
    const std::string_view text3 = text_of(date3, layout::date3);
    print_dates(text1, text2, text3, output);
    // The raw texts are compared, not the shown ones, so two dates that differ only in control
    // bytes still mismatch, although both would show the same '?'.
    cross_check_dates(text1, text2, text3, output);
    return Progress::carry_on;
}

// Dates are compared as the camera wrote them, each up to its first NUL.
void cross_check_dates(std::string_view date1, std::string_view date2, std::string_view date3,
                       RunOutput& output)
{
    // Each pair is checked on its own: when date1 equals date2 and date3 differs, the lines for 1
    // & 3 and 2 & 3 both print, and when all three differ, all three print.
    if (date1 != date2) {
        output.print(Stream::report, "Dates 1 & 2 don't match\n");
    }
    if (date1 != date3) {
        output.print(Stream::report, "Dates 1 & 3 don't match\n");
    }
    if (date2 != date3) {
        output.print(Stream::report, "Dates 2 & 3 don't match\n");
    }
}
