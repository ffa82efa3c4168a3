// The driver's parts that a test can call directly.
#include "driver/driver.hpp"
#include "driver/platform.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The wait for Enter ends at the first line end and at the end of the input; a wait that
// missed the end of the input would never return (the test's time limit catches that).
TEST(AwaitLineEnd, StopsAtTheLineEndOrTheEndOfTheInput)
{
    struct Case {
        const char* typed;
        const char* left_unread;
    };
    for (const Case& c : {Case{"\n", ""}, Case{"ok\nnext line\n", "next line\n"},
                          Case{"no line end", ""}, Case{"", ""},
                          // 0xFF is a byte like any other, not the end of the input
                          Case{"a\xFF"
                               "b\nnext\n",
                               "next\n"}}) {
        SCOPED_TRACE(c.typed);
        const std::unique_ptr<std::FILE, FileCloser> input(std::tmpfile());
        ASSERT_NE(input, nullptr);
        std::fputs(c.typed, input.get());
        std::rewind(input.get());
        await_line_end(input.get());
        std::string rest;
        for (int ch = std::fgetc(input.get()); ch != EOF; ch = std::fgetc(input.get())) {
            rest += static_cast<char>(ch);
        }
        EXPECT_EQ(rest, c.left_unread);
    }
}

// Only a console that Explorer made for the program alone, with both streams on it, waits.
TEST(ConsoleIsOwn, WaitsOnlyOnAConsoleOfItsOwn)
{
    struct Case {
        ConsoleFacts facts;
        bool waits;
    };
    for (const Case& c : {
             Case{{0, true, true}, false},  // Windows cannot tell: never wait
             Case{{1, true, true}, true},   // Explorer's console, the program alone on it
             Case{{1, false, true}, false}, // input from a file or a pipe
             Case{{1, true, false}, false}, // output to a file or a pipe
             Case{{1, false, false}, false}, Case{{2, true, true}, false}, // shared with cmd
             Case{{3, true, true}, false}, // shared with cmd under wine, or a script's shell
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.facts.processes << " processes, input " << c.facts.input_is_console
                     << ", output " << c.facts.output_is_console);
        EXPECT_EQ(console_is_own(c.facts), c.waits);
    }
}

// Where KERNEL32 lacks the function, as Windows 2000's does, the count is unknown and
// nothing is called: under wine this asks for a function that no KERNEL32 exports.
TEST(ConsoleProcessCount, IsUnknownWhereTheFunctionIsMissing)
{
    EXPECT_EQ(platform::console_process_count("GetConsoleProcessListThatNeverWas"), 0U);
}

} // namespace
