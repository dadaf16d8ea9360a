# SPDX-License-Identifier: MIT
"""The triangles' 32-bit values in Blender: written and read as text,
counted, selected and set on a mesh (in Edit Mode through its BMesh), and
shown as a colour each in the viewport's Solid mode."""

import colorsys

import bmesh
import numpy as np

from . import mesh_layers as layers

# The colour attribute that shows the values, while it is asked for.
COLOURS = "beetle value colours"


def parse_value(text):
    """A value as the user writes it, decimal or hexadecimal after 0x: an int
    from 0 to 2^32-1, or None."""
    text = text.strip()
    digits, base = (text[2:], 16) if text[:2].lower() == "0x" else (text, 10)
    allowed = "0123456789" if base == 10 else "0123456789abcdefABCDEF"
    if not digits or any(c not in allowed for c in digits):
        return None
    value = int(digits, base)
    return value if value <= 0xFFFFFFFF else None


def value_text(value):
    """A value as the panel shows it: hexadecimal and unsigned decimal."""
    return f"0x{value:08X} ({value})"


def _signed(value):
    return value - (1 << 32) if value >= 1 << 31 else value


def _edit_layer(bm, create=False):
    layer = bm.faces.layers.int.get(layers.VALUE)
    if layer is None and create:
        layer = bm.faces.layers.int.new(layers.VALUE)
    return layer


def face_values(mesh):
    """Each face's value, unsigned, in face order (from the edit BMesh in
    Edit Mode)."""
    if mesh.is_editmode:
        bm = bmesh.from_edit_mesh(mesh)
        layer = _edit_layer(bm)
        if layer is None:
            return np.zeros(len(bm.faces), np.uint32)
        return np.fromiter((f[layer] for f in bm.faces), np.int64, len(bm.faces)).astype(np.uint32)
    values = layers.get_attribute(mesh, layers.VALUE, "INT", "FACE", len(mesh.polygons))
    return np.zeros(len(mesh.polygons), np.uint32) if values is None else values.view(np.uint32)


def value_counts(mesh):
    """The values the mesh holds, each with its count of faces, in order of
    value."""
    values, counts = np.unique(face_values(mesh), return_counts=True)
    return [(int(v), int(c)) for v, c in zip(values, counts)]


def select_value(mesh, value):
    """Selects exactly the faces of `value` (Edit Mode); how many."""
    bm = bmesh.from_edit_mesh(mesh)
    layer = _edit_layer(bm)
    stored = _signed(value)
    for element in (*bm.verts, *bm.edges, *bm.faces):
        element.select = False
    chosen = 0
    for face in bm.faces:
        if (face[layer] if layer is not None else 0) == stored:
            face.select_set(True)
            chosen += 1
    bm.select_flush_mode()
    bmesh.update_edit_mesh(mesh)
    return chosen


def set_value(mesh, value):
    """Gives the selected faces `value` (Edit Mode); how many."""
    bm = bmesh.from_edit_mesh(mesh)
    layer = _edit_layer(bm, create=True)
    stored = _signed(value)
    chosen = 0
    for face in bm.faces:
        if face.select:
            face[layer] = stored
            chosen += 1
    bmesh.update_edit_mesh(mesh)
    return chosen


def colour_of(rank):
    """The colour of the value of this rank among a mesh's values: hues a
    golden angle apart, so that neighbours differ most."""
    hue = (rank * 0.618033988749895) % 1.0
    return colorsys.hsv_to_rgb(hue, 0.65, 0.95)


def show_colours(mesh):
    """Puts each face's value colour on its corners (Object Mode), as the
    mesh's active colour attribute."""
    hide_colours(mesh)
    distinct, rank = np.unique(face_values(mesh), return_inverse=True)
    palette = np.array([(*colour_of(k), 1.0) for k in range(len(distinct))], np.float32)
    faces = len(mesh.polygons)
    starts = np.empty(faces, np.int32)
    totals = np.empty(faces, np.int32)
    mesh.polygons.foreach_get("loop_start", starts)
    mesh.polygons.foreach_get("loop_total", totals)
    # A face's corners follow one another, the faces in the order of their
    # first corners.
    order = np.argsort(starts, kind="stable")
    corner_face = np.repeat(order, totals[order])
    colours = palette[rank[corner_face]] if faces else np.empty((0, 4), np.float32)
    attribute = mesh.color_attributes.new(COLOURS, "BYTE_COLOR", "CORNER")
    attribute.data.foreach_set("color", colours.ravel())
    mesh.color_attributes.active_color = attribute


def hide_colours(mesh):
    attribute = mesh.color_attributes.get(COLOURS)
    if attribute is not None:
        mesh.color_attributes.remove(attribute)


def shows_colours(mesh):
    return mesh.color_attributes.get(COLOURS) is not None
