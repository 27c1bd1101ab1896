#pragma once

#include <stdexcept>
#include <string>

namespace velmira::picture {

// A picture that could not be loaded, encoded or saved; what() carries the reader's reason.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what) : std::runtime_error(what) {}
};

// A read given up because its caller asked it to stop (a deadline passed, a Cancel button).
class ReadStopped : public PictureError {
public:
    ReadStopped() : PictureError("the read was stopped") {}
};

}  // namespace velmira::picture
