// Turns what an OBJ file holds into a Mesh, the record a model file set
// stores: one position index and one attribute index (a texture coordinate
// and a normal together) per corner, triangles only, 16-bit indices.
//
// - A corner's position index is its OBJ position number less 1.
// - When every corner names a texture coordinate and a normal by the same
//   number (as the converter's own output does), or there are no faces, the
//   attribute index is that number less 1, and there are as many attribute
//   entries as the larger of the counts of texture coordinates and normals:
//   such a file keeps its layout exactly.
// - Otherwise each distinct pair of (texture number, normal number) gets an
//   attribute index, in the order in which the corners, as written, first use
//   it. A corner without a texture coordinate gets (0, 0); one without a
//   normal gets the smooth normal of its position (the normalised sum of
//   (b - a) × (c - a) over the triangles that use it; (0, 0, 0) when that is
//   zero), its entry then keyed by texture number and position.
// - The vertex count is the larger of the position count and the attribute
//   entry count; records past the end of one kind are zero. It must be at
//   most 65,536, the most that 16-bit indices address.
// - A face of more than three corners becomes triangles that cover it as it
//   was drawn, keeping its winding (see face_triangulation.h); a face that
//   crosses itself or has no area is a fan from its first corner, counted.
//   The triangles of one face follow each other, face after face. Each OBJ
//   triangle a, b, c is stored as a, c, b, so that the converter, which
//   writes corners 0, 2, 1, gives a, b, c back.
// - Face values are 0.
#pragma once

#include <string>

#include "model/mesh.h"
#include "model/model_format.h"
#include "obj/obj_reader.h"

// The faces that could not be triangulated as drawn and became fans.
struct FannedFaces {
  std::size_t count = 0;
  std::size_t firstLine = 0;  // the line of the first of them
};

// False, with `what` saying why, when the model needs more vertices than a
// model file set can index.
bool meshFromObj(const ObjData& data, Mesh& mesh, FannedFaces& fanned, std::string& what);
