# SPDX-License-Identifier: MIT
"""What an imported mesh keeps so that it exports exactly, and the reading
and writing of mesh layers that differ between Blender versions."""

import bpy
import numpy as np

# Each triangle's 32-bit value, as its signed bit pattern (FACE, INT): the
# one layer of the model in the user's attribute list.
VALUE = "beetle_value"
# The layers kept for an exact export, which a name that begins with "."
# hides from the attribute list (Blender keeps them through every edit):
# the record of each corner's texture coordinate and normal (CORNER, INT),
# and record k's texture coordinate, normal and position as the files hold
# them, exactly, on vertex k (POINT, FLOAT2 and FLOAT_VECTOR).
RECORD = ".beetle_record"
RECORD_UV = ".beetle_record_uv"
RECORD_NORMAL = ".beetle_record_normal"
RECORD_POSITION = ".beetle_record_position"
# Their names in meshes imported by earlier versions, which are read too.
FORMER_NAMES = {RECORD: "beetle_record", RECORD_UV: "beetle_record_uv",
                RECORD_NORMAL: "beetle_record_normal"}
# The header's bytes from offset 8 on (a custom property of the mesh).
HEADER_TAIL = "beetle_header_tail"
# The triangles that repeat a corner, which cannot be faces (a custom
# property of the mesh): each one's place among the model's triangles, its
# corners (position and record index, in game order), its value and its
# corners' positions, so that an export writes it back where they are still
# there.
LEFT_OUT = "beetle_left_out"
LEFT_OUT_RECORD = np.dtype([("index", "<u4"), ("corners", "<u2", (3, 2)), ("value", "<u4"),
                            ("positions", "<f4", (3, 3))])


def set_attribute(mesh, name, data_type, domain, values):
    attribute = mesh.attributes.new(name, data_type, domain)
    key = "vector" if data_type in {"FLOAT2", "FLOAT_VECTOR"} else "value"
    attribute.data.foreach_set(key, np.ascontiguousarray(values).ravel())


def get_attribute(mesh, name, data_type, domain, count, width=1):
    """The attribute's values, or None when the mesh has no such one."""
    attribute = mesh.attributes.get(name)
    if attribute is None and name in FORMER_NAMES:
        attribute = mesh.attributes.get(FORMER_NAMES[name])
    if attribute is None or attribute.data_type != data_type or attribute.domain != domain:
        return None
    dtype = np.int32 if data_type == "INT" else np.float32
    values = np.empty(count * width, dtype)
    key = "vector" if data_type in {"FLOAT2", "FLOAT_VECTOR"} else "value"
    attribute.data.foreach_get(key, values)
    return values.reshape(count, width) if width > 1 else values


def loop_total_is_readonly():
    return bpy.types.MeshPolygon.bl_rna.properties["loop_total"].is_readonly


def corner_normals(mesh):
    """Each corner's normal as Blender shades it, (corners, 3)."""
    normals = np.empty(len(mesh.loops) * 3, np.float32)
    if hasattr(mesh, "corner_normals"):  # 4.1 and later, kept up to date
        mesh.corner_normals.foreach_get("vector", normals)
        return normals.reshape(-1, 3)
    mesh.calc_normals_split()
    mesh.loops.foreach_get("normal", normals)
    return normals.reshape(-1, 3)


def corner_vertices(mesh):
    """Each corner's vertex: through the corner attribute where the mesh has
    one (3.5 and later), which is faster than through the loops."""
    return _per_corner(mesh, ".corner_vert", "vertex_index")


def corner_edges(mesh):
    """Each corner's edge (the one to the next corner of its face), the same
    way."""
    return _per_corner(mesh, ".corner_edge", "edge_index")


def _per_corner(mesh, attribute_name, loop_property):
    numbers = np.empty(len(mesh.loops), np.int32)
    attribute = mesh.attributes.get(attribute_name)
    if attribute is not None and attribute.data_type == "INT" and attribute.domain == "CORNER":
        attribute.data.foreach_get("value", numbers)
    else:
        mesh.loops.foreach_get(loop_property, numbers)
    return numbers


