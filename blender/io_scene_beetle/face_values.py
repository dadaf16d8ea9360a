# SPDX-License-Identifier: MIT
"""The triangles' 32-bit values in Blender: written and read as text,
counted (with the selected faces'), selected and set on a mesh (in Edit Mode
through its BMesh), and shown as a colour each in the viewport's Solid
mode."""

import colorsys

import bmesh
import numpy as np

from . import mesh_layers as layers
from .model_files import VALUE_HEX_DIGITS, VALUE_PREFIX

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


def hex_text(value):
    """A value in hexadecimal, as every front end shows it: "0x0000002A"."""
    return f"{VALUE_PREFIX}{value:0{VALUE_HEX_DIGITS}X}"


def value_text(value):
    """A value as the panel shows it: hexadecimal and unsigned decimal."""
    return f"{hex_text(value)} ({value})"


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
    """Gives the selected faces `value` (Edit Mode), and, while the values
    are shown in colour, its colour; how many."""
    bm = bmesh.from_edit_mesh(mesh)
    layer = _edit_layer(bm, create=True)
    shown = bm.loops.layers.color.get(COLOURS)
    colour = (*colour_of(value), 1.0)
    stored = _signed(value)
    chosen = 0
    for face in bm.faces:
        if face.select:
            face[layer] = stored
            chosen += 1
            if shown is not None:
                for loop in face.loops:
                    loop[shown] = colour
    bmesh.update_edit_mesh(mesh)
    return chosen


class Summary:
    """What the values' list shows of a mesh: each value it holds with its
    count of faces and of selected faces (in order of value), how many faces
    are selected, and the active face's value (None without one)."""

    def __init__(self, values, faces, selected, active):
        self.values = values
        self.faces = faces
        self.selected = selected
        self.selected_total = int(selected.sum())
        self.active = active

    def selection_text(self):
        """What the selected faces hold: "12 selected faces: 0x00000400
        (1024)", "12 selected faces: 3 values", or "No face selected"."""
        if self.selected_total == 0:
            return "No face selected"
        chosen = self.values[self.selected > 0]
        from . import counted  # the add-on's one rule for plurals
        faces = counted(self.selected_total, "selected face")
        if len(chosen) == 1:
            return f"{faces}: {value_text(int(chosen[0]))}"
        return f"{faces}: {len(chosen)} values"


def summary(mesh):
    """The Summary of the mesh's values (from the edit BMesh in Edit Mode)."""
    if mesh.is_editmode:
        bm = bmesh.from_edit_mesh(mesh)
        layer = _edit_layer(bm)
        count = len(bm.faces)
        values = (np.fromiter((f[layer] for f in bm.faces), np.int64, count).astype(np.uint32)
                  if layer is not None else np.zeros(count, np.uint32))
        selected = np.fromiter((f.select for f in bm.faces), bool, count)
        active = bm.faces.active
        active_value = None
        if active is not None and active.is_valid:
            active_value = active[layer] & 0xFFFFFFFF if layer is not None else 0
    else:
        values = face_values(mesh)
        selected = np.zeros(len(mesh.polygons), bool)
        mesh.polygons.foreach_get("select", selected)
        index = mesh.polygons.active
        active_value = int(values[index]) if 0 <= index < len(values) else None
    distinct, inverse = np.unique(values, return_inverse=True)
    faces = np.bincount(inverse, minlength=len(distinct))
    chosen = np.bincount(inverse, weights=selected, minlength=len(distinct)).astype(np.int64)
    return Summary(distinct, faces, chosen, active_value)


def colour_of(value):
    """A value's colour, from the value alone, as red, green and blue from 0
    to 1 in sRGB (the page's rule too): its hue is the value times
    2654435769 (2^32 over the golden ratio) modulo 2^32, as a fraction of a
    turn, so that neighbouring values lie a golden angle (137.5 degrees)
    apart; saturation 0.65, brightness 0.95."""
    hue = ((value * 2654435769) & 0xFFFFFFFF) / 2.0**32
    return colorsys.hsv_to_rgb(hue, 0.65, 0.95)


def show_colours(mesh):
    """Puts each face's value colour on its corners (Object Mode), as the
    mesh's active colour attribute."""
    hide_colours(mesh)
    distinct, rank = np.unique(face_values(mesh), return_inverse=True)
    palette = np.array([(*colour_of(int(v)), 1.0) for v in distinct], np.float32)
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
    # The colours are sRGB, as the attribute keeps them.
    attribute.data.foreach_set("color_srgb", colours.ravel())
    mesh.color_attributes.active_color = attribute


def hide_colours(mesh):
    attribute = mesh.color_attributes.get(COLOURS)
    if attribute is not None:
        mesh.color_attributes.remove(attribute)


def shows_colours(mesh):
    return mesh.color_attributes.get(COLOURS) is not None
