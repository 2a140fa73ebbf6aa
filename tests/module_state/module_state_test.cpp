#include "module_state/module_state.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <tuple>

#include "tests/support/module_state_checks.h"

namespace {

// A module of three variables of its own, so that these tests disturb no real one.
int Count = 1;
std::array<int, 4> Cells{1, 2, 3, 4};
bool Flag = false;

constexpr std::tuple FixtureVariables{
    module_state::Variable{"Count", Count},
    module_state::Variable{"Cells", Cells},
    module_state::Variable{"Flag", Flag},
};
using FixtureState = module_state::State<FixtureVariables>;

// Another, for guards over more than one module.
int Other = 10;
constexpr std::tuple OtherVariables{module_state::Variable{"Other", Other}};
using OtherState = module_state::State<OtherVariables>;

void Disturb() {
    Count = 7;
    Cells[2] = 30;
    Flag = true;
}

TEST(ModuleState, PutsBackEveryListedVariable) {
    const FixtureState saved = FixtureState::Current();
    Disturb();
    saved.Restore();
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Cells, (std::array{1, 2, 3, 4}));
    EXPECT_FALSE(Flag);
}

TEST(ModuleState, GuardsRestoreEachModuleHoweverTheBlockEnds) {
    {
        const module_state::Guard<FixtureState, OtherState> guard;
        Disturb();
        Other = 11;
    }
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(Other, 10);
    const auto failing = [] {
        const module_state::Guard<FixtureState, OtherState> guard;
        Disturb();
        Other = 11;
        throw std::runtime_error("the block fails");
    };
    EXPECT_THROW(failing(), std::runtime_error);
    EXPECT_EQ(Cells, (std::array{1, 2, 3, 4}));
    EXPECT_FALSE(Flag);
    EXPECT_EQ(Other, 10);
}

// The check's failures must say which variable moved; the state they compare with lives here, as
// the failure-catching macros cannot see a test's locals.
const FixtureState Before = FixtureState::Current();

TEST(ExpectUnchanged, NamesTheVariableThatChanged) {
    const module_state::Guard<FixtureState> guard;
    Count = 2;
    EXPECT_NONFATAL_FAILURE(test_support::ExpectUnchanged(Before), "Count changed");
    Count = 1;
    Cells[2] = 0;
    EXPECT_NONFATAL_FAILURE(test_support::ExpectUnchanged(Before),
                            "Cells changed, first at element 2");
    Cells[2] = 3;
    Flag = true;
    EXPECT_NONFATAL_FAILURE(test_support::ExpectUnchanged(Before), "Flag changed");
}

TEST(ExpectUnchanged, PassesOverTheVariablesItIsToldTo) {
    const module_state::Guard<FixtureState> guard;
    Count = 2;
    Flag = true;
    test_support::ExpectUnchanged(Before, {&Count, &Flag});
    test_support::ExpectUnchanged(FixtureState::Current());
}

}  // namespace
