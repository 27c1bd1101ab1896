#pragma once

#include <unistd.h>

#include <utility>

namespace velmira::decoder {

// Owns a POSIX file descriptor and closes it on every way out, a failure included. -1 owns
// nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes the descriptor now, for a caller that must know whether closing worked.
    int Close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

}  // namespace velmira::decoder
