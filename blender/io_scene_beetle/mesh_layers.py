# SPDX-License-Identifier: MIT
"""What an imported mesh keeps so that it exports exactly, and the reading
and writing of mesh layers that differ between Blender versions."""

import bpy
import numpy as np

# The record of each corner's texture coordinate and normal (CORNER, INT).
RECORD = "beetle_record"
# Each triangle's 32-bit value, as its signed bit pattern (FACE, INT).
VALUE = "beetle_value"
# Record k's texture coordinate and normal as the files hold them, exactly,
# on vertex k (POINT, FLOAT2 and FLOAT_VECTOR).
RECORD_UV = "beetle_record_uv"
RECORD_NORMAL = "beetle_record_normal"
# The header's bytes from offset 8 on (a custom property of the mesh).
HEADER_TAIL = "beetle_header_tail"


def set_attribute(mesh, name, data_type, domain, values):
    attribute = mesh.attributes.new(name, data_type, domain)
    key = "vector" if data_type in {"FLOAT2", "FLOAT_VECTOR"} else "value"
    attribute.data.foreach_set(key, np.ascontiguousarray(values).ravel())


def get_attribute(mesh, name, data_type, domain, count, width=1):
    """The attribute's values, or None when the mesh has no such one."""
    attribute = mesh.attributes.get(name)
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
    if hasattr(mesh, "calc_normals_split"):  # up to 4.0
        mesh.calc_normals_split()
    normals = np.empty(len(mesh.loops) * 3, np.float32)
    mesh.loops.foreach_get("normal", normals)
    return normals.reshape(-1, 3)


def _split_fans_at_twins(mesh, triangles):
    """Makes the edges of every triangle that has a reversed twin (the same
    three vertices) sharp. From 4.1 on a smooth fan that holds both cannot
    keep custom normals (they read back as vectors of length about 5e-5);
    sharp edges put each twin in a fan of its own. Earlier versions keep
    such normals either way."""
    # A sorted triple of 16-bit vertex numbers as one key.
    ordered = np.sort(triangles.astype(np.int64), axis=1)
    keys = ordered[:, 0] << 32 | ordered[:, 1] << 16 | ordered[:, 2]
    _, inverse, counts = np.unique(keys, return_inverse=True, return_counts=True)
    twins = triangles[counts[inverse] > 1].astype(np.int64)
    if not len(twins):
        return
    sides = np.sort(np.concatenate([twins[:, [0, 1]], twins[:, [1, 2]], twins[:, [2, 0]]]), axis=1)
    edges = np.empty(2 * len(mesh.edges), np.int32)
    mesh.edges.foreach_get("vertices", edges)
    edges = np.sort(edges.reshape(-1, 2).astype(np.int64), axis=1)
    sharp = np.isin(edges[:, 0] << 16 | edges[:, 1], sides[:, 0] << 16 | sides[:, 1])
    if "use_edge_sharp" in bpy.types.MeshEdge.bl_rna.properties:
        mesh.edges.foreach_set("use_edge_sharp", sharp)
    else:
        set_attribute(mesh, "sharp_edge", "BOOLEAN", "EDGE", sharp)


def set_corner_normals(mesh, normals, vertex_of_corner):
    """Sets custom normals, one per corner of a mesh of triangles; (0, 0, 0)
    is the automatic one. Where every corner of a vertex has the same
    normal, they are set per vertex, which Blender does several times
    faster."""
    mesh.polygons.foreach_set("use_smooth", np.ones(len(mesh.polygons), bool))
    if hasattr(mesh, "use_auto_smooth"):  # up to 4.0
        mesh.use_auto_smooth = True
    _split_fans_at_twins(mesh, vertex_of_corner.reshape(-1, 3))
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
