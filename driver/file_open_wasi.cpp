// WASI: a name opens as it is, within the folders the host lets the program see. A
// folder named as the picture opens on Linux too, but there it can be positioned and
// fails only when read ("couldn't read file"), while a WASI host refuses even to
// position a folder's descriptor ("couldn't seek"). So here a folder opens as a stream
// that, like Linux's, can be positioned and fails every read.
#include "platform.hpp"

#include <cerrno>
#include <sys/types.h>
#include <wasi/api.h>

namespace {

bool is_folder(std::FILE* file)
{
    __wasi_fdstat_t status{};
    return __wasi_fd_fdstat_get(static_cast<__wasi_fd_t>(fileno(file)), &status) == 0 &&
           status.fs_filetype == __WASI_FILETYPE_DIRECTORY;
}

ssize_t read_folder(void* /*folder*/, char* /*bytes*/, size_t /*size*/)
{
    errno = EISDIR;
    return -1;
}

int position_in_folder(void* /*folder*/, off_t* /*offset*/, int /*whence*/)
{
    return 0;
}

int close_folder(void* folder)
{
    return std::fclose(static_cast<std::FILE*>(folder));
}

} // namespace

namespace platform {

std::FILE* open_for_reading(const char* name)
{
    // wasi-libc resolves the empty name to the folder the host opened for the program,
    // where Linux and Windows open nothing.
    if (name[0] == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr || !is_folder(file)) {
        return file;
    }
    return fopencookie(file, "rb", {read_folder, nullptr, position_in_folder, close_folder});
}

} // namespace platform
