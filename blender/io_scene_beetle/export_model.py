# SPDX-License-Identifier: MIT
"""Mesh objects written as one model file set.

Polygons are split into triangles; a triangle whose loops are a, b, c is
stored with game corners a, c, b (the import's order turned back).
Positions come from the vertices. Each corner's texture coordinate and
normal become an entry of the set, laid out as obj2beetle lays out an OBJ
file:

- When every corner still carries the record it was imported with, and
  agrees with it (the same texture coordinate, and a normal within about 2
  degrees of the record's), the records are those kept at import: an
  unedited model comes back byte for byte.
- Otherwise each distinct pair of texture coordinate and normal gets an
  entry, in the order the corners first use it. A corner whose normal is
  within about 2 degrees of its record's still takes the record's exact
  normal, since Blender stores custom normals only to about 0.8 degrees.

Coordinates go from the world into the file's axes (the inverse of the
import's placement); where that is the identity they are written as they
are. A position within a few units in the last place of its vertex's
record's, as the files held it, is written as that record's: applying the
import's axis conversion to the mesh (Ctrl+A) rounds every coordinate by an
ulp or two, and the way back by as much again.
"""

import math

import numpy as np

from . import mesh_layers as layers
from .model_files import CORNER_ORDER, Model, check_records, write_model

# Normals closer than this to a record's kept normal are taken as it.
KEPT_NORMAL_COS = math.cos(math.radians(2.0))
# Positions this many units in the last place or fewer from a record's kept
# position are taken as it.
KEPT_POSITION_ULPS = 4


class _Part:
    """What one object adds to the model, in the file's axes."""

    def __init__(self, mesh, matrix, left_out=None):
        vertices = len(mesh.vertices)
        corners = len(mesh.loops)
        self.vertex_count = vertices
        flip = self._place(mesh, np.array(matrix, np.float64))
        loops, polygon = _triangles(mesh)
        # Loops a, b, c are game corners a, c, b; mirrored, a, b, c.
        self.loops = loops if flip else loops[:, CORNER_ORDER]
        self.position_indices = layers.corner_vertices(mesh)[self.loops]
        uvs = layers.corner_uvs(mesh)
        self.uvs = uvs if uvs is not None else np.zeros((corners, 2), np.float32)
        values = layers.get_attribute(mesh, layers.VALUE, "INT", "FACE", len(mesh.polygons))
        self.values = (values[polygon].view(np.uint32) if values is not None
                       else np.zeros(len(polygon), np.uint32))
        self._read_records(mesh)
        self._read_left_out(left_out)

    def _place(self, mesh, m):
        """The positions and corner normals in the file's axes; whether the
        placement mirrors the object (its triangles then turn the other
        way)."""
        co = np.empty(3 * len(mesh.vertices), np.float32)
        mesh.vertices.foreach_get("co", co)
        co = co.reshape(-1, 3)
        normals = layers.corner_normals(mesh)
        # Blender holds an object's matrix in single precision.
        identity = np.allclose(m, np.eye(4), rtol=0, atol=1e-6)
        if identity:
            self.positions = co
        else:
            self.positions = (co.astype(np.float64) @ m[:3, :3].T + m[:3, 3]).astype(np.float32)
            normals = normals.astype(np.float64) @ np.linalg.inv(m[:3, :3])
            normals = layers.unit_vectors(normals)
        self.normals = normals
        kept = layers.get_attribute(mesh, layers.RECORD_POSITION, "FLOAT_VECTOR", "POINT",
                                    len(mesh.vertices), 3)
        if kept is not None:
            self.positions = _kept_where_close(self.positions, kept.reshape(-1, 3))
        return not identity and np.linalg.det(m[:3, :3]) < 0

    def _read_records(self, mesh):
        """The records each corner was imported with, and which corners
        still agree with theirs."""
        vertices = len(mesh.vertices)
        corners = len(mesh.loops)
        self.records = layers.get_attribute(mesh, layers.RECORD, "INT", "CORNER", corners)
        self.record_uvs = layers.get_attribute(mesh, layers.RECORD_UV, "FLOAT2", "POINT",
                                               vertices, 2)
        self.record_normals = layers.get_attribute(
            mesh, layers.RECORD_NORMAL, "FLOAT_VECTOR", "POINT", vertices, 3)
        self.kept_on_every_corner = False
        self._kept_normal = None
        if self.records is not None and self.record_uvs is not None:
            self._compare_with_records()

    def _read_left_out(self, kept):
        """The triangles left out at import (the bytes the mesh keeps) whose
        corners are all still there: the same vertices, at the same
        positions."""
        self.left_out = np.zeros(0, layers.LEFT_OUT_RECORD)
        if not isinstance(kept, (bytes, bytearray)) or len(kept) % layers.LEFT_OUT_RECORD.itemsize:
            return
        left_out = np.frombuffer(bytes(kept), layers.LEFT_OUT_RECORD)
        corners = left_out["corners"][:, :, 0].astype(np.int64)
        there = (left_out["corners"] < self.vertex_count).all((1, 2))
        safe = np.where(corners < self.vertex_count, corners, 0)
        same = (self.positions[safe].view(np.uint32) ==
                left_out["positions"].view(np.uint32)).all((1, 2))
        self.left_out = left_out[there & same]

    def _compare_with_records(self):
        """Which corners agree with the record they were imported with. Each
        corner's normal may be written as its record's (written_normals)."""
        records = self.records
        valid = (records >= 0) & (records < self.vertex_count)
        safe = np.where(valid, records, 0)
        # A pair of coordinates, compared bit for bit as one 64-bit number.
        same_uv = (self.uvs.view(np.uint64) ==
                   np.take(self.record_uvs, safe, axis=0).view(np.uint64))[:, 0]
        if self.record_normals is None:  # imported without normals of its own
            return
        # Each record's direction once; a record without one (zero, or not
        # finite) shows as the automatic normal: no edit can be told from it.
        # Blender's corner normals have length 1.
        directions = layers.unit_vectors(self.record_normals)
        undirected = (directions == 0).all(1)
        cos = np.einsum("ij,ij->i", self.normals, np.take(directions, safe, axis=0))
        close = valid & (np.take(undirected, safe) | (cos >= KEPT_NORMAL_COS))
        self.kept_on_every_corner = bool((valid & same_uv & close).all())
        self._kept_normal = close, safe

    def written_normals(self):
        """Each corner's normal as written where the records are not kept
        whole: its record's exact one where it is within about 2 degrees of
        it, else Blender's."""
        if self._kept_normal is None:
            return self.normals
        close, record = self._kept_normal
        return np.where(close[:, None], np.take(self.record_normals, record, axis=0),
                        self.normals)


