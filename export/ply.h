#pragma once
// Binary little-endian PLY: float x, y, z and uchar red, green, blue per vertex, and the faces as
// lists of int indices. A point shared by parts of different colours is written once per colour,
// since the colour belongs to the vertex.

#include <string>

#include "export/mesh.h"

namespace exporter {

std::string PlyBytes(const Mesh& mesh);

}  // namespace exporter
