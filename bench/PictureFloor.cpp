#include "bench/PictureFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

namespace velmira::bench {

namespace {

constexpr std::size_t kPage = 4096;

std::int32_t Le32(const std::uint8_t* bytes, std::size_t offset) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[offset]) |
                                     static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

}  // namespace

void PictureFloor::Read(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot examine " + path);
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > capacity_) {
        capacity_ = (size + kPage - 1) / kPage * kPage;
        file_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPage, capacity_)));
        if (!file_) {
            capacity_ = 0;
            ::close(fd);
            throw std::bad_alloc();
        }
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, file_.get() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != size || done < 54) throw std::runtime_error("cannot read " + path);

    width_ = Le32(file_.get(), 18);
    height_ = Le32(file_.get(), 22);
    const std::size_t width = static_cast<std::size_t>(width_);
    const std::size_t height = static_cast<std::size_t>(height_);
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    if (54 + stride * height > size) throw std::runtime_error(path + " is short");
    mask_.resize(width * height);
    for (std::size_t j = 0; j < height; ++j) {
        const std::uint8_t* blue = file_.get() + 54 + j * stride;
        std::int16_t* row = mask_.data() + (height - 1 - j) * width;
        for (std::size_t x = 0; x < width; ++x)
            row[x] = blue[3 * x] < 128 ? 1 : 0;
    }
}

}  // namespace velmira::bench