def _kept_where_close(positions, kept):
    """Each position, or its kept one where every coordinate is within
    KEPT_POSITION_ULPS units in the last place of the kept position's
    largest coordinate (a turn's rounding is of that size on every axis:
    (1, 0, 0) turned a quarter and back is (1, 4e-8, 0))."""
    largest = np.abs(kept).max(axis=1)
    ulp = np.spacing(largest.astype(np.float32)).astype(np.float64)
    apart = np.abs(positions.astype(np.float64) - kept.astype(np.float64)).max(axis=1)
    close = np.isfinite(apart) & (apart <= KEPT_POSITION_ULPS * ulp)
    return np.where(close[:, None], kept, positions)


def _triangles(mesh):
    """The loops of each triangle, (triangles, 3), and the polygon each
    comes from. A mesh of triangles only (as imported) is taken as it is."""
    corners = len(mesh.loops)
    if corners == 3 * len(mesh.polygons):
        loops = np.arange(corners, dtype=np.int32).reshape(-1, 3)
        return loops, np.arange(len(mesh.polygons), dtype=np.int32)
    mesh.calc_loop_triangles()
    triangles = len(mesh.loop_triangles)
    loops = np.empty(3 * triangles, np.int32)
    mesh.loop_triangles.foreach_get("loops", loops)
    polygon = np.empty(triangles, np.int32)
    mesh.loop_triangles.foreach_get("polygon_index", polygon)
    return loops.reshape(-1, 3), polygon


def _first_use_entries(uvs, normals):
    """An entry per distinct pair, numbered by first use; the entry of each
    corner."""
    keys = np.concatenate([uvs.view(np.uint32), normals.view(np.uint32)], axis=1)
    keys = np.ascontiguousarray(keys).view(np.dtype((np.void, keys.dtype.itemsize * 5))).ravel()
    _, first, inverse = np.unique(keys, return_index=True, return_inverse=True)
    order = np.argsort(first)
    rank = np.empty_like(order)
    rank[order] = np.arange(len(order))
    entry_of = rank[inverse]
    return uvs[first[order]], normals[first[order]], entry_of


