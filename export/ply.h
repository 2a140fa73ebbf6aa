#pragma once
// Binary little-endian PLY: float x, y, z and uchar red, green, blue per vertex, and the faces as
// lists of int indices. A point shared by parts of different colours is written once per colour,
// since the colour belongs to the vertex.

#include <string_view>

#include "export/block_output.h"
#include "export/solid.h"

namespace exporter {

// The header's first comment is the description. The vertices come in the order the faces first
// use them. Tells the vertices and then the faces written. False when a write fails.
bool WritePly(const Solid& solid, std::string_view description, const StreamOutput& output);

}  // namespace exporter
