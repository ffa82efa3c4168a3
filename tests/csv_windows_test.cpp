// The Windows folder walk's rule for links, which wine cannot make: a junction or a
// folder's symbolic link is a reparse point, and is not walked.
#include "csv/files_windows.hpp"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(WindowsWalk, FoldersAreWalkedAndLinksToFoldersAreNot)
{
    struct Case {
        const char* what;
        unsigned long attributes;
        bool walked;
    };
    for (const Case& c : {
             Case{"a folder", FILE_ATTRIBUTE_DIRECTORY, true},
             Case{"a hidden read-only folder",
                  FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, true},
             Case{"a junction or folder link",
                  FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, false},
             Case{"a file", FILE_ATTRIBUTE_ARCHIVE, false},
             Case{"a link to a file", FILE_ATTRIBUTE_REPARSE_POINT, false},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(csv_windows::is_walked_folder(c.attributes), c.walked);
    }
}

} // namespace
