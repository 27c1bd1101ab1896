#pragma once

#include <cstdio>
#include <optional>
#include <string>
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

// The files of a batch, one at a time and in report order: each FILE as it is named, a FILE
// that is a directory as the files under it in sorted path order, then the names in the list.
// Only the directories being walked are held, each as its sorted names, and the list is read
// as entries are taken, so a batch of any size costs the memory of its largest directory.
class FileList {
public:
    // `list` is the opened list of files, or null; its names end in `separator` and blank
    // names are passed over. The caller keeps it open while the list is in use.
    FileList(std::vector<std::string> files, std::FILE* list, char separator);

    // The next entry; none at the end of the batch. Reading the list may block, as on a pipe.
    std::optional<BatchEntry> Next();

private:
    struct Level {
        std::string Directory;
        std::vector<std::string> Names;  // sorted; a directory's with a '/' after it
        std::size_t Next = 0;
    };

    std::optional<BatchEntry> Enter(const std::string& directory);
    std::optional<BatchEntry> NextListed();

    std::vector<std::string> files_;
    std::size_t nextFile_ = 0;
    std::string walked_;       // the FILE whose directory tree is being walked
    std::vector<Level> walk_;  // its directories from the top down to the one being read
    std::FILE* list_;
    char separator_;
    std::string line_;
    std::size_t listed_ = 0;  // names read from the list so far
};

}  // namespace velmira::cli
