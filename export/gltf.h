#pragma once
// Binary glTF 2.0 (.glb), as Blender, game engines and web viewers take it: a 12-byte header, a
// JSON chunk that describes the scene and a BIN chunk that holds its data, each 4-byte aligned.
// One node holds the mesh, whose primitives are the parts that have triangles (land, water and
// walls), each indexed, with normals and a material in the screen's colours. glTF is Y up, so
// every point is turned as Oriented(p, Up::Y) turns it; its unit is the metre, so a world unit
// is a metre, and a solid sized in millimetres keeps them in its data while its node scales them
// by 0.001.
//
// The normals are flat: a triangle's three vertices are its own and carry its normal, as the
// picture shades each facet in one gray and its walls meet the surface in sharp edges; normals
// shared at a point would round the facets off. The vertices lie in the order the solid is
// walked, one pool for all the primitives, and each primitive's indices pick its triangles out
// of it, so one walk writes the vertices while the parts of its triangles are noted, a byte
// each, for the indices. The layout of the BIN, and the JSON that tells it, follow from the
// plan's counts and bounds (Counting::Bounds spares a walk for them) before its data is written.

#include <string_view>

#include "export/block_output.h"
#include "export/solid.h"

namespace exporter {

// What the file says of itself, in its asset.
struct GlbFacts {
    std::string_view generator;    // the program and its version
    std::string_view description;  // extras.description, UTF-8
};

// Tells the triangles of the walk and of each pass over them that writes a primitive's indices.
// False when a write fails, or when the file would pass the 4 GiB a GLB's length can count, which
// only a description of many megabytes can make it: the largest lattice's file is smaller.
bool WriteGlb(const Solid& solid, const GlbFacts& facts, const StreamOutput& output);

}  // namespace exporter
