#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmira::decoder {

// A text of "0" and "1" characters, most significant bit first, consumed from the front.
// Dropping leading bits moves a cursor instead of shifting the text, so a stream of many
// short segments costs no more than one of a few long ones.
class BitString {
public:
    void Clear() {
        text_.clear();
        start_ = 0;
    }
    void Append(std::string_view bits) { text_.append(bits); }
    void Reserve(std::size_t bits) { text_.reserve(bits); }

    // The bits not yet dropped.
    std::string_view Text() const { return std::string_view(text_).substr(start_); }
    std::size_t Size() const { return text_.size() - start_; }

    // The n bits at offset k, or as many of them as there are (none past the end).
    std::string_view Field(std::size_t k, std::size_t n) const {
        std::string_view rest = Text();
        if (k >= rest.size()) return {};
        return rest.substr(k, n);
    }

    // Removes the first n bits, or all that remain.
    void Drop(std::size_t n) { start_ += n < Size() ? n : Size(); }

private:
    std::string text_;
    std::size_t start_ = 0;
};

}  // namespace velmira::decoder
