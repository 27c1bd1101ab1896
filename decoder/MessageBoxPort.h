#pragma once

#include <string>
#include <vector>

namespace velmira::decoder {

// The warning for a symbol whose module counts fail the size checks, as the message box shows
// it: no decode follows.
struct SizeRejection {
    std::string Text;
    std::string Title;

    friend bool operator==(const SizeRejection&, const SizeRejection&) = default;
};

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

// Keeps the warnings instead of showing them: for a front end that reports them beside their
// file, and for tests.
class RecordingMessageBox final : public MessageBoxPort {
public:
    void ShowWarning(const std::string& text, const std::string& title) override {
        Shown.push_back({text, title});
    }
    std::vector<SizeRejection> Shown;
};

}  // namespace velmira::decoder
