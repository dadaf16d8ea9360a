# SPDX-License-Identifier: MIT
"""A model file set as a mesh object: vertex k is record k's position, face
i is triangle i with its corners in the order 0, 2, 1 (as the converter
writes them to OBJ, so that faces point outwards), a UV map and custom
normals from each corner's record, and what an exact export needs kept on
the mesh (see mesh_layers)."""

import bpy
import numpy as np

from . import mesh_layers as layers
from .model_files import CORNER_ORDER, base_name_of, read_model, shown


def build_mesh(name, model):
    """The mesh of a model read by model_files.read_model, and how many of
    its triangles could not be faces (a repeated corner)."""
    # Game corners 0, 2, 1 are a face's loops in order.
    loops = model.position_indices[:, CORNER_ORDER].astype(np.int32)
    records = model.record_indices[:, CORNER_ORDER].astype(np.int32)
    usable = ((loops[:, 0] != loops[:, 1]) & (loops[:, 1] != loops[:, 2]) &
              (loops[:, 0] != loops[:, 2]))
    loops, records = loops[usable], records[usable]
    faces = len(loops)

    mesh = bpy.data.meshes.new(name)
    mesh.vertices.add(model.record_count)
    mesh.vertices.foreach_set("co", model.positions.ravel())
    mesh.loops.add(3 * faces)
    layers.set_corner_vertices(mesh, loops.ravel())
    mesh.polygons.add(faces)
    mesh.polygons.foreach_set("loop_start", np.arange(0, 3 * faces, 3, dtype=np.int32))
    if not layers.loop_total_is_readonly():  # up to 3.6
        mesh.polygons.foreach_set("loop_total", np.full(faces, 3, np.int32))
    mesh.update(calc_edges=True)

    layers.new_uv_map(mesh, "UVMap", model.uvs[records])
    layers.set_attribute(mesh, layers.RECORD, "INT", "CORNER", records.ravel())
    layers.set_attribute(mesh, layers.VALUE, "INT", "FACE",
                         model.values[usable].view(np.int32))
    layers.set_attribute(mesh, layers.RECORD_UV, "FLOAT2", "POINT", model.uvs)
    layers.set_attribute(mesh, layers.RECORD_POSITION, "FLOAT_VECTOR", "POINT", model.positions)
    if model.normals is not None:
        layers.set_attribute(mesh, layers.RECORD_NORMAL, "FLOAT_VECTOR", "POINT",
                             model.normals)
        layers.set_corner_normals(mesh, layers.unit_vectors(model.normals), records.ravel(),
                                  loops.ravel())
    mesh[layers.HEADER_TAIL] = bytes(model.header_tail)
    left_out = np.flatnonzero(~usable)
    if len(left_out):
        kept = np.zeros(len(left_out), layers.LEFT_OUT_RECORD)
        kept["index"] = left_out
        kept["corners"][:, :, 0] = model.position_indices[left_out]
        kept["corners"][:, :, 1] = model.record_indices[left_out]
        kept["value"] = model.values[left_out]
        kept["positions"] = model.positions[model.position_indices[left_out]]
        mesh[layers.LEFT_OUT] = kept.tobytes()
    return mesh, len(left_out)


def import_model(context, path, global_matrix, report):
    """Reads the set whose header is `path` into one new mesh object, placed
    by `global_matrix` and selected: the object, and how many triangles were
    left out; raises model_files.ModelError before anything is made."""
    model = read_model(path)
    name = base_name_of(path)
    mesh, skipped = build_mesh(name, model)
    for warning in model.warnings:
        report({"WARNING"}, warning)
    if skipped:
        report({"WARNING"}, f"{shown(path)}: {skipped} of its {model.triangle_count} triangles "
                            "repeat a "
                            "corner and cannot be faces; they are kept apart and written back "
                            "while their corners stay where they are")
    obj = bpy.data.objects.new(name, mesh)
    context.collection.objects.link(obj)
    obj.matrix_world = global_matrix
    obj.select_set(True)
    context.view_layer.objects.active = obj
    return obj, skipped
