#include "picture/FailedRead.h"

namespace velmira::picture {

FailedRead ClassifyFailedRead(const decoder::DecodeError& error,
                              const decoder::ModuleAnalyzeImage& decoder,
                              const decoder::ReadOptions& read) {
    if (error.Stage() == decoder::DecodeStage::None ||
        error.Stage() == decoder::DecodeStage::ReadBitmap) {
        return FailedRead::PictureUnread;
    }
    const bool found = read.Locator == decoder::ReadOptions::Locate::Exact
                           ? !decoder::LooksForSymbol(error.Stage())
                           : decoder.Reading().FinderFound;
    return found ? FailedRead::SymbolFound : FailedRead::NothingFound;
}

}  // namespace velmira::picture
