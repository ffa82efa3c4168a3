// picprobe-csv's own parts: the row made from a run's kept texts, the CSV's cells, and the
// page's order of paths.
#include "csv/picprobe_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What a write to a stream put there, read back.
template <typename Write>
std::string written(Write write)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    write(file.get());
    std::rewind(file.get());
    std::string text;
    for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) {
        text += static_cast<char>(c);
    }
    return text;
}

std::string cell(std::string_view value)
{
    return written([&](std::FILE* out) { write_cell(out, value); });
}

TEST(CsvCell, QuotesGuardsFormulasAndRepairsUtf8)
{
    struct Case {
        std::string_view value;
        std::string_view written;
    };
    for (const Case& c : {
             Case{"BEACH", "BEACH"},
             Case{"", ""},
             Case{"a,b", "\"a,b\""},
             Case{"say \"hi\"", "\"say \"\"hi\"\"\""},
             Case{"two\nlines", "\"two\nlines\""},
             // A spreadsheet would run these as formulas: they get an apostrophe.
             Case{"=1+2", "'=1+2"},
             Case{"+1", "'+1"},
             Case{"-1", "'-1"},
             Case{"@SUM(A1)", "'@SUM(A1)"},
             Case{"\t=1", "'\t=1"},
             Case{"\r=1", "\"'\r=1\""},
             Case{"a=1", "a=1"},
             // UTF-8 passes; each invalid sequence becomes one U+FFFD, as the browser reads it.
             Case{"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
             Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
             Case{"caf\xE9", "caf\xEF\xBF\xBD"},
             Case{"\xE2\x82", "\xEF\xBF\xBD"},
             Case{"\xE2\x82x", "\xEF\xBF\xBDx"},
             Case{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
             // Overlong and surrogate three-byte forms: a U+FFFD for each byte.
             Case{"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"\xED\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case{"\"\xFF\"", "\"\"\"\xEF\xBF\xBD\"\"\""},
         }) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(cell(c.value), c.written);
    }
}

TEST(CsvHeader, NamesTheColumnsInOrder)
{
    EXPECT_EQ(written(write_header),
              "file,keyword,iso,width,height,quality,shutter_speed,aperture,date1,date2,date3,"
              "dates_agree,exit_status,messages\r\n");
}

// The row of a run from its kept texts, as written to the CSV.
std::string row_line(std::string_view report, std::string_view messages, int status)
{
    RowBuffers buffers;
    const ReportRow row = row_of("x.jpg", report, messages, status, buffers);
    return written([&](std::FILE* out) { write_row(out, row); });
}

constexpr std::string_view whole_report = "      Keyword: BEACH\n"
                                          "          ISO: 100\n"
                                          "         Size: 1344 x 1024\n"
                                          "      Quality: High\n"
                                          "Shutter Speed: 250\n"
                                          "    Aperature: 8.0\n"
                                          "\n"
                                          "        Date1: 1999:08:14 16:05:31\n"
                                          "        Date2: 1999:08:14 16:05:31\n"
                                          "        Date3: 2000:01:01 00:00:00\n"
                                          "Dates 1 & 3 don't match\n"
                                          "Dates 2 & 3 don't match\n";

TEST(ReportRow, TakesEachValueAsTheReportPrintsIt)
{
    struct Case {
        const char* name;
        std::string_view report;
        std::string_view messages;
        int status;
        std::string_view line;
    };
    for (const Case& c : {
             Case{"whole", whole_report, "", 0,
                  "x.jpg,BEACH,100,1344,1024,High,250,8.0,1999:08:14 16:05:31,1999:08:14 16:05:31,"
                  "2000:01:01 00:00:00,no,0,\r\n"},
             // The two messages without a line end are kept on lines of their own.
             Case{"bad codes",
                  "          ISO: 100\n         Size: 640 x 480\nERROR: unknown Quality\n"
                  "\n        Date1: A\n        Date2: A\n        Date3: A\n",
                  "ERROR: bad shutter speed value\nERROR: bad aperature value", 0,
                  "x.jpg,,100,640,480,,,,A,A,A,yes,0,ERROR: unknown Quality ERROR: bad shutter "
                  "speed "
                  "value ERROR: bad aperature value\r\n"},
             // Stopped inside the size line: the width alone.
             Case{"stopped at the height", "          ISO: 100\n         Size: 1344",
                  "ERROR: couldn't read file\n", 1,
                  "x.jpg,,100,1344,,,,,,,,,1,ERROR: couldn't read file\r\n"},
             Case{"not the camera's", "", "ERROR: not a \"SONY\" file.\n(EVIL)\n", 1,
                  "x.jpg,,,,,,,,,,,,1,\"ERROR: not a \"\"SONY\"\" file. (EVIL)\"\r\n"},
             // Dates that differ only in control bytes print alike, each byte as '?': the
             // program's own verdict stands, not the dates as printed.
             Case{"dates alike as printed",
                  "\n        Date1: 1999:08:14 16:05:3?\n        Date2: 1999:08:14 16:05:3?\n"
                  "        Date3: 1999:08:14 16:05:3?\nDates 1 & 2 don't match\n"
                  "Dates 2 & 3 don't match\n",
                  "", 0,
                  "x.jpg,,,,,,,,1999:08:14 16:05:3?,1999:08:14 16:05:3?,1999:08:14 16:05:3?,no,0,"
                  "\r\n"},
             // Dates printed empty: no verdict, as in the page.
             Case{"empty dates", "\n        Date1: \n        Date2: \n        Date3: \n", "", 0,
                  "x.jpg,,,,,,,,,,,,0,\r\n"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row_line(c.report, c.messages, c.status), c.line);
    }
}

// A file the program never ran on: its path and why, every value and the exit status empty.
TEST(ReportRow, OfAFileNeverRunOnHasOnlyItsPathAndWhy)
{
    const ReportRow row = row_not_run("=gone.jpg", "The browser could not read this file.");
    EXPECT_EQ(written([&](std::FILE* out) { write_row(out, row); }),
              "'=gone.jpg,,,,,,,,,,,,,The browser could not read this file.\r\n");
}

TEST(ReportRow, OutcomeInWords)
{
    struct Case {
        int status;
        std::string_view messages;
        std::string_view outcome;
    };
    for (const Case& c : {
             Case{0, "", "the whole report"},
             Case{0, "ERROR: bad shutter speed value", "the whole report"},
             Case{1, "ERROR: not a \"SONY\" file.\n(EVIL)\n", "not the camera's"},
             Case{1, "ERROR: couldn't read file\n", "could not be read"},
             Case{1, "(ERROR: not a \"SONY\" file.)\n", "could not be read"},
             Case{2, "", "exit status 2"},
             Case{-2147483647 - 1, "", "exit status -2147483648"},
         }) {
        SCOPED_TRACE(c.status);
        RowBuffers buffers;
        EXPECT_EQ(outcome_of(c.status, c.messages, buffers), c.outcome);
    }
}

// What the page takes: each value as it is, the outcome, then the CSV line, which alone
// quotes, guards and mends.
TEST(PageRecord, ValuesAsTheyAreThenTheCsvLine)
{
    RowBuffers buffers;
    const ReportRow row =
        row_of("a,b.jpg", "      Keyword: =1+2\n          ISO: \xFF\n", "", 0, buffers);
    using namespace std::string_literals;
    EXPECT_EQ(written([&](std::FILE* out) { write_page_record(out, row, "the whole report"); }),
              "a,b.jpg\0=1+2\0\xFF\0"
              "\0\0\0\0\0\0\0\0\0" // width to dates_agree
              "0\0\0the whole report\0"
              "\"a,b.jpg\",'=1+2,\xEF\xBF\xBD,,,,,,,,,,0,\r\n"s);
}

// The page sorts by UTF-16 code units: U+E9 < U+1F600 (D83D DE00) < U+FF5A, where the
// UTF-8 bytes would put U+FF5A (EF BD 9A) before U+1F600 (F0 9F 98 80).
TEST(PathOrder, SortsAsThePageDoes)
{
    std::vector<std::string> paths{"d/\xEF\xBD\x9A.jpg",
                                   "d/b.jpg",
                                   "d/\xF0\x9F\x98\x80.jpg",
                                   "d/\xC3\xA9.jpg",
                                   "d/B.jpg",
                                   "d/a/z.jpg",
                                   "d/a.jpg",
                                   "d",
                                   "d/\xFF.jpg"};
    std::stable_sort(paths.begin(), paths.end(), comes_before);
    EXPECT_EQ(paths, (std::vector<std::string>{"d", "d/B.jpg", "d/a.jpg", "d/a/z.jpg", "d/b.jpg",
                                               "d/\xC3\xA9.jpg", "d/\xF0\x9F\x98\x80.jpg",
                                               "d/\xEF\xBD\x9A.jpg", "d/\xFF.jpg"}));
    // Two characters that share their first bytes, and invalid bytes that read alike.
    EXPECT_TRUE(comes_before("\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"));
    EXPECT_FALSE(comes_before("\xF0\x9F\x98\x81", "\xF0\x9F\x98\x80"));
    EXPECT_FALSE(comes_before("a\xFE", "a\xFF"));
    EXPECT_FALSE(comes_before("a\xFF", "a\xFE"));
    EXPECT_FALSE(comes_before("same", "same"));
}

} // namespace
