#pragma once
// Binary STL: an 80-byte header, the triangle count, then per triangle its unit normal, three
// corners (32-bit floats, little-endian, world units) and a zero attribute word.

#include <string>

#include "export/mesh.h"

namespace exporter {

std::string StlBytes(const Mesh& mesh);

}  // namespace exporter
