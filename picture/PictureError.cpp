#include "picture/PictureError.h"

#include <system_error>

namespace velmira::picture {

namespace {

std::string English(const std::string& text, const std::vector<std::string>& args,
                    int systemError) {
    const std::string system = systemError ? SystemErrorWords(systemError) : std::string();
    std::vector<std::string_view> words(args.begin(), args.end());
    if (systemError) words.push_back(system);
    return FillIn(text, words);
}

}  // namespace

std::string FillIn(std::string_view text, std::span<const std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
        if (text[i] == '%' && n < args.size()) {
            out.append(args[n]);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string SystemErrorWords(int error) {
    return std::error_code(error, std::generic_category()).message();
}

PictureError::PictureError(std::string text, std::vector<std::string> args, int systemError)
    : std::runtime_error(English(text, args, systemError)),
      text_(std::move(text)),
      args_(std::move(args)),
      systemError_(systemError) {}

}  // namespace velmira::picture
