// Encodes a Mesh as the four files of a model file set, the formats that
// Mesh::loadCompanions reads (see model/model_format.h), little-endian
// whatever the host.
#pragma once

#include <string>

#include "model/mesh.h"
#include "model/model_format.h"

// The header is the two counts followed by `headerTail` (bytes whose meaning
// is unknown, kept from an original header). Every array of `mesh` must be
// present.
ModelFileBytes encodeMesh(const Mesh& mesh, const std::string& headerTail);
