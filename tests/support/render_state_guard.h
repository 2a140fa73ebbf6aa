#pragma once
// The guard for tests that draw, so that no mode, size, colour set or flag stays behind for the
// next; ExpectUnchanged checks that a call left the render module's state alone.

#include "render/state.h"
#include "tests/support/module_state_checks.h"

namespace test_support {

using RenderStateGuard = render::RenderStateGuard;

}  // namespace test_support