def _triangle_rows(part, offset, keep):
    """A part's triangles as rows: their position indices and values, and
    their records (`keep`) or their corners' texture coordinates and
    normals; with the triangles that import left out put back at their
    places."""
    rows = {"position": part.position_indices + offset, "value": part.values}
    if keep:
        rows["record"] = part.records[part.loops] + offset
    else:
        rows["uv"] = part.uvs[part.loops]
        rows["normal"] = part.written_normals()[part.loops]
    for kept in part.left_out:  # in the order of their places
        records = kept["corners"][:, 1].astype(np.int64)
        if not keep and part.record_uvs is None:
            continue  # no texture coordinates of theirs to write
        new = {"position": kept["corners"][:, 0].astype(np.int64) + offset,
               "value": kept["value"]}
        if keep:
            new["record"] = records + offset
        else:
            new["uv"] = part.record_uvs[records]
            new["normal"] = (part.record_normals[records] if part.record_normals is not None
                             else np.zeros((3, 3), np.float32))
        at = min(int(kept["index"]), len(rows["value"]))
        rows = {key: np.insert(rows[key], at, new[key], axis=0) for key in rows}
    return rows


def model_of(parts, header_tail):
    """The Model of the parts, laid out as the module says."""
    offsets = np.cumsum([0] + [p.vertex_count for p in parts])
    positions = np.concatenate([p.positions for p in parts] or [np.zeros((0, 3), np.float32)])
    keep = bool(parts) and all(p.kept_on_every_corner for p in parts)
    rows = [_triangle_rows(p, offsets[k], keep) for k, p in enumerate(parts)]

    def joined(key, empty):
        return np.concatenate([r[key] for r in rows] or [empty])

    position_indices = joined("position", np.zeros((0, 3), np.int64))
    values = joined("value", np.zeros(0, np.uint32))
    if keep:
        uvs = np.concatenate([p.record_uvs for p in parts])
        normals = np.concatenate([p.record_normals for p in parts])
        record_indices = joined("record", np.zeros((0, 3), np.int64))
    else:
        # Corners in the order of their triangles, as Blender's loops run.
        corner_uvs = joined("uv", np.zeros((0, 3, 2), np.float32)).reshape(-1, 2)
        corner_normals = joined("normal", np.zeros((0, 3, 3), np.float32)).reshape(-1, 3)
        uvs, normals, entry_of = _first_use_entries(
            np.ascontiguousarray(corner_uvs, np.float32),
            np.ascontiguousarray(corner_normals, np.float32))
        record_indices = entry_of.reshape(-1, 3)
    records = max(len(positions), len(uvs))
    check_records(records)
    padded = [np.zeros((records, width), np.float32) for width in (3, 2, 3)]
    padded[0][:len(positions)] = positions
    padded[1][:len(uvs)] = uvs
    padded[2][:len(normals)] = normals
    return Model(positions=padded[0], uvs=padded[1], normals=padded[2],
                 position_indices=position_indices.astype(np.uint16),
                 record_indices=record_indices.astype(np.uint16),
                 values=values.astype(np.uint32), header_tail=header_tail)


def export_model(context, path, objects, active, global_matrix, use_modifiers,
                 replace_others=False):
    """Writes the mesh objects as one model file set at `path` (the .inf);
    the header's tail comes from `active`'s mesh. Companions that another
    header's set has too are replaced only with `replace_others`. Returns
    the model written; raises ModelError."""
    depsgraph = context.evaluated_depsgraph_get()
    # An axis conversion turns axes into axes: its inverse is its transpose,
    # exactly.
    to_file = global_matrix.transposed()
    parts = []
    for obj in objects:
        # The object's own mesh is what a copy of it would be unless modifiers
        # or shape keys change it: read as it is, it costs no copy.
        own = not use_modifiers or (not obj.modifiers and obj.data.shape_keys is None)
        if own:
            mesh = obj.data
        else:
            source = obj.evaluated_get(depsgraph)
            mesh = source.to_mesh(preserve_all_data_layers=True, depsgraph=depsgraph)
        try:
            # The evaluated mesh carries no custom properties: the object's own.
            parts.append(_Part(mesh, to_file @ obj.matrix_world, obj.data.get(layers.LEFT_OUT)))
        finally:
            if not own:
                source.to_mesh_clear()
            elif hasattr(mesh, "free_normals_split"):  # up to 4.0: the normals computed
                mesh.free_normals_split()
    tail = b""
    if active is not None and active.type == "MESH":
        kept = active.data.get(layers.HEADER_TAIL)
        if isinstance(kept, (bytes, bytearray)):
            tail = bytes(kept)
    model = model_of(parts, tail)
    write_model(path, model, replace_others)
    return model
