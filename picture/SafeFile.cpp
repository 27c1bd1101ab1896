#include "picture/SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <list>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "decoder/support/FileDescriptor.h"
#include "picture/PictureError.h"

namespace velmira::picture {

namespace {

constexpr mode_t kFileMode = 0644;       // less the umask, as the system applies it
constexpr mode_t kDirectoryMode = 0777;  // likewise
constexpr int kNameAttempts = 100;       // new temporary names tried before giving up

std::string Join(const std::string& directory, const std::string& name) {
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

using decoder::FileDescriptor;

// The temporary files being written, by their directory's descriptor and name. Never
// destroyed, so that an interrupt late in the process still finds it.
struct Registry {
    std::mutex Lock;
    struct Entry {
        int Directory;
        std::string Name;
    };
    std::list<Entry> InFlight;
};

Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

// A name no other writer is likely to pick; O_EXCL settles the rest.
std::string TemporaryName() {
    static std::atomic<std::uint64_t> state{
        static_cast<std::uint64_t>(::getpid()) << 32 ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::uint64_t z = state.fetch_add(0x9e3779b97f4a7c15u) + 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    z ^= z >> 31;
    char name[40];
    std::snprintf(name, sizeof name, ".velmira-%016llx.tmp", static_cast<unsigned long long>(z));
    return name;
}

// A new file in `directory` under a fresh name, removed again unless Commit is called. It is
// made under the registry's lock, so that an interrupt never misses a file just made.
class TemporaryFile {
public:
    TemporaryFile(int directory, const std::string& shownDirectory) : directory_(directory) {
        Registry& registry = TheRegistry();
        const std::scoped_lock lock(registry.Lock);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string name = TemporaryName();
            const int fd =
                ::openat(directory, name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
            if (fd >= 0) {
                file_ = FileDescriptor(fd);
                entry_ =
                    registry.InFlight.insert(registry.InFlight.end(), {directory, std::move(name)});
                return;
            }
            if (errno != EEXIST) {
                throw PictureError("cannot make a file in '%1': %2", {shownDirectory}, errno);
            }
        }
        throw PictureError("cannot make a file in '%1': %2", {shownDirectory}, EEXIST);
    }
    ~TemporaryFile() {
        Registry& registry = TheRegistry();
        const std::scoped_lock lock(registry.Lock);
        if (!committed_) ::unlinkat(directory_, entry_->Name.c_str(), 0);
        registry.InFlight.erase(entry_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FileDescriptor& File() { return file_; }
    const std::string& Name() const { return entry_->Name; }
    void Commit() { committed_ = true; }

private:
    int directory_;
    FileDescriptor file_;
    std::list<Registry::Entry>::iterator entry_;
    bool committed_ = false;
};

// Makes `path` and its missing parents, as mkdir -p does, saying which one failed and why.
void MakeDirectories(const std::string& path) {
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (::mkdir(prefix.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
            throw PictureError("cannot create the directory '%1': %2", {prefix}, errno);
        }
        if (end == std::string::npos) return;
    }
}

FileDescriptor OpenBase(const std::string& base) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = ::open(base.c_str(), kFlags);
    // A part missing, or one that is not a directory: mkdir says which, and why.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        MakeDirectories(base);
        fd = ::open(base.c_str(), kFlags);
    }
    if (fd < 0) throw PictureError("cannot open the directory '%1': %2", {base}, errno);
    return FileDescriptor(fd);
}

// `name` in `parent`, made when missing; a link or anything else in its place is refused.
FileDescriptor OpenSubdirectory(int parent, const std::string& name, const std::string& shown) {
    if (::mkdirat(parent, name.c_str(), kDirectoryMode) != 0 && errno != EEXIST) {
        throw PictureError("cannot create the directory '%1': %2", {shown}, errno);
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return FileDescriptor(fd);
    const int error = errno;
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        throw PictureError(
            "cannot create the directory '%1': a link is in its place, and it is not followed",
            {shown});
    }
    throw PictureError("cannot create the directory '%1': %2", {shown}, error);
}

std::vector<std::string> PlainNames(const std::string& relative) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = relative.find('/', start);
        names.push_back(relative.substr(start, end - start));
        const std::string& name = names.back();
        if (name.empty() || name == "." || name == "..") {
            throw PictureError("cannot write '%1': not a path of plain names", {relative});
        }
        if (end == std::string::npos) return names;
        start = end + 1;
    }
}

// Every byte, through short writes and interruptions; errno is set when it returns false.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            if (wrote == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace

void WriteFileSafely(const std::string& base, const std::string& relative,
                     std::span<const std::uint8_t> bytes, const ReplaceCheck& mayReplace) {
    const std::vector<std::string> names = PlainNames(relative);
    FileDescriptor directory = OpenBase(base);
    std::string shown = base;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        shown = Join(shown, names[i]);
        directory = OpenSubdirectory(directory.Get(), names[i], shown);
    }
    const std::string& name = names.back();
    const std::string path = Join(shown, name);

    TemporaryFile temporary(directory.Get(), shown);
    if (!WriteAll(temporary.File().Get(), bytes) || temporary.File().Close() != 0) {
        throw PictureError("cannot write '%1': %2", {path}, errno);
    }
    struct stat existing {};
    if (mayReplace &&
        ::fstatat(directory.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (auto refused = mayReplace(path, existing)) throw std::move(*refused);
    }
    // A link at the name is replaced, never followed.
    if (::renameat(directory.Get(), temporary.Name().c_str(), directory.Get(), name.c_str()) != 0) {
        throw PictureError("cannot write '%1': %2", {path}, errno);
    }
    temporary.Commit();
}

void RemoveTemporaryFiles() {
    Registry& registry = TheRegistry();
    // Kept locked until the process ends: a writer then waits instead of making a new file.
    registry.Lock.lock();
    for (const Registry::Entry& entry : registry.InFlight)
        ::unlinkat(entry.Directory, entry.Name.c_str(), 0);
}

}  // namespace velmira::picture
