#pragma once
// Binary STL: an 80-byte header, the triangle count, then per triangle its unit normal, three
// corners (32-bit floats, little-endian, in the solid's units) and a zero attribute word.

#include <string_view>

#include "export/block_output.h"
#include "export/solid.h"

namespace exporter {

inline constexpr std::size_t StlHeaderSize = 80;

// The header holds the description, padded with spaces, cut at 80 bytes; the format has no other
// place for the units, so the description names them. It must not begin with "solid", or the
// file would pass for the text form of the format. Tells the triangles written. False when a
// write fails.
bool WriteStl(const Solid& solid, std::string_view description, const StreamOutput& output);

}  // namespace exporter
