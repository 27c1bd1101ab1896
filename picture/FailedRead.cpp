/*
 * Sorts a failed read into one of three outcomes from the stage its error names, the locator the
 * options chose and, for a locator other than the exact one, the finder flag in the context.
 */
#include "picture/FailedRead.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace velmira::picture {

namespace {

// The stages that look for the symbol, before any of its modules is read as such.
bool LooksForSymbol(const std::string& stage) {
    static constexpr std::string_view kLocating[] = {
        "LocateSymbol",  "SampleModules", "LocateScaledSymbol", "SampleScaledModules",
        "ReadLuminance", "GroupFinders",  "ReadAnywhere"};
    return std::ranges::find(kLocating, stage) != std::end(kLocating);
}

}  // namespace

FailedRead ClassifyFailedRead(const decoder::DecodeError& error,
                              const decoder::DecodeContext& context,
                              const decoder::ReadOptions& read) {
    // Tested first because neither value is in kLocating: an exact read would otherwise report
    // SymbolFound.
    if (error.Stage().empty() || error.Stage() == "ReadBitmap") return FailedRead::PictureUnread;
    const bool found = read.Locator == decoder::ReadOptions::Locate::Exact
                           ? !LooksForSymbol(error.Stage())
                           : context.FinderFound;
    return found ? FailedRead::SymbolFound : FailedRead::NothingFound;
}

}  // namespace velmira::picture
