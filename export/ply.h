#pragma once
// Binary little-endian PLY: float x, y, z and uchar red, green, blue per vertex, and the faces as
// lists of int indices. A point shared by parts of different colours is written once per colour,
// since the colour belongs to the vertex.

#include <string>
#include <string_view>

#include "export/mesh.h"

namespace exporter {

// The header's first comment is the description.
std::string PlyBytes(const Mesh& mesh, std::string_view description);

}  // namespace exporter
