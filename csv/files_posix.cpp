// Linux and other POSIX systems: folders walked by their entries' types, and each picture's
// first bytes read with one read, then served to the field reader from memory. A stdio
// stream over the file itself would ask the system to position it at every field.
#include "picprobe_csv.hpp"
#include "record/layout.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { regular, folder, other, missing };

Kind kind_of(mode_t mode)
{
    if (S_ISREG(mode)) {
        return Kind::regular;
    }
    return S_ISDIR(mode) ? Kind::folder : Kind::other;
}

// What a folder's entry is. A link counts as what it leads to, except a folder: a link to
// a folder is not followed, so that a loop of links cannot trap the walk.
Kind kind_of_entry(const std::string& path, unsigned char type)
{
    struct stat status {};
    switch (type) {
    case DT_REG:
        return Kind::regular;
    case DT_DIR:
        return Kind::folder;
    case DT_LNK:
        if (stat(path.c_str(), &status) != 0) {
            return Kind::regular; // a broken link is named, and cannot be opened
        }
        return kind_of(status.st_mode) == Kind::regular ? Kind::regular : Kind::other;
    case DT_UNKNOWN: // some file systems do not say: ask
        if (lstat(path.c_str(), &status) != 0) {
            return Kind::missing;
        }
        return S_ISLNK(status.st_mode) ? kind_of_entry(path, DT_LNK) : kind_of(status.st_mode);
    default: // a FIFO, a socket or a device: never opened, since a FIFO would hang the run
        return Kind::other;
    }
}

std::string joined(const std::string& folder, const char* name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path += name;
}

// Adds the regular files under the folder, however deep; false when a folder in it cannot
// be listed, which is said on standard error.
bool add_folder(const std::string& top, std::vector<std::string>& paths)
{
    return walk_folders(top, [&](const std::string& folder, std::vector<std::string>& folders) {
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr) {
            std::fprintf(stderr, "ERROR: couldn't list folder '%s': %s\n", folder.c_str(),
                         std::strerror(errno));
            return false;
        }
        while (const dirent* entry = readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
                continue;
            }
            std::string path = joined(folder, entry->d_name);
            switch (kind_of_entry(path, entry->d_type)) {
            case Kind::regular:
                paths.push_back(std::move(path));
                break;
            case Kind::folder:
                folders.push_back(std::move(path));
                break;
            case Kind::other:
            case Kind::missing:
                break;
            }
        }
        closedir(listing);
        return true;
    });
}

// A picture's first bytes, as many as the fields need, and whether reading them failed.
struct PictureStart {
    std::array<char, layout::end_of_fields()> bytes;
    std::size_t size;
    int error; // errno of a failed read, else 0
    off64_t position;
};
PictureStart start;

// The stream's read: the bytes from the position on; past the end, none; after a failed
// read, the failure, as the file itself would give it.
ssize_t read_start(void* /*cookie*/, char* into, size_t wanted)
{
    if (start.error != 0) {
        errno = start.error;
        return -1;
    }
    if (start.position >= static_cast<off64_t>(start.size)) {
        return 0;
    }
    const std::size_t taken =
        std::min(wanted, start.size - static_cast<std::size_t>(start.position));
    std::memcpy(into, start.bytes.data() + start.position, taken);
    start.position += static_cast<off64_t>(taken);
    return static_cast<ssize_t>(taken);
}

// Positioning a file anywhere succeeds, past its end too.
int seek_start(void* /*cookie*/, off64_t* offset, int whence)
{
    const off64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? start.position : -1;
    if (from < 0 || from + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    start.position = *offset = from + *offset;
    return 0;
}

} // namespace

namespace csv_platform {

bool add_pictures(const char* name, std::vector<std::string>& paths)
{
    struct stat status {};
    if (stat(name, &status) == 0 && S_ISDIR(status.st_mode)) {
        return add_folder(name, paths);
    }
    paths.emplace_back(name); // a file, or a name that will not open: its row says so
    return true;
}

std::FILE* open_picture(const char* path)
{
    // Not blocking: a FIFO named on the command line reads as empty instead of waiting
    // for a writer.
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0) {
        return nullptr;
    }
    start.size = 0;
    start.error = 0;
    start.position = 0;
    // One read normally brings every field's bytes; a read cut short is tried again, so
    // that a short file is told from a slow one.
    while (start.size < start.bytes.size()) {
        const ssize_t got =
            read(file, start.bytes.data() + start.size, start.bytes.size() - start.size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            start.error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        start.size += static_cast<std::size_t>(got);
    }
    close(file);
    return fopencookie(nullptr, "rb", {read_start, nullptr, seek_start, nullptr});
}

void write_bytes_as_they_are(std::FILE* /*out*/) {}

} // namespace csv_platform
