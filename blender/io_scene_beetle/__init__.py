# SPDX-License-Identifier: MIT
"""Import and export of the model file sets of the game "Beetle Crazy
Cup/Beetle Buggin'/Kafer" (.inf, .ver, .nor, .tri): File > Import and File >
Export, and a .inf dropped on the 3D viewport where Blender takes drops."""

# Reload Scripts: the work modules, imported where they are used, are read
# again on their next use.
if "bpy" in locals():
    import importlib
    import sys

    for _name in ("model_files", "mesh_layers", "import_model", "export_model", "face_values"):
        _module = sys.modules.get(f"{__package__}.{_name}")
        if _module is not None:
            importlib.reload(_module)

import os

import bpy
import numpy as np
from bpy.props import (BoolProperty, CollectionProperty, FloatVectorProperty, IntProperty,
                       StringProperty)
from bpy_extras.io_utils import ExportHelper, ImportHelper, axis_conversion, orientation_helper

from .model_files import INF

# The entries' text in File > Import and File > Export.
MENU_TEXT = f"Beetle Crazy Cup model ({INF})"
# The operators' properties, made here: a string inside an annotation reads
# to pyflakes as a forward reference.
INF_FILTER = StringProperty(name="Filter", description="The names the file browser shows",
                            default=f"*{INF}", options={"HIDDEN"})
FILES = CollectionProperty(name="Files", description=f"The headers chosen ({INF})",
                           type=bpy.types.OperatorFileListElement, options={"HIDDEN", "SKIP_SAVE"})
DIRECTORY = StringProperty(name="Folder", description="The folder of the headers chosen",
                           subtype="DIR_PATH", options={"HIDDEN", "SKIP_SAVE"})
SELECTED_ONLY = BoolProperty(
    name="Selected Only", default=True,
    description="Export the selected meshes (or the active one); otherwise every mesh")
APPLY_MODIFIERS = BoolProperty(name="Apply Modifiers", default=True,
                               description="Export the meshes as their modifiers make them")
REPLACE_OTHER_SETS = BoolProperty(
    name="Replace Another Set's Files", default=False,
    description="Write over the .ver, .nor and .tri that another header in the folder names too "
                "(car.inf beside car.hi.inf); otherwise such an export is refused")
COLLECTION = StringProperty(name="Source Collection", options={"HIDDEN"},
                            description="Export the meshes of this collection (a Collection "
                                        "Exporter sets it)")

# A triangle value as text: an integer property ends at 2^31-1.
VALUE_TEXT = StringProperty(
    name="Value", default="0",
    description="A triangle value: decimal, or hexadecimal after 0x (0 to 0xFFFFFFFF)")

# Where an imported model came from, on its object: the export starts there.
SOURCE = "beetle_model_path"

# The values' list: its items, one a value, kept in step with the active
# mesh by refresh_values.
DECIMAL = StringProperty(name="Decimal", description="The value in unsigned decimal")
FACES = IntProperty(name="Faces", description="How many faces hold the value")
SELECTED = IntProperty(name="Selected", description="How many of them are selected")
SWATCH = FloatVectorProperty(
    name="Colour", subtype="COLOR_GAMMA", size=3, min=0.0, max=1.0,
    description="The value's colour, which follows from the value alone",
    # Read from the value; a setter that keeps it so, since a property
    # without one is drawn faded.
    get=lambda item: _colour_of_item(item), set=lambda item, colour: None)
SORT_BY_FACES = BoolProperty(name="Sort by Faces", default=False,
                             description="The values that most faces hold first")
VALUES_INDEX = IntProperty(name="Value", description="The value picked in the list", default=0)
LIST_OF = StringProperty(name="Mesh", description="The mesh whose values the list holds",
                         options={"SKIP_SAVE"})
SELECTION_TEXT = StringProperty(name="Selection", options={"SKIP_SAVE"},
                                description="What the selected faces hold")
ACTIVE_TEXT = StringProperty(name="Active Face", options={"SKIP_SAVE"},
                             description="The active face's value, in hexadecimal")


def counted(count, noun, plural=None):
    """A count with its noun, plural where it is not 1: "1 face", "2 faces",
    "2 vertices"."""
    return f"{count} {noun if count == 1 else plural or noun + 's'}"


def batch_summary(imported, total, left_out):
    """The one line that sums up an import of several models."""
    line = f"Imported {imported} of {total} models"
    if left_out:
        line += (f"; {counted(left_out, 'triangle')} with a repeated corner left out (each "
                 "model's count is in the Info log)")
    return line


