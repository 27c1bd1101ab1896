// velmira_bench_floor FILE...: the floor of reading picture files end to end, the least that
// any reader of them must do: for each file, read it, inflate its pixel data alone and pass
// once over the pixels (summing them), in one process with every buffer kept from one file to
// the next. A PNG's IDAT chunks are joined and inflated in one call by libdeflate (the filters
// are not undone); a JPEG is decoded by libjpeg-turbo straight to 8-bit grey at full size;
// any other file is summed as it stands. Prints the files read, their pixels and the sum.

#include <fcntl.h>
#include <libdeflate.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <sys/stat.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace velmira::bench {

namespace {

constexpr std::size_t kPage = 4096;
// Above this a file, or its pixels, are refused rather than allocated.
constexpr std::size_t kMostBytes = std::size_t{1} << 31;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A page-aligned buffer that only grows and is never cleared: each file writes what it uses.
class Buffer {
public:
    // The buffer's data, at least `size` bytes; what it held is lost when it grows.
    std::uint8_t* Reserve(std::size_t size) {
        if (size > kMostBytes) throw std::runtime_error("too large");
        if (size > capacity_) {
            const std::size_t capacity =
                (std::max(size, capacity_ * 2) + kPage - 1) / kPage * kPage;
            data_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kPage, capacity)));
            if (!data_) {
                capacity_ = 0;
                throw std::bad_alloc();
            }
            capacity_ = capacity;
        }
        return data_.get();
    }
    std::uint8_t* Data() const { return data_.get(); }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t capacity_ = 0;
};

std::uint32_t Be32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint64_t Sum(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    return sum;
}

// The bytes a PNG's IDAT stream inflates to: each (pass's) row with its filter byte.
std::size_t InflatedSize(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                         bool interlaced) {
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType < 0 || colourType > 6 || kChannels[colourType] == 0)
        throw std::runtime_error("not a PNG colour type");
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(kChannels[colourType]) * bitDepth;
    const auto rows = [&](std::uint64_t w, std::uint64_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    std::uint64_t size = 0;
    if (!interlaced) {
        size = rows(width, height);
    } else {
        // Adam7: each pass's first column and row, and its steps.
        static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& [x0, y0, dx, dy] : kPass)
            size += rows((width + dx - 1 - x0) / dx, (height + dy - 1 - y0) / dy);
    }
    if (size > kMostBytes) throw std::runtime_error("too large");
    return static_cast<std::size_t>(size);
}

class Floor {
public:
    Floor() : inflater_(libdeflate_alloc_decompressor()), jpeg_(tjInitDecompress()) {
        if (!inflater_ || !jpeg_) throw std::bad_alloc();
    }
    ~Floor() {
        libdeflate_free_decompressor(inflater_);
        tjDestroy(jpeg_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    void Read(const std::string& path) {
        const std::size_t size = ReadFile(path);
        const std::uint8_t* bytes = file_.Data();
        if (size >= 8 && std::memcmp(bytes, kPngSignature.data(), 8) == 0)
            Png(bytes, size);
        else if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
            Jpeg(bytes, size);
        else
            Count(bytes, size);
    }

    std::uint64_t PixelBytes() const { return pixelBytes_; }
    std::uint64_t Total() const { return sum_; }

private:
    std::size_t ReadFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open " + path);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size < 0) {
            ::close(fd);
            throw std::runtime_error("cannot examine " + path);
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        std::uint8_t* data = file_.Reserve(size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (done != size) throw std::runtime_error("cannot read " + path);
        return size;
    }

    void Count(const std::uint8_t* pixels, std::size_t size) {
        pixelBytes_ += size;
        sum_ += Sum(pixels, size);
    }

    void Png(const std::uint8_t* bytes, std::size_t size) {
        std::size_t at = 8;
        std::size_t joined = 0;
        std::size_t inflated = 0;
        bool header = false;
        std::uint8_t* idat = idat_.Reserve(size);  // the joined chunks are never longer
        while (at + 12 <= size) {
            const std::uint32_t length = Be32(bytes + at);
            const std::uint8_t* type = bytes + at + 4;
            if (length > size - at - 12) throw std::runtime_error("a PNG chunk runs past the file");
            const std::uint8_t* data = bytes + at + 8;
            if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
                inflated =
                    InflatedSize(Be32(data), Be32(data + 4), data[8], data[9], data[12] != 0);
                header = true;
            } else if (std::memcmp(type, "IDAT", 4) == 0) {
                std::memcpy(idat + joined, data, length);
                joined += length;
            } else if (std::memcmp(type, "IEND", 4) == 0) {
                break;
            }
            at += 12 + std::size_t{length};
        }
        if (!header) throw std::runtime_error("a PNG without its header");
        std::size_t out = 0;
        if (libdeflate_zlib_decompress(inflater_, idat, joined, pixels_.Reserve(inflated), inflated,
                                       &out) != LIBDEFLATE_SUCCESS)
            throw std::runtime_error("a PNG whose pixel data do not inflate");
        Count(pixels_.Data(), out);
    }

    void Jpeg(const std::uint8_t* bytes, std::size_t size) {
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colourspace = 0;
        auto* source = const_cast<unsigned char*>(bytes);  // TurboJPEG 2's API is not const
        const auto length = static_cast<unsigned long>(size);
        if (tjDecompressHeader3(jpeg_, source, length, &width, &height, &subsampling,
                                &colourspace) != 0 ||
            width <= 0 || height <= 0)
            throw std::runtime_error("a JPEG without its header");
        const std::size_t pixels =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (tjDecompress2(jpeg_, source, length, pixels_.Reserve(pixels), width, width, height,
                          TJPF_GRAY, 0) != 0)
            throw std::runtime_error(std::string("a JPEG that does not decode: ") +
                                     tjGetErrorStr2(jpeg_));
        Count(pixels_.Data(), pixels);
    }

    libdeflate_decompressor* inflater_;
    tjhandle jpeg_;
    Buffer file_;
    Buffer idat_;
    Buffer pixels_;
    std::uint64_t pixelBytes_ = 0;
    std::uint64_t sum_ = 0;
};

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: velmira_bench_floor FILE...\n";
        return 2;
    }
    velmira::bench::Floor floor;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        try {
            floor.Read(argv[i]);
        } catch (const std::exception& e) {
            std::cerr << argv[i] << ": " << e.what() << '\n';
            ++failed;
        }
    }
    std::cout << argc - 1 - failed << " files, " << floor.PixelBytes() << " pixel bytes, sum "
              << floor.Total() << '\n';
    return failed == 0 ? 0 : 1;
}
