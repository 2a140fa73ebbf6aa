#pragma once
// Takes a module's state on construction and restores it on destruction, so a test leaves
// nothing behind for the next however it ends. State is terrain::TerrainState or
// render::RenderState.

namespace test_support {

template <typename State>
class StateGuard {
public:
    StateGuard() = default;
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;
    ~StateGuard() { saved_.Restore(); }

private:
    const State saved_ = State::Current();
};

}  // namespace test_support