def file_errors():
    """What reading or writing the files can raise: none of it reaches the
    user as a traceback."""
    from .model_files import ModelError
    return (ModelError, OSError, ValueError, MemoryError)


def message_of(error, path):
    """What went wrong, naming its file once: a ModelError's message names
    it already."""
    from .model_files import ModelError, shown
    if isinstance(error, ModelError):
        return str(error)
    return f"{shown(path)}: {error}"


bl_info = {
    "name": "Beetle Crazy Cup model format",
    "author": "the beetle2obj authors",
    "version": (1, 1, 0),
    "blender": (2, 93, 0),
    "location": "File > Import-Export; the values: Properties > Data > Beetle Values, and the "
                "3D viewport's sidebar > Beetle",
    "description": "Import and export the game's model file sets (.inf, .ver, .nor, .tri)",
    "category": "Import-Export",
}


@orientation_helper(axis_forward="-Z", axis_up="Y")
class ImportBeetleModel(bpy.types.Operator, ImportHelper):
    """Import one or more model file sets of Beetle Crazy Cup (.inf and its companions)"""

    bl_idname = "import_scene.beetle_model"
    bl_label = "Import Model"
    bl_options = {"REGISTER", "UNDO", "PRESET"}

    filename_ext = INF
    filter_glob: INF_FILTER
    files: FILES
    directory: DIRECTORY

    def invoke(self, context, event):
        # Files dropped on the viewport come named: the small dialog of
        # Blender's own importers, where it has one, not the file browser.
        given = self.filepath or any(f.name for f in self.files)
        if given and hasattr(ImportHelper, "invoke_popup"):
            return self.invoke_popup(context)
        return ImportHelper.invoke(self, context, event)

    def execute(self, context):
        from . import import_model
        paths = [os.path.join(self.directory, f.name) for f in self.files if f.name]
        if not paths:
            paths = [self.filepath]
        placement = axis_conversion(from_forward=self.axis_forward, from_up=self.axis_up).to_4x4()
        if in_a_mode(context):
            bpy.ops.object.mode_set(mode="OBJECT")
        for obj in context.selected_objects:
            obj.select_set(False)
        imported = left_out = 0
        for path in paths:
            try:
                obj, skipped = import_model.import_model(context, path, placement, self.report)
                obj[SOURCE] = path
                imported += 1
                left_out += skipped
            except file_errors() as error:
                self.report({"ERROR"}, message_of(error, path))
        if len(paths) > 1:
            self.report({"INFO"}, batch_summary(imported, len(paths), left_out))
        return {"FINISHED"} if imported else {"CANCELLED"}


@orientation_helper(axis_forward="-Z", axis_up="Y")
class ExportBeetleModel(bpy.types.Operator, ExportHelper):
    """Export the selected meshes as one model file set of Beetle Crazy Cup"""

    bl_idname = "export_scene.beetle_model"
    bl_label = "Export Model"
    bl_options = {"PRESET"}

    filename_ext = INF
    filter_glob: INF_FILTER
    use_selection: SELECTED_ONLY
    use_mesh_modifiers: APPLY_MODIFIERS
    replace_other_sets: REPLACE_OTHER_SETS
    collection: COLLECTION

    def invoke(self, context, event):
        # The file browser opens at the folder and name the model came from.
        if not self.filepath:
            self.filepath = start_path(context)
        return ExportHelper.invoke(self, context, event)

    def execute(self, context):
        from . import export_model
        active = context.view_layer.objects.active
        editing = active is not None and active.mode == "EDIT"
        if self.collection:
            source = bpy.data.collections.get(self.collection)
            objects = [o for o in source.all_objects if o.type == "MESH"] if source else []
            active = active if active in objects else None
        elif self.use_selection:
            objects = [o for o in context.selected_objects if o.type == "MESH"]
            active = context.view_layer.objects.active
            if not objects and active is not None and active.type == "MESH":
                objects = [active]
        else:
            objects = [o for o in context.scene.objects if o.type == "MESH"]
            active = context.view_layer.objects.active
        if not objects:
            self.report({"ERROR"}, "No mesh to export: select one")
            return {"CANCELLED"}
        if active not in objects:
            active = objects[0]
        if in_a_mode(context):
            bpy.ops.object.mode_set(mode="OBJECT")
        placement = axis_conversion(from_forward=self.axis_forward, from_up=self.axis_up).to_4x4()
        try:
            model = export_model.export_model(context, self.filepath, objects, active, placement,
                                              self.use_mesh_modifiers, self.replace_other_sets)
        except file_errors() as error:
            self.report({"ERROR"}, message_of(error, self.filepath))
            return {"CANCELLED"}
        finally:
            # An export from Edit Mode leaves the user in Edit Mode.
            if editing and bpy.ops.object.mode_set.poll():
                bpy.ops.object.mode_set(mode="EDIT")
        self.report({"INFO"}, export_said(self.filepath, model))
        return {"FINISHED"}


