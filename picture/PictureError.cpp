/*
 * Fills a picture error's English template once, at construction, so that what() has its text
 * ready.
 */
#include "picture/PictureError.h"

#include <string_view>
#include <system_error>

#include "decoder/DecodeError.h"

namespace velmira::picture {

namespace {

std::string English(const std::string& text, const std::vector<std::string>& args,
                    int systemError) {
    // Named here because `words` holds only views: a temporary would be gone before FillIn reads
    // it.
    const std::string system = systemError ? SystemErrorWords(systemError) : std::string();
    std::vector<std::string_view> words(args.begin(), args.end());
    if (systemError) words.push_back(system);
    return decoder::FillIn(text, words);
}

}  // namespace

std::string SystemErrorWords(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The base class is initialised first, so English reads both parameters before the moves empty
// them.
PictureError::PictureError(std::string text, std::vector<std::string> args, int systemError)
    : std::runtime_error(English(text, args, systemError)),
      text_(std::move(text)),
      args_(std::move(args)),
      systemError_(systemError) {}

}  // namespace velmira::picture
