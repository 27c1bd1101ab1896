#pragma once

#include <stdexcept>
#include <string>

namespace velmira::picture {

// A picture that could not be loaded, encoded or saved; what() carries the reader's reason.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace velmira::picture
