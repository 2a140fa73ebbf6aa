#pragma once
// How a module's variables become one value and go back. A state type lists each module variable
// once, beside the field that keeps it, in a static EachVariable(state, visit); TakeState and
// PutState walk that one list, so a variable added there is taken and put back alike.

#include <tuple>

namespace terrain {

template <typename State>
State TakeState() {
    State state{};
    State::EachVariable(state, [](const auto& variable, auto& field) { field = variable; });
    return state;
}

template <typename State>
void PutState(const State& state) {
    State::EachVariable(state, [](auto& variable, const auto& field) { variable = field; });
}

// Takes the state of each module named on construction and restores it on destruction, so
// whatever runs in between leaves nothing behind, however it ends. Each State has a static
// Current() and a Restore(): terrain::TerrainState, render::RenderState, the window's settings.
template <typename... States>
class StateGuard {
public:
    StateGuard() : saved_{States::Current()...} {}
    StateGuard(const StateGuard&) = delete;
    StateGuard& operator=(const StateGuard&) = delete;
    ~StateGuard() {
        std::apply([](const auto&... state) { (state.Restore(), ...); }, saved_);
    }

private:
    const std::tuple<States...> saved_;
};

}  // namespace terrain
