#pragma once
// A store that callers may keep across passes and give to RasterCanvas. The canvas draws every
// outline from its corners, so it keeps nothing there.

namespace render {

class OutlineStamps {};

}  // namespace render