def export_said(path, model):
    """What an export says it wrote: "Wrote car.inf: 144 vertices, 72
    triangles"."""
    from .model_files import shown
    vertices = counted(model.record_count, "vertex", "vertices")
    return (f"Wrote {shown(os.path.basename(path))}: {vertices}, "
            f"{counted(model.triangle_count, 'triangle')}")


def in_a_mode(context):
    """Whether the active object is in a mode other than Object Mode (Edit
    Mode, where the mesh's edits are not yet in its data, or another), which
    can be left."""
    active = context.view_layer.objects.active
    return (active is not None and active.mode != "OBJECT" and
            bpy.ops.object.mode_set.poll())


def start_path(context):
    """Where an export starts: the header the active mesh was imported from,
    or nothing (Blender's own start)."""
    active = context.view_layer.objects.active
    if active is not None and isinstance(active.get(SOURCE), str):
        return active[SOURCE]
    return ""


def edited_meshes(context):
    return [obj.data for obj in context.objects_in_mode if obj.type == "MESH"]


class ValueOperator:
    """An operator on the triangle value `value` of the meshes in Edit Mode;
    called from a menu, it asks for the value in a small dialog."""

    bl_options = {"REGISTER", "UNDO"}
    value: VALUE_TEXT

    @classmethod
    def poll(cls, context):
        return context.mode == "EDIT_MESH"

    def invoke(self, context, event):
        return context.window_manager.invoke_props_dialog(self)

    def execute(self, context):
        from . import face_values
        value = face_values.parse_value(self.value)
        if value is None:
            self.report({"ERROR"}, f"{self.value.strip()!r} is not a triangle value: write 0 to "
                                   "4294967295, or 0x0 to 0xFFFFFFFF")
            return {"CANCELLED"}
        count = sum(self.apply(face_values, mesh, value) for mesh in edited_meshes(context))
        self.report({"INFO"}, self.said(count, face_values.value_text(value)))
        _values_changed()
        return {"FINISHED"}


class MESH_OT_beetle_value_select(ValueOperator, bpy.types.Operator):
    """Select the faces whose triangle value this is, and only them"""

    bl_idname = "mesh.beetle_value_select"
    bl_label = "Select by Beetle Value"

    @classmethod
    def description(cls, context, properties):
        # The list's rows are these buttons: the tooltip gives the value whole.
        from . import face_values
        value = face_values.parse_value(properties.value)
        if value is None:
            return cls.__doc__
        return f"{face_values.value_text(value)}: select the faces of this value, and only them"

    def apply(self, face_values, mesh, value):
        return face_values.select_value(mesh, value)

    def said(self, count, value):
        return f"{counted(count, 'face')} of value {value} selected"


class MESH_OT_beetle_value_set(ValueOperator, bpy.types.Operator):
    """Give the selected faces this triangle value"""

    bl_idname = "mesh.beetle_value_set"
    bl_label = "Set Beetle Value"

    def apply(self, face_values, mesh, value):
        return face_values.set_value(mesh, value)

    def said(self, count, value):
        return f"{counted(count, 'face')} now of value {value}"


class MESH_OT_beetle_value_colours(bpy.types.Operator):
    """Show each face in a colour of its triangle value in the viewport's Solid
    mode, or stop"""

    bl_idname = "mesh.beetle_value_colours"
    bl_label = "Colour by Value"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        return context.active_object is not None and context.active_object.type == "MESH"

    def execute(self, context):
        from . import face_values
        obj = context.active_object
        editing = obj.mode == "EDIT"
        if editing:
            bpy.ops.object.mode_set(mode="OBJECT")
        on = not face_values.shows_colours(obj.data)
        if on:
            face_values.show_colours(obj.data)
        else:
            face_values.hide_colours(obj.data)
        if editing:
            bpy.ops.object.mode_set(mode="EDIT")
        _values_changed()
        for area in context.screen.areas if context.screen else ():
            if area.type == "VIEW_3D":
                shading = area.spaces.active.shading
                shading.color_type = "VERTEX" if on else "MATERIAL"
        return {"FINISHED"}


