#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace velmira::cli {

// One entry of a batch, in the order the report gives them.
struct BatchEntry {
    enum class Kind {
        File,          // a file to decode
        DirectoryEnd,  // a directory named as a FILE has been walked to its end
        Problem,       // a directory or the list could not be read; Message says why
    };
    Kind What = Kind::File;
    std::string Path;
    bool Found = false;   // a file met in a directory walk, to be skipped unless a picture
    std::string Message;  // for a Problem
};

// The files a batch reads, so that no annotated picture replaces one of them: each file by
// device and inode (a name's own and, for a link, its target's), and each folder walked from
// within the annotation directory, whose every file the walk may still come to. Safe to use
// from any thread.
class InputSet {
public:
    void Add(const std::string& path);
    // `folder` by its real path, as the walk of it can reach any path below.
    void AddFolder(const std::string& realFolder);
    // Whether the file `existing` at `path` is or may be one of the batch's files.
    bool Holds(const std::string& path, const struct stat& existing) const;

private:
    mutable std::mutex lock_;
    std::set<std::pair<dev_t, ino_t>> files_;
    std::vector<std::string> folders_;
};

// The files of a batch, one at a time and in report order: each FILE as it is named, a FILE
// that is a directory as the files under it in sorted path order, then the names in the list.
// Only the directories being walked are held, each as its sorted names, and the list is read
// as entries are taken, so a batch of any size costs the memory of its largest directory.
class FileList {
public:
    // `list` is the opened list of files, or null, named `listName` in messages; its names end
    // in `separator` and blank names are passed over. The caller keeps it open while the list
    // is in use.
    FileList(std::vector<std::string> files, std::FILE* list, char separator,
             std::string listName = {});

    // The next entry; none at the end of the batch, or where the list proves to be no list of
    // files. Reading the list may block, as on a pipe.
    std::optional<BatchEntry> Next();

    // Why the list is no list of files, once Next has met it: a name longer than PATH_MAX, a
    // NUL in a list of lines, or no name in a long stretch of bytes. A usage error: the batch
    // ends there.
    const std::optional<std::string>& Refused() const { return refused_; }

    // Where --annotate writes: a walk never descends into `directory`, which may not exist
    // yet. `inputs`, when given, learns every FILE now (a folder only when it lies within
    // `directory`), each directory's files as the walk enters it, and each name of the list
    // as it is taken.
    void SetOutputDirectory(std::string directory, InputSet* inputs);

private:
    struct Level {
        std::string Directory;
        std::vector<std::string> Names;  // sorted; a directory's with a '/' after it
        std::size_t Next = 0;
    };

    std::optional<BatchEntry> Enter(const std::string& directory);
    std::optional<BatchEntry> NextListed();
    std::optional<BatchEntry> Refuse(std::string why);
    bool IsOutputDirectory(const std::string& directory) const;

    std::vector<std::string> files_;
    std::size_t nextFile_ = 0;
    std::string walked_;       // the FILE whose directory tree is being walked
    std::vector<Level> walk_;  // its directories from the top down to the one being read
    std::FILE* list_;
    char separator_;
    std::string line_;
    std::string outputDirectory_;  // empty for none
    InputSet* inputs_ = nullptr;
    std::size_t listed_ = 0;  // names read from the list so far
    std::string listName_;
    std::size_t lines_ = 0;         // lines (or NUL-ended names) of the list begun so far
    std::uint64_t blankLines_ = 0;  // the blank ones since its last name, a byte each
    std::optional<std::string> refused_;
};

}  // namespace velmira::cli
