#pragma once
// The check that a call left a module's variables alone. It walks the module's list of variables,
// so a variable added there is checked too, and a failure names the variable that changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <ranges>
#include <string_view>

#include "module_state/module_state.h"

namespace test_support {

// now equals before; a range that differs is reported by its first changed element.
template <typename T>
void ExpectSameValue(std::string_view name, const T& now, const T& before) {
    if constexpr (std::ranges::range<T>) {
        const auto [changed, ignored] = std::ranges::mismatch(now, before);
        if (changed != std::ranges::end(now)) {
            ADD_FAILURE() << name << " changed, first at element "
                          << std::ranges::distance(std::ranges::begin(now), changed);
        }
    } else {
        EXPECT_EQ(now, before) << name << " changed";
    }
}

// Every variable of the module holds the value that before took, but the variables in ignored.
template <const auto& List>
void ExpectUnchanged(const module_state::State<List>& before,
                     std::initializer_list<const void*> ignored = {}) {
    before.Each([ignored](const auto& listed, const auto& value) {
        if (std::ranges::find(ignored, static_cast<const void*>(&listed.variable)) ==
            ignored.end()) {
            ExpectSameValue(listed.name, listed.variable, value);
        }
    });
}

}  // namespace test_support