def _mark_fan_ends_sharp(mesh, triangles):
    """Makes sharp the edges where the model's smooth fans end: the edges of
    only one face, and the edges of every triangle that has a reversed twin
    (the same three vertices).

    Custom normals are kept in each fan's own space, and while a mesh has
    them Blender splits fans at sharp edges only, not by angle. An edit that
    joins faces at an edge of one face (an extrusion of a face of its own)
    would otherwise make one fan of faces the model had apart, and turn
    their custom normals in the new fan's space (a cube's corners came out
    as (0.577, 0.577, 0.577)); a sharp edge keeps them apart, and the new
    faces take their own.

    From 4.1 on a smooth fan that holds both twins cannot keep custom
    normals (they read back as vectors of length about 5e-5); sharp edges
    put each twin in a fan of its own. Earlier versions keep such normals
    either way."""
    if not len(triangles):
        return
    # The faces of each edge, counted by their corners: a corner's edge runs
    # to the next corner of its face.
    edge_of_corner = corner_edges(mesh)
    faces = np.bincount(edge_of_corner, minlength=len(mesh.edges))
    sharp = faces == 1
    # Twins share their three edges: only triangles whose every edge has
    # another face can be one. A triangle's vertex numbers, sorted, as one
    # 48-bit key.
    edges_of_triangle = edge_of_corner.reshape(-1, 3)
    maybe = np.flatnonzero((faces[edges_of_triangle] > 1).all(axis=1))
    corners = triangles[maybe].astype(np.uint64)  # 16-bit vertex numbers
    a, b, c = corners.T
    low, high = np.minimum(np.minimum(a, b), c), np.maximum(np.maximum(a, b), c)
    keys = low << 32 | (a + b + c - low - high) << 16 | high
    ordered = np.sort(keys)
    twinned = ordered[1:][ordered[1:] == ordered[:-1]]
    if len(twinned):
        sharp[edges_of_triangle[maybe[np.isin(keys, twinned)]]] = True
    if not sharp.any():
        return
    if "use_edge_sharp" in bpy.types.MeshEdge.bl_rna.properties:
        mesh.edges.foreach_set("use_edge_sharp", sharp)
    else:
        set_attribute(mesh, "sharp_edge", "BOOLEAN", "EDGE", sharp)


def set_corner_vertices(mesh, vertex_of_corner):
    """Each corner's vertex, once the corners are added: through the corner
    attribute where the mesh has one (3.5 and later), some thirty times
    faster than through the loops."""
    attribute = mesh.attributes.get(".corner_vert")
    if attribute is not None and attribute.data_type == "INT" and attribute.domain == "CORNER":
        attribute.data.foreach_set("value", vertex_of_corner)
    else:
        mesh.loops.foreach_set("vertex_index", vertex_of_corner)


def new_uv_map(mesh, name, uvs):
    """A UV map of each corner's coordinate: a corner attribute of two
    floats where Blender takes that as a UV map (3.5 and later), else a UV
    layer."""
    attribute = mesh.attributes.new(name, "FLOAT2", "CORNER")
    if mesh.uv_layers.get(name) is not None:
        attribute.data.foreach_set("vector", uvs.ravel())
        return
    mesh.attributes.remove(attribute)
    mesh.uv_layers.new(name=name).data.foreach_set("uv", uvs.ravel())


def shade_smooth(mesh):
    if hasattr(mesh, "shade_smooth"):  # 4.1 and later
        mesh.shade_smooth()
    else:
        mesh.polygons.foreach_set("use_smooth", np.ones(len(mesh.polygons), bool))


_NORMALS_TAKE_ATTRIBUTE = []


