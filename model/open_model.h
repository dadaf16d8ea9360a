// Opens a model whole, as the converter does: its header, then the
// companions the header counts.
#pragma once

#include <string>

#include "model/io.h"
#include "model/mesh.h"

// Reads the header at `headerPath` whole (readWholeFile, which says why it
// cannot), then its companions, named by the rules of model/names.h, into
// `mesh` (Mesh::loadCompanions). False, after a message, when the run stops:
// the header could not be read or is shorter than its 8 bytes. A companion
// that cannot be read, or is shorter than its records, is said in the
// converter's words and leaves its arrays absent. The bytes read are
// released before it returns.
bool openModel(Io& io, const std::string& headerPath, Mesh& mesh);
