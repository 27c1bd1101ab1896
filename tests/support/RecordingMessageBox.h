#pragma once

#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"

namespace velmira::testing {

// A warning as the decoder showed it.
struct ShownWarning {
    std::string Title;
    std::string Text;

    friend bool operator==(const ShownWarning&, const ShownWarning&) = default;
};

// Keeps the size warnings a decoder shows instead of putting up a box.
class RecordingMessageBox : public decoder::MessageBoxPort {
public:
    void ShowWarning(const std::string& text, const std::string& title) override {
        Shown.push_back({title, text});
    }
    std::vector<ShownWarning> Shown;
};

}  // namespace velmira::testing
