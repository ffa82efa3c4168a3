// Windows: names in any script, through the wide-character calls; folders walked with
// FindFirstFileW, which every Windows from XP on has; and a wildcard in a name expanded
// here, since cmd.exe hands a program its "*.JPG" as it was typed.
#include "files_windows.hpp"
#include "driver/platform.hpp"
#include "picprobe_csv.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

// A folder is walked unless it is a link; every other entry is a file, links to files
// included.
bool csv_windows::is_walked_folder(unsigned long attributes)
{
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

namespace {

using csv_windows::is_walked_folder;

std::wstring wide(std::string_view text)
{
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring made(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), made.data(),
                            size);
    }
    return made;
}

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string made(static_cast<std::size_t>(std::max(size, 1)), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, made.data(), size, nullptr, nullptr);
    }
    made.pop_back(); // the NUL
    return made;
}

bool ends_with_separator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\' || path.back() == ':');
}

std::string joined(const std::string& folder, const std::string& name, char separator)
{
    return ends_with_separator(folder) ? folder + name : folder + separator + name;
}

bool is_dot_or_dot_dot(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

void say_cannot_list(const std::string& folder)
{
    std::fprintf(stderr, "ERROR: couldn't list folder '%s'\n", folder.c_str());
}

// Calls `each` with every entry that the pattern (a folder's "\*", or a wildcard) finds;
// false when Windows could not look.
template <typename Each>
bool for_each_found(const std::string& pattern, Each each)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
    }
    do {
        if (!is_dot_or_dot_dot(found.cFileName)) {
            each(found);
        }
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    return true;
}

bool add_folder(const std::string& top, std::vector<std::string>& paths)
{
    return walk_folders(top, [&](const std::string& folder, std::vector<std::string>& folders) {
        const bool listed =
            for_each_found(joined(folder, "*", '\\'), [&](const WIN32_FIND_DATAW& found) {
                std::string path = joined(folder, utf8(found.cFileName), '/');
                if (is_walked_folder(found.dwFileAttributes)) {
                    folders.push_back(std::move(path));
                } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    paths.push_back(std::move(path));
                }
            });
        if (!listed) {
            say_cannot_list(folder);
        }
        return listed;
    });
}

// The folder part of a name, up to and with its last separator; empty for none.
std::string folder_part(const std::string& name)
{
    const std::size_t end = name.find_last_of("/\\:");
    return end == std::string::npos ? std::string{} : name.substr(0, end + 1);
}

bool has_wildcard(const std::string& name)
{
    return name.find_first_of("*?", folder_part(name).size()) != std::string::npos;
}

} // namespace

namespace csv_platform {

bool add_pictures(const char* name, std::vector<std::string>& paths)
{
    const std::string named(name);
    if (has_wildcard(named)) {
        // Each match stands as if it had been named: the folder part as typed, then its name.
        const std::string folder = folder_part(named);
        bool listed_all = true;
        std::size_t matches = 0;
        const bool found = for_each_found(named, [&](const WIN32_FIND_DATAW& match) {
            const std::string path = folder + utf8(match.cFileName);
            ++matches;
            if (is_walked_folder(match.dwFileAttributes)) {
                listed_all = add_folder(path, paths) && listed_all;
            } else if ((match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                paths.push_back(path);
            }
        });
        if (found && matches > 0) {
            return listed_all;
        }
        // No match: the name as typed, which will not open, and its row says so.
    }
    const DWORD attributes = GetFileAttributesW(wide(named).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return add_folder(named, paths);
    }
    paths.push_back(named);
    return true;
}

std::FILE* open_picture(const char* path)
{
    return platform::open_for_reading(path);
}

void write_bytes_as_they_are(std::FILE* out)
{
    _setmode(_fileno(out), _O_BINARY);
}

} // namespace csv_platform
