/*
 * Turns a mesh's arrays into the bytes of the four files, held in memory. The two counts set how
 * far every array is read: one pass over the vertices fills positions, texture coordinates and
 * normals, one over the faces fills the triangles.
 */
#include "model/model_encoder.h"

#include "model/byte_order.h"
#include "model/model_format.h"

ModelFileBytes encodeMesh(const Mesh& mesh, const std::string& headerTail) {
  ModelFileBytes files;
  appendU32(files.inf, mesh.vertexCount);
  appendU32(files.inf, mesh.faceCount);
  files.inf += headerTail;

  const std::size_t vertices = mesh.vertexCount;
  files.ver.reserve(kVertexRecordSize * vertices);
  files.nor.reserve(kNormalRecordSize * vertices);
  for (std::size_t i = 0; i < vertices; ++i) {
    for (int k = 0; k < 3; ++k) {
      appendF32(files.ver, mesh.positions[3 * i + k]);
      appendF32(files.nor, mesh.normals[3 * i + k]);
    }
    appendF32(files.ver, mesh.texCoords[2 * i]);
    appendF32(files.ver, mesh.texCoords[2 * i + 1]);
  }

  const std::size_t faces = mesh.faceCount;
  files.tri.reserve(kTriangleRecordSize * faces);
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      // Corners go out in the mesh's own order, without kCornerOrder. Six 2-byte indices and the
      // 4-byte value make the 16-byte record.
      appendU16(files.tri, mesh.positionIndices[3 * f + k]);
      appendU16(files.tri, mesh.attributeIndices[3 * f + k]);
    }
    appendU32(files.tri, mesh.faceValues[f]);
  }
  return files;
}
