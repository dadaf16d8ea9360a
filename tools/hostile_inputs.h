// Inputs of the way back (OBJ files and templates) that are as hard as the
// formats allow, each within a model file set's size: for the benchmark of
// the way back and for its tests. Every face is written with its corners'
// positions only ("f a b c ..."); positions that a template also holds are
// written to six decimals, as the converter writes them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/model_generator.h"

// One face of `corners` corners (even) in the z = 0 plane: a band of width
// 1 along two parallel zig-zags, every corner but the four at its ends a
// sharp tooth, so that no corner is far from a line that cuts it off.
std::string zigzagFaceObj(std::size_t corners);

// One face of `corners` corners going round and round the `positions`
// corners of a circle (it touches itself, so it can only be fanned).
std::string repeatedCornersFaceObj(std::size_t positions, std::size_t corners);

// A face with a hole, as CAD programs and font tools write one: a ring
// between the squares of side 16 and of side 8 round (8, 8), the outline's
// 32 corners 2 apart counter-clockwise from (0, 0), then back at (0, 0) and
// along the edge to the hole's corner (4, 4), round the hole's 32 corners 1
// apart clockwise, back at (4, 4) and along the same edge back: 66 corners
// over 64 points (u, v), numbered from 1, each corner the number of its
// point. Its area is 192.
struct PlaneFace {
  std::vector<std::pair<double, double>> points;
  std::vector<std::size_t> corners;
};
PlaneFace keyholeFace();

// One face of `corners` corners on a circle of radius 1, or, as a star,
// with every other corner on a circle of radius 0.5.
std::string circleFaceObj(std::size_t corners, bool star);

// A template of `count` triangles that are one triangle, with values
// 1, 2, ...; and a model of as many triangles, that triangle moved 0.5 along
// z, which lies on none of them.
GeneratedModel identicalTriangles(std::size_t count);
std::string movedCopiesObj(std::size_t count);

// New triangles, `count` of them, small and near the origin (inside a unit
// sphere such as makeSphere's), numbered back from their own positions, to
// go after an OBJ file's own lines.
std::string trianglesInsideObj(std::size_t count);

// A template that is a fan of `count` slivers round the origin (radius 1,
// in the z = 0 plane), each with its own value; and a model of the disk
// inside it meshed anew as a grid of `cells` by `cells` squares, none of
// its triangles one of the fan's.
GeneratedModel sliverFan(std::size_t count);
std::string diskGridObj(std::size_t cells);

// Faces just above the centre of sliverFan's fan (radius 1e-3, z = 1e-3),
// to go after the converter's OBJ text of it: `faces` faces of `corners`
// corners each over a ring of `positions` new positions, each face going
// round the ring by its own stride (so that their triangles differ); with 3
// positions and 3 corners, `f a b c` over and over.
std::string facesAboveTheFanObj(std::size_t positions, std::size_t corners, std::size_t faces);

// A template of `count` long slivers that pass 6 from the origin, each
// round it at its own angle and slanted so that its box holds the origin,
// and, last, one sliver along x from just behind the origin (its value
// `count`); and a new triangle on that sliver by the origin, then 63 new
// ones on it far along, to go after the converter's OBJ text of it.
GeneratedModel sliversPassingBy(std::size_t count);
std::string onTheLastSliverObj();

// A template of `count` triangles over a torus of 256 × 256 vertices: its
// own triangles over and over, each with a value of its own.
GeneratedModel manyTriangles(std::size_t count);

// A template of 65,536 positions and `count` triangles whose keys, as a
// hash table of the triangles' three position numbers multiplies and
// shifts them, fall in one small run of its slots.
GeneratedModel collidingTriangleKeys(std::size_t count);
