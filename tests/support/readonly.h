#pragma once
// A file that cannot be opened for writing while this lives: mode 0444 and, for root, whom modes
// do not stop, the immutable flag where the file system has one.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace support {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0444);
        if (!held()) setImmutable(true);
    }
    ~ReadOnlyFile() {
        setImmutable(false);
        ::chmod(path_.c_str(), 0600);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // False where neither stops a writer (root without the flag): the test has nothing to show.
    bool held() const {
        const int fd = ::open(path_.c_str(), O_RDWR);
        if (fd >= 0) ::close(fd);
        return fd < 0;
    }

private:
    void setImmutable(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && ((flags & FS_IMMUTABLE_FL) != 0) != on) {
            flags ^= FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    std::filesystem::path path_;
};

}  // namespace support
