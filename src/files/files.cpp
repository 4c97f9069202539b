#include "files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace files {

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    std::string bytes;
    if (!ec) {
        bytes.resize(size);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<size_t>(in.gcount()));
        // A file that grew while being read: take the rest too.
        std::ostringstream rest;
        rest << in.rdbuf();
        bytes += rest.str();
    } else {
        std::ostringstream all;
        all << in.rdbuf();
        bytes = all.str();
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string write_file_atomic(const fs::path& path, std::string_view bytes) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::strerror(errno);

    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return std::string(std::strerror(err));
    };

    // Keep the permissions of the file being replaced; new files get the
    // usual ones.
    struct stat st {};
    mode_t mode = 0666;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        return std::strerror(err);
    }
    if (::rename(pattern.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(pattern.c_str());
        return std::strerror(err);
    }
    return {};
}

}  // namespace files
