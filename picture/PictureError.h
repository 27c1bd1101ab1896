#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace velmira::picture {

// The system's English words for an errno value; unlike strerror, safe on any thread.
std::string SystemErrorWords(int error);

// A picture that could not be loaded, encoded or saved. The reason is kept as its English
// text, with %1, %2, ... for the names and numbers in it, so that a front end can tell it in
// a person's language; what() is the English filled in. A system error, when there is one,
// fills the placeholder after the arguments.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(std::string text, std::vector<std::string> args = {},
                          int systemError = 0);

    const std::string& Text() const { return text_; }
    const std::vector<std::string>& Args() const { return args_; }
    int SystemError() const { return systemError_; }  // 0 for none

private:
    std::string text_;
    std::vector<std::string> args_;
    int systemError_;
};

// A read given up because its caller asked it to stop (a deadline passed, a Cancel button).
class ReadStopped : public PictureError {
public:
    ReadStopped() : PictureError("the read was stopped") {}
};

}  // namespace velmira::picture