def _colour_of_item(item):
    from . import face_values
    value = face_values.parse_value(item.name)
    return face_values.colour_of(value) if value is not None else (0.0, 0.0, 0.0)


class BeetleValueItem(bpy.types.PropertyGroup):
    """One value of the mesh: its name is the value in hexadecimal."""

    decimal: DECIMAL
    faces: FACES
    selected: SELECTED
    colour: SWATCH


class _ListState:
    """Whether the list may be behind the mesh, whether a refresh is on its
    way, and what the list holds: the mesh's name and its values, counts of
    faces and of selected faces, as arrays, so that a refresh compares them
    at once and writes only what changed."""

    stale = True
    scheduled = False
    held = None


def refresh_values(context=None):
    """Puts the active mesh's values, their counts and the selection's into
    the window manager's list, writing only what changed: the whole list
    when the values changed, else the counts that did."""
    from . import face_values
    _ListState.stale = False
    context = context or bpy.context
    wm = getattr(context, "window_manager", None)
    view_layer = getattr(context, "view_layer", None)
    if wm is None or view_layer is None:
        return
    obj = view_layer.objects.active
    if obj is None or obj.type != "MESH":
        if len(wm.beetle_values) or wm.beetle_values_of:
            wm.beetle_values.clear()
            wm.beetle_values_of = ""
        _ListState.held = None
        return
    summary = face_values.summary(obj.data)
    held = _ListState.held
    if (held is None or held[0] != obj.data.name or len(wm.beetle_values) != len(held[1]) or
            not np.array_equal(held[1], summary.values)):
        wm.beetle_values.clear()
        for value, faces, selected in zip(summary.values.tolist(), summary.faces.tolist(),
                                          summary.selected.tolist()):
            item = wm.beetle_values.add()
            item.name, item.decimal = face_values.hex_text(value), str(value)
            item.faces, item.selected = faces, selected
    else:
        changed = np.flatnonzero((held[2] != summary.faces) | (held[3] != summary.selected))
        for k in changed.tolist():
            item = wm.beetle_values[k]
            item.faces, item.selected = int(summary.faces[k]), int(summary.selected[k])
    _ListState.held = (obj.data.name, summary.values, summary.faces, summary.selected)
    if wm.beetle_values_of != obj.data.name:
        wm.beetle_values_of = obj.data.name
    selection = summary.selection_text()
    active = "" if summary.active is None else face_values.hex_text(summary.active)
    if wm.beetle_selection != selection:
        wm.beetle_selection = selection
    if wm.beetle_active != active:
        wm.beetle_active = active


def _values_changed():
    """The list is behind the mesh: the next drawing of a values' panel
    brings it up to date, so that a change costs nothing while no panel
    shows the list."""
    _ListState.stale = True
    _redraw_value_panels()


def _redraw_value_panels():
    """Asks the areas that show a values' panel to draw again."""
    for window in getattr(bpy.context.window_manager, "windows", ()):
        for area in window.screen.areas:
            if area.type in {"VIEW_3D", "PROPERTIES"}:
                area.tag_redraw()


@bpy.app.handlers.persistent
def _refresh_after(*args):
    """After every change of the scene (an edit, a selection, an undo), and
    after a file is loaded: the list may be behind."""
    _ListState.stale = True
    if args and isinstance(args[0], str):  # load_post: another file, another list
        _ListState.held = None


def _refresh_soon():
    """A refresh once the drawing that asked for it is done (a panel may not
    write data while it draws)."""
    if not _ListState.scheduled:
        _ListState.scheduled = True
        bpy.app.timers.register(_refresh_now, first_interval=0.0)


def _refresh_now():
    _ListState.scheduled = False
    try:
        refresh_values(bpy.context)
    except (AttributeError, ReferenceError, RuntimeError):
        return None  # a context without a scene, or a mesh going away
    _redraw_value_panels()
    return None