def normals_take_attribute():
    """Whether a FLOAT_VECTOR corner attribute "custom_normal" is the mesh's
    custom normals, exactly and at once (it is from 4.4 or so; earlier it is
    an attribute like any other). Tried once on a mesh of one triangle."""
    if not _NORMALS_TAKE_ATTRIBUTE:
        mesh = bpy.data.meshes.new("beetle normals probe")
        try:
            mesh.vertices.add(3)
            mesh.vertices.foreach_set("co", [0, 0, 0, 1, 0, 0, 0, 1, 0])
            mesh.loops.add(3)
            mesh.loops.foreach_set("vertex_index", [0, 1, 2])
            mesh.polygons.add(1)
            mesh.polygons.foreach_set("loop_start", [0])
            if not loop_total_is_readonly():
                mesh.polygons.foreach_set("loop_total", [3])
            mesh.update(calc_edges=True)
            shade_smooth(mesh)
            want = np.tile(np.array([0.6, 0, 0.8], np.float32), 3)
            mesh.attributes.new("custom_normal", "FLOAT_VECTOR", "CORNER").data.foreach_set(
                "vector", want)
            got = corner_normals(mesh).ravel()
            _NORMALS_TAKE_ATTRIBUTE.append(bool(np.allclose(got, want, atol=1e-4)))
        finally:
            bpy.data.meshes.remove(mesh)
    return _NORMALS_TAKE_ATTRIBUTE[0]


def set_corner_normals(mesh, record_normals, record_of_corner, vertex_of_corner):
    """Sets custom normals on a mesh of triangles: each corner's is its
    record's; (0, 0, 0) is the automatic one. Where Blender takes them as an
    attribute, they are written there; else where every corner of a vertex
    has the same normal they are set per vertex, which Blender does several
    times faster."""
    shade_smooth(mesh)
    if normals_take_attribute():
        set_attribute(mesh, "custom_normal", "FLOAT_VECTOR", "CORNER",
                      np.take(record_normals, record_of_corner, axis=0))
        return
    if hasattr(mesh, "use_auto_smooth"):  # up to 4.0
        mesh.use_auto_smooth = True
    _mark_fan_ends_sharp(mesh, vertex_of_corner.reshape(-1, 3))
    if (len(record_normals) == len(mesh.vertices) and
            np.array_equal(record_of_corner, vertex_of_corner)):
        # Each vertex is its own record, the commonest layout.
        mesh.normals_split_custom_set_from_vertices(record_normals)
        return
    normals = np.take(record_normals, record_of_corner, axis=0)
    per_vertex = np.zeros((len(mesh.vertices), 3), np.float32)
    per_vertex[vertex_of_corner] = normals
    if np.array_equal(per_vertex[vertex_of_corner].view(np.uint32), normals.view(np.uint32)):
        mesh.normals_split_custom_set_from_vertices(per_vertex)
    else:
        mesh.normals_split_custom_set(normals)


def corner_uvs(mesh):
    """The active UV map's coordinate of each corner, or None."""
    layer = mesh.uv_layers.active
    if layer is None:
        return None
    uvs = np.empty(len(mesh.loops) * 2, np.float32)
    # A UV map is a corner attribute from 3.5 on, read faster as one.
    attribute = mesh.attributes.get(layer.name)
    if attribute is not None and attribute.data_type == "FLOAT2" and attribute.domain == "CORNER":
        attribute.data.foreach_get("vector", uvs)
    else:
        layer.data.foreach_get("uv", uvs)
    return uvs.reshape(-1, 2)


def unit_vectors(vectors):
    """Each vector made of length 1, as float32; zero (for a normal: the
    automatic one) where it has no direction."""
    vectors = np.asarray(vectors, np.float64)
    lengths = np.linalg.norm(vectors, axis=1)
    usable = np.isfinite(lengths) & (lengths > 0)
    unit = np.zeros(vectors.shape, np.float64)
    unit[usable] = vectors[usable] / lengths[usable, None]
    return unit.astype(np.float32)
