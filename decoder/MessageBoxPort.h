#pragma once

#include <string>

namespace velmira::decoder {

// How the decoder reaches the user when it rejects a symbol's size: the caller hands one in,
// so the decoder runs without any window. ShowWarning returns once the user has dismissed
// the message (a modal box in the desktop app, a line on stderr in the command-line reader).
class MessageBoxPort {
public:
    virtual ~MessageBoxPort() = default;
    virtual void ShowWarning(const std::string& text, const std::string& title) = 0;
};

// Drops every warning: for tools that look only at the result, where 0 says it all.
class QuietMessageBox final : public MessageBoxPort {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
};

}  // namespace velmira::decoder