class MESH_UL_beetle_values(bpy.types.UIList):
    """The values the mesh holds: each in hexadecimal (its whole value in the
    tooltip), in decimal where the width allows, its count of faces, a mark
    where some are selected, and its colour while the values are shown in
    colour; a click selects its faces (Edit Mode)"""

    sort_by_faces: SORT_BY_FACES

    def draw_item(self, context, layout, data, item, icon, active_data, active_propname,
                  index=0):
        from . import face_values
        obj = context.active_object
        row = layout.row(align=True)
        if obj is not None and obj.type == "MESH" and face_values.shows_colours(obj.data):
            swatch = row.row(align=True)
            swatch.ui_units_x = 1.2
            swatch.prop(item, "colour", text="")
        row.label(text="", icon="LAYER_ACTIVE" if item.selected else "BLANK1")
        # The value first, whole, since its last digits tell rows apart.
        row.operator_context = "EXEC_DEFAULT"
        select = row.operator(MESH_OT_beetle_value_select.bl_idname, text=item.name,
                              emboss=False)
        select.value = item.name
        scale = context.preferences.system.ui_scale
        if context.region is not None and context.region.width >= 320 * scale:
            row.label(text=item.decimal)
        faces = row.row(align=True)
        faces.alignment = "RIGHT"
        faces.label(text=str(item.faces))

    def draw_filter(self, context, layout):
        row = layout.row(align=True)
        row.prop(self, "filter_name", text="")
        row.prop(self, "sort_by_faces", text="", icon="SORTSIZE")
        row.prop(self, "use_filter_sort_reverse", text="", icon="SORT_DESC")

    def filter_items(self, context, data, propname):
        items = getattr(data, propname)
        typed = self.filter_name.strip().lower()
        if not typed and not self.sort_by_faces:
            return [], []  # all of them, in order of value: no loop over a long list
        flags = [self.bitflag_filter_item
                 if not typed or typed in item.name.lower() or typed in item.decimal else 0
                 for item in items]
        order = []
        if self.sort_by_faces:
            by_faces = sorted(range(len(items)), key=lambda k: (-items[k].faces, k))
            order = [0] * len(items)
            for place, k in enumerate(by_faces):
                order[k] = place
        return flags, order


class ValuesPanel:
    """The values a mesh holds in a list, with what the selected faces and
    the active face hold; in Edit Mode a row selects its value's faces and a
    field sets the selected faces' value."""

    bl_label = "Beetle Values"

    def draw(self, context):
        from . import face_values
        layout = self.layout
        wm = context.window_manager
        mesh = context.active_object.data
        editing = context.mode == "EDIT_MESH"
        if _ListState.stale or wm.beetle_values_of != mesh.name:
            _refresh_soon()
        if editing:
            self.draw_selection(context, layout)
        rows = min(max(len(wm.beetle_values), 3), 8)
        layout.template_list("MESH_UL_beetle_values", "", wm, "beetle_values", wm,
                             "beetle_values_index", rows=rows)
        if editing:
            row = layout.row(align=True)
            row.prop(wm, "beetle_value", text="")
            row.operator_context = "EXEC_DEFAULT"
            give = row.operator(MESH_OT_beetle_value_set.bl_idname, text="Set Selected")
            give.value = wm.beetle_value
        layout.operator(MESH_OT_beetle_value_colours.bl_idname,
                        depress=face_values.shows_colours(mesh))

    @staticmethod
    def draw_selection(context, layout):
        """What the selected faces and the active face hold, in short
        labels that a narrow sidebar shows whole, the decimal beside the
        hexadecimal where the width allows."""
        from . import face_values
        wm = context.window_manager
        scale = context.preferences.system.ui_scale
        wide = context.region is not None and context.region.width >= 320 * scale
        chosen = [item for item in wm.beetle_values if item.selected]
        selected = sum(item.selected for item in chosen)
        column = layout.column(align=True)
        row = column.split(factor=0.5)
        row.label(text=f"{selected} selected" if selected else "None selected")
        if len(chosen) == 1:
            row.label(text=f"{chosen[0].name} ({chosen[0].decimal})" if wide else chosen[0].name)
        elif chosen:
            row.label(text=f"{len(chosen)} values", icon="LAYER_ACTIVE")
        value = face_values.parse_value(wm.beetle_active)
        if value is not None:
            row = column.split(factor=0.5)
            row.label(text="Active face")
            row.label(text=face_values.value_text(value) if wide else face_values.hex_text(value))

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type == "MESH"


