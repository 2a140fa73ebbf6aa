#pragma once
// Wavefront OBJ: the points, then the surface as group "surface" with the materials "land" and
// "water", and the walls and base as group "walls" with material "walls". The materials live in
// a small .mtl file beside it.

#include <string>
#include <string_view>

#include "export/block_output.h"
#include "export/solid.h"

namespace exporter {

// The .obj text, opening with the description as a comment and naming mtlFileName (a bare file
// name, in the same folder) as its library; with an empty one it names none, and its materials
// are names alone. The points come in the order the triangles first use them. Tells the
// triangles of each walk it makes. False when a write fails.
bool WriteObj(const Solid& solid, std::string_view mtlFileName, std::string_view description,
              const StreamOutput& output);

// The .mtl text with the three materials in the screen's colours.
std::string MtlText();

}  // namespace exporter
