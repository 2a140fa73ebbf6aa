#pragma once
// A module's variables, listed once, and all that the list gives: their values as one value that
// is taken and put back whole, and a guard that restores them. A module lists its variables in
// an inline constexpr tuple beside its state type:
//
//   inline constexpr std::tuple TerrainVariables{
//       module_state::Variable{"Plys", Plys},
//       module_state::Variable{"SeaLevel", SeaLevel},
//   };
//   using TerrainState = module_state::State<TerrainVariables>;
//
// A variable added to the list is taken, put back and compared with the rest, by its name; a
// test holds each list to the variables that its module's headers declare.

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace module_state {

// One module variable: the name it is declared under, for messages, and the variable itself.
template <typename T>
struct Variable {
    std::string_view name;
    T& variable;
};

// The types of a list's variables, as a tuple of their values.
template <typename List>
struct ValuesOf;
template <typename... T>
struct ValuesOf<std::tuple<Variable<T>...>> {
    using type = std::tuple<T...>;
};

// The values of the variables in List, as they were when Current() took them.
template <const auto& List>
class State {
public:
    static State Current() {
        State state;
        Walk(state, [](const auto& listed, auto& value) { value = listed.variable; });
        return state;
    }

    void Restore() const {
        Walk(*this, [](const auto& listed, const auto& value) { listed.variable = value; });
    }

    // visit(listed, value) for each variable in the list's order: its Variable and the value this
    // state holds for it.
    template <typename Visit>
    void Each(Visit visit) const {
        Walk(*this, visit);
    }

private:
    using Values = typename ValuesOf<std::remove_cvref_t<decltype(List)>>::type;

    // Self is State or const State, so that one walk serves taking and putting back.
    template <typename Self, typename Visit>
    static void Walk(Self& self, Visit visit) {
        std::apply(
            [&](const auto&... listed) {
                std::apply([&](auto&... value) { (visit(listed, value), ...); }, self.values_);
            },
            List);
    }

    Values values_{};
};

// Takes the state of each module named on construction and restores it on destruction, so
// whatever runs in between leaves nothing behind, however it ends.
template <typename... States>
class Guard {
public:
    Guard() : saved_{States::Current()...} {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
        std::apply([](const auto&... state) { (state.Restore(), ...); }, saved_);
    }

private:
    const std::tuple<States...> saved_;
};

}  // namespace module_state
