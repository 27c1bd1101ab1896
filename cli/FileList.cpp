#include "cli/FileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "cli/MemoryBudget.h"
#include "cli/Messages.h"

namespace velmira::cli {

namespace {

namespace fs = std::filesystem;

// The path of `name` in `directory`, spelled from the directory as it was given.
std::string Join(const std::string& directory, const std::string& name) {
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// A FILE that names a directory, or a link to one: the user named it, so it is walked.
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a directory entry is to the walk: a directory to enter, a file to offer, or nothing
// (a link to a directory, which is never followed so that no loop can form; a device, a
// FIFO or a socket, which would block or mean nothing; a dangling link).
enum class EntryRole { Directory, File, Nothing };

EntryRole RoleOf(const fs::directory_entry& entry) {
    std::error_code error;
    const fs::file_status own = entry.symlink_status(error);
    if (error) return EntryRole::Nothing;
    if (fs::is_directory(own)) return EntryRole::Directory;
    if (fs::is_regular_file(own)) return EntryRole::File;
    if (fs::is_symlink(own) && fs::is_regular_file(entry.status(error)) && !error) {
        return EntryRole::File;
    }
    return EntryRole::Nothing;
}

std::optional<std::string> RealPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(path.empty() ? "." : path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// Whether the real path `path` is `folder` or lies below it.
bool Within(const std::string& path, const std::string& folder) {
    return path == folder || folder == "/" ||
           (path.starts_with(folder) && path[folder.size()] == '/');
}

// A list that names no file in this many bytes, blank lines or the NULs of /dev/zero read
// with --null, is no list of files, and reading it would never end.
constexpr std::uint64_t kLongestBlankStretch = std::uint64_t{1} << 20;
// What a message shows of a name too long to take.
constexpr std::size_t kShownNameBytes = 64;

// The start of `name`, cut at a character boundary.
std::string NameStart(const std::string& name) {
    std::size_t end = std::min(name.size(), kShownNameBytes);
    while (end > 0 && end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

BatchEntry FileEntry(std::string path, bool found) {
    return {BatchEntry::Kind::File, std::move(path), found, {}};
}

BatchEntry ProblemEntry(std::string path, std::string message) {
    return {BatchEntry::Kind::Problem, std::move(path), false, std::move(message)};
}

}  // namespace

void InputSet::Add(const std::string& path) {
    struct stat own {};
    struct stat target {};
    const bool haveOwn = ::lstat(path.c_str(), &own) == 0;
    const bool haveTarget = haveOwn && S_ISLNK(own.st_mode) && ::stat(path.c_str(), &target) == 0;
    if (!haveOwn) return;
    const std::scoped_lock lock(lock_);
    files_.emplace(own.st_dev, own.st_ino);
    if (haveTarget) files_.emplace(target.st_dev, target.st_ino);
}

void InputSet::AddFolder(const std::string& realFolder) {
    const std::scoped_lock lock(lock_);
    folders_.push_back(realFolder);
}

bool InputSet::Holds(const std::string& path, const struct stat& existing) const {
    {
        const std::scoped_lock lock(lock_);
        if (files_.contains({existing.st_dev, existing.st_ino})) return true;
        if (folders_.empty()) return false;
    }
    const std::optional<std::string> parent = RealPath(fs::path(path).parent_path().string());
    if (!parent) return true;  // where it is cannot be told: the safe answer
    const std::scoped_lock lock(lock_);
    return std::ranges::any_of(folders_,
                               [&](const std::string& folder) { return Within(*parent, folder); });
}

FileList::FileList(std::vector<std::string> files, std::FILE* list, char separator,
                   std::string listName)
    : files_(std::move(files)),
      list_(list),
      separator_(separator),
      listName_(std::move(listName)) {}

void FileList::SetOutputDirectory(std::string directory, InputSet* inputs) {
    outputDirectory_ = std::move(directory);
    inputs_ = inputs;
    if (!inputs_) return;
    // A walk skips the annotation directory, so it meets the pictures written there only
    // when it starts at that directory or inside it.
    const std::optional<std::string> output = RealPath(outputDirectory_);
    for (const std::string& file : files_) {
        if (file == "-") continue;
        if (!IsDirectory(file)) {
            inputs_->Add(file);
        } else if (const auto folder = RealPath(file);
                   folder && output && Within(*folder, *output)) {
            inputs_->AddFolder(*folder);
        }
    }
}

// Compared by device and inode, as the directory is made once the first picture is written.
bool FileList::IsOutputDirectory(const std::string& directory) const {
    if (outputDirectory_.empty()) return false;
    struct stat output {};
    struct stat candidate {};
    return ::stat(outputDirectory_.c_str(), &output) == 0 &&
           ::lstat(directory.c_str(), &candidate) == 0 && output.st_dev == candidate.st_dev &&
           output.st_ino == candidate.st_ino;
}

std::optional<BatchEntry> FileList::Next() {
    for (;;) {
        if (!walk_.empty()) {
            Level& level = walk_.back();
            if (level.Next == level.Names.size()) {
                walk_.pop_back();
                if (walk_.empty())
                    return BatchEntry{BatchEntry::Kind::DirectoryEnd, walked_, false, {}};
                continue;
            }
            const std::string& key = level.Names[level.Next++];
            if (!key.ends_with('/')) {
                return FileEntry(Join(level.Directory, key), true);
            }
            const std::string directory = Join(level.Directory, key.substr(0, key.size() - 1));
            if (IsOutputDirectory(directory)) continue;
            if (auto problem = Enter(directory)) return problem;
            continue;
        }
        if (nextFile_ < files_.size()) {
            std::string& file = files_[nextFile_++];
            if (file == "-" || !IsDirectory(file)) {
                return FileEntry(std::move(file), false);
            }
            walked_ = file;
            if (auto problem = Enter(file)) return problem;
            continue;
        }
        return NextListed();
    }
}

// Reads a directory's names and sorts them as the paths they make: a directory's name ends in
// '/', so that "a/x" comes after "a-b" and before "a0", as in a sorted list of the whole
// tree's paths.
std::optional<BatchEntry> FileList::Enter(const std::string& directory) {
    Level level{directory, {}, 0};
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        const EntryRole role = RoleOf(*it);
        if (role == EntryRole::Nothing) continue;
        level.Names.push_back(it->path().filename().string());
        if (role == EntryRole::Directory) level.Names.back().push_back('/');
    }
    if (error) {
        return ProblemEntry(directory, Tr("Batch", "cannot read the directory: %1",
                                          {SystemErrorText(error.value())}));
    }
    std::ranges::sort(level.Names);
    if (inputs_) {
        for (const std::string& name : level.Names) {
            if (!name.ends_with('/')) inputs_->Add(Join(directory, name));
        }
    }
    walk_.push_back(std::move(level));
    return std::nullopt;
}

std::optional<BatchEntry> FileList::NextListed() {
    while (list_ != nullptr) {
        line_.clear();
        ++lines_;
        // Entries are taken one at a time, so the stream needs no lock of its own.
        int c = 0;
        while ((c = getc_unlocked(list_)) != EOF && c != static_cast<unsigned char>(separator_)) {
            // A NUL ends no line: the list is one of NUL-ended names, read without --null.
            if (c == '\0') {
                return Refuse(Tr("Batch",
                                 "the list of files '%1', line %2: a NUL byte in a name; --null "
                                 "reads a list of names that end in NUL",
                                 {listName_, std::to_string(lines_)}));
            }
            if (line_.size() == PATH_MAX) {
                return Refuse(
                    Tr("Batch",
                       "the list of files '%1', line %2: a name longer than PATH_MAX "
                       "(%3 bytes): '%4...'",
                       {listName_, std::to_string(lines_), Grouped(PATH_MAX), NameStart(line_)}));
            }
            line_.push_back(static_cast<char>(c));
        }
        if (c == EOF) {
            const bool failed = std::ferror(list_) != 0;
            const int cause = errno;
            list_ = nullptr;
            if (failed) {
                return ProblemEntry(
                    "", Tr("Batch", "cannot read the list of files: %1", {SystemErrorText(cause)}));
            }
            // An empty list, like a directory without a picture, is more likely a mistake
            // upstream (a find that matched nothing) than a batch of nothing.
            if (line_.empty() && listed_ == 0)
                return ProblemEntry("", Tr("Batch", "no FILE in the list"));
        }
        if (!line_.empty()) {
            ++listed_;
            blankLines_ = 0;
            if (inputs_ && line_ != "-") inputs_->Add(line_);
            return FileEntry(line_, false);
        }
        if (++blankLines_ > kLongestBlankStretch) {
            return Refuse(Tr("Batch",
                             "the list of files '%1' names no file in %2 bytes from line %3",
                             {listName_, Grouped(kLongestBlankStretch),
                              std::to_string(lines_ - blankLines_ + 1)}));
        }
    }
    return std::nullopt;
}

std::optional<BatchEntry> FileList::Refuse(std::string why) {
    list_ = nullptr;
    refused_ = std::move(why);
    return std::nullopt;
}

}  // namespace velmira::cli
