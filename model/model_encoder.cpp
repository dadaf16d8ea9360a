#include "model/model_encoder.h"

#include <cstring>

namespace {

void putU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

void putF32(std::string& out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  putU32(out, bits);
}

}  // namespace

ModelFileBytes encodeMesh(const Mesh& mesh, const std::string& headerTail) {
  ModelFileBytes files;
  putU32(files.inf, mesh.vertexCount);
  putU32(files.inf, mesh.faceCount);
  files.inf += headerTail;

  const std::size_t vertices = mesh.vertexCount;
  files.ver.reserve(20 * vertices);
  files.nor.reserve(12 * vertices);
  for (std::size_t i = 0; i < vertices; ++i) {
    for (int k = 0; k < 3; ++k) {
      putF32(files.ver, mesh.positions[3 * i + k]);
      putF32(files.nor, mesh.normals[3 * i + k]);
    }
    putF32(files.ver, mesh.texCoords[2 * i]);
    putF32(files.ver, mesh.texCoords[2 * i + 1]);
  }

  const std::size_t faces = mesh.faceCount;
  files.tri.reserve(16 * faces);
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      putU16(files.tri, mesh.positionIndices[3 * f + k]);
      putU16(files.tri, mesh.attributeIndices[3 * f + k]);
    }
    putU32(files.tri, mesh.faceValues[f]);
  }
  return files;
}
