#pragma once

#include <utility>

namespace velmira::decoder {

// Runs an action when the scope ends, whether by return or by a failure, so that a stage can
// publish its state on both exits without a try/catch around its algorithm.
template <typename Action>
class ScopeGuard {
public:
    explicit ScopeGuard(Action action) : action_(std::move(action)) {}
    ~ScopeGuard() { action_(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Action action_;
};

}  // namespace velmira::decoder