class DATA_PT_beetle_values(ValuesPanel, bpy.types.Panel):
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "data"
    # Near the top of the mesh's properties, where it is seen without
    # scrolling.
    bl_order = -1


class VIEW3D_PT_beetle_values(ValuesPanel, bpy.types.Panel):
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Beetle"


def menu_select(self, context):
    self.layout.operator(MESH_OT_beetle_value_select.bl_idname)


def menu_faces(self, context):
    self.layout.separator()
    self.layout.operator(MESH_OT_beetle_value_set.bl_idname)


def menu_list_item(self, context):
    """The values' list's context menu."""
    listed = getattr(context, "ui_list", None)
    if listed is None or listed.bl_idname != MESH_UL_beetle_values.bl_idname:
        return
    layout = self.layout
    layout.separator()
    layout.operator(MESH_OT_beetle_value_select.bl_idname)
    layout.operator(MESH_OT_beetle_value_set.bl_idname)
    layout.operator(MESH_OT_beetle_value_colours.bl_idname)


class BeetlePreferences(bpy.types.AddonPreferences):
    """Where the add-on's parts are, in its entry of the preferences."""

    bl_idname = __package__

    def draw(self, context):
        column = self.layout.column(align=True)
        column.label(text=f"Models: File > Import and File > Export > {MENU_TEXT}")
        column.label(text="Triangle values: the 3D viewport's sidebar (N) > Beetle, and "
                          "Properties > Data > Beetle Values")
        column.label(text="In Edit Mode: Select > Select by Beetle Value, "
                          "Face > Set Beetle Value")


def menu_import(self, context):
    self.layout.operator(ImportBeetleModel.bl_idname, text=MENU_TEXT)


def menu_export(self, context):
    self.layout.operator(ExportBeetleModel.bl_idname, text=MENU_TEXT)


classes = [ImportBeetleModel, ExportBeetleModel, MESH_OT_beetle_value_select,
           MESH_OT_beetle_value_set, MESH_OT_beetle_value_colours, BeetleValueItem,
           MESH_UL_beetle_values, DATA_PT_beetle_values, VIEW3D_PT_beetle_values,
           BeetlePreferences]

# Menus that F3 search finds the operators in, and the function each draws.
MENUS = [("VIEW3D_MT_select_edit_mesh", menu_select), ("VIEW3D_MT_edit_mesh_faces", menu_faces),
         ("UI_MT_list_item_context_menu", menu_list_item)]
HANDLERS = ("depsgraph_update_post", "undo_post", "redo_post", "load_post")

if hasattr(bpy.types, "FileHandler"):  # 4.1 and later: drops on the 3D viewport
    class IO_FH_beetle_model(bpy.types.FileHandler):
        bl_idname = "IO_FH_beetle_model"
        bl_label = "Beetle Crazy Cup model"
        bl_import_operator = ImportBeetleModel.bl_idname
        # 4.2 and later: the operator a Collection Exporter runs.
        bl_export_operator = ExportBeetleModel.bl_idname
        bl_file_extensions = INF

        @classmethod
        def poll_drop(cls, context):
            return context.area is not None and context.area.type == "VIEW_3D"

    classes.append(IO_FH_beetle_model)


# The window manager's properties: the value field, and the list.
WINDOW_MANAGER = {"beetle_value": VALUE_TEXT, "beetle_values_index": VALUES_INDEX,
                  "beetle_values_of": LIST_OF, "beetle_selection": SELECTION_TEXT,
                  "beetle_active": ACTIVE_TEXT}


def register():
    for cls in classes:
        bpy.utils.register_class(cls)
    for name, prop in WINDOW_MANAGER.items():
        setattr(bpy.types.WindowManager, name, prop)
    bpy.types.WindowManager.beetle_values = CollectionProperty(type=BeetleValueItem)
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)
    for menu, draw in MENUS:
        if hasattr(bpy.types, menu):
            getattr(bpy.types, menu).append(draw)
    for name in HANDLERS:
        getattr(bpy.app.handlers, name).append(_refresh_after)


def unregister():
    for name in HANDLERS:
        handlers = getattr(bpy.app.handlers, name)
        if _refresh_after in handlers:
            handlers.remove(_refresh_after)
    for menu, draw in MENUS:
        if hasattr(bpy.types, menu):
            getattr(bpy.types, menu).remove(draw)
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    del bpy.types.WindowManager.beetle_values
    for name in WINDOW_MANAGER:
        delattr(bpy.types.WindowManager, name)
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
