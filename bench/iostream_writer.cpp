// iostream_writer HEADER: the obvious implementation, for comparison. It
// loads the model with the converter's own loader, then writes the same OBJ
// text with std::ofstream, std::fixed and std::setprecision(6), ending each
// line with "\r" << std::endl (a flush per line, as the converter does).
#include <fstream>
#include <iomanip>
#include <iostream>

#include "model/mesh.h"
#include "model/model_format.h"
#include "model/names.h"
#include "model/open_model.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: iostream_writer HEADER\n";
    return 2;
  }
  const std::string path = argv[1];
  Report report(std::cout);
  Io io{platformFileSystem(), report};
  Mesh mesh;
  // The loops below index these arrays without further checks, so a model that loads without one
  // of them ends with status 1 before any output file is created.
  if (!openModel(io, path, mesh) || !mesh.positions || !mesh.normals || !mesh.positionIndices) {
    return 1;
  }
  std::string output = companionPathOf(path, ".iostream.obj");
  for (char& c : output) {
    // On POSIX a backslash is an ordinary character in a name, so one left here would not separate
    // folders.
    c = c == '\\' ? '/' : c;
  }
  // Binary mode keeps the line ends as written; text mode on Windows would turn \r\n into \r\r\n.
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << "Beetle Crazy Cup/Beetle Buggin'/Kafer\r" << std::endl;
  out << "https://forum.example.org/viewtopic.php?p=4096#p4096\r" << std::endl;
  out << "\r" << std::endl;
  out << "# Num Vertices " << mesh.vertexCount << "\r" << std::endl;
  // Both settings persist on the stream, so 0.5 comes out below as 0.500000; integer counts and
  // indices are unaffected.
  out << std::fixed << std::setprecision(6);
  for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
    out << "v " << mesh.positions[3 * i] << " " << mesh.positions[3 * i + 1] << " "
        << mesh.positions[3 * i + 2] << "\r" << std::endl;
  }
  out << "\r" << std::endl << "# Num Texture Vertices " << mesh.vertexCount << "\r" << std::endl;
  for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
    out << "vt " << mesh.texCoords[2 * i] << " " << mesh.texCoords[2 * i + 1] << "\r" << std::endl;
  }
  out << "\r" << std::endl << "# Num Normals " << mesh.vertexCount << "\r" << std::endl;
  for (std::size_t i = 0; i < mesh.vertexCount; ++i) {
    out << "vn " << mesh.normals[3 * i] << " " << mesh.normals[3 * i + 1] << " "
        << mesh.normals[3 * i + 2] << "\r" << std::endl;
  }
  out << "\r" << std::endl << "# Num Faces " << mesh.faceCount << "\r" << std::endl;
  for (std::size_t f = 0; f < mesh.faceCount; ++f) {
    out << "f";
    for (const int k : kCornerOrder) {
      // OBJ counts from 1, so a stored 0 is written as 1 and 65535 as 65536.
      const unsigned p = mesh.positionIndices[3 * f + k] + 1u;
      const unsigned a = mesh.attributeIndices[3 * f + k] + 1u;
      out << " " << p << "/" << a << "/" << a;
    }
    out << "\r" << std::endl;
  }
  // A failed open or write leaves the stream failed, and later writes do not clear that, so one
  // test covers the whole output.
  return out ? 0 : 1;
}
