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
from bpy.props import BoolProperty, CollectionProperty, StringProperty
from bpy_extras.io_utils import ExportHelper, ImportHelper, axis_conversion, orientation_helper

# The operators' properties, made here: a string inside an annotation reads
# to pyflakes as a forward reference.
INF_FILTER = StringProperty(name="Filter", description="The names the file browser shows",
                            default="*.inf", options={"HIDDEN"})
FILES = CollectionProperty(name="Files", description="The headers chosen (.inf)",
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


def counted(count, noun):
    """A count with its noun, plural where it is not 1: "1 face", "2 faces"."""
    return f"{count} {noun}{'s' if count != 1 else ''}"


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
    "location": "File > Import-Export",
    "description": "Import and export the game's model file sets (.inf, .ver, .nor, .tri)",
    "category": "Import-Export",
}


@orientation_helper(axis_forward="-Z", axis_up="Y")
class ImportBeetleModel(bpy.types.Operator, ImportHelper):
    """Import one or more model file sets of Beetle Crazy Cup (.inf and its companions)"""

    bl_idname = "import_scene.beetle_model"
    bl_label = "Import Model"
    bl_options = {"REGISTER", "UNDO", "PRESET"}

    filename_ext = ".inf"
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

    filename_ext = ".inf"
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
            export_model.export_model(context, self.filepath, objects, active, placement,
                                      self.use_mesh_modifiers, self.replace_other_sets)
        except file_errors() as error:
            self.report({"ERROR"}, message_of(error, self.filepath))
            return {"CANCELLED"}
        finally:
            # An export from Edit Mode leaves the user in Edit Mode.
            if editing and bpy.ops.object.mode_set.poll():
                bpy.ops.object.mode_set(mode="EDIT")
        return {"FINISHED"}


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
    """An operator on the triangle value `value` of the meshes in Edit Mode."""

    bl_options = {"REGISTER", "UNDO"}
    value: VALUE_TEXT

    @classmethod
    def poll(cls, context):
        return context.mode == "EDIT_MESH"

    def execute(self, context):
        from . import face_values
        value = face_values.parse_value(self.value)
        if value is None:
            self.report({"ERROR"}, f"{self.value.strip()!r} is not a triangle value: write 0 to "
                                   "4294967295, or 0x0 to 0xFFFFFFFF")
            return {"CANCELLED"}
        count = sum(self.apply(face_values, mesh, value) for mesh in edited_meshes(context))
        self.report({"INFO"}, self.said(count, face_values.value_text(value)))
        return {"FINISHED"}


class MESH_OT_beetle_value_select(ValueOperator, bpy.types.Operator):
    """Select the faces whose triangle value this is, and only them"""

    bl_idname = "mesh.beetle_value_select"
    bl_label = "Select Faces of Value"

    def apply(self, face_values, mesh, value):
        return face_values.select_value(mesh, value)

    def said(self, count, value):
        return f"{counted(count, 'face')} of value {value} selected"


class MESH_OT_beetle_value_set(ValueOperator, bpy.types.Operator):
    """Give the selected faces this triangle value"""

    bl_idname = "mesh.beetle_value_set"
    bl_label = "Set Value of Faces"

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
        for area in context.screen.areas if context.screen else ():
            if area.type == "VIEW_3D":
                shading = area.spaces.active.shading
                shading.color_type = "VERTEX" if on else "MATERIAL"
        return {"FINISHED"}


class ValuesPanel:
    """The values a mesh holds, each with its count of faces; in Edit Mode a
    button selects a value's faces and a field sets the selected faces'."""

    bl_label = "Beetle Values"
    LISTED = 24

    def draw(self, context):
        from . import face_values
        layout = self.layout
        mesh = context.active_object.data
        editing = context.mode == "EDIT_MESH"
        counts = face_values.value_counts(mesh)
        column = layout.column(align=True)
        # A table that stays readable in a narrow sidebar: the value, its
        # count of faces, and in Edit Mode a button that selects them.
        for value, count in [("Value", "Faces")] + counts[:self.LISTED]:
            row = column.row(align=True)
            split = row.split(factor=0.75, align=True)
            heading = isinstance(value, str)
            split.label(text=value if heading else face_values.value_text(value))
            split.label(text=count if heading else str(count))
            if editing and heading:
                row.label(text="", icon="BLANK1")
            elif editing:
                select = row.operator(MESH_OT_beetle_value_select.bl_idname, text="",
                                      icon="RESTRICT_SELECT_OFF")
                select.value = f"0x{value:08X}"
        if len(counts) > self.LISTED:
            column.label(text=f"{len(counts) - self.LISTED} more values")
        if editing:
            row = layout.row(align=True)
            row.prop(context.window_manager, "beetle_value", text="")
            give = row.operator(MESH_OT_beetle_value_set.bl_idname, text="Set Selected")
            give.value = context.window_manager.beetle_value
        layout.operator(MESH_OT_beetle_value_colours.bl_idname,
                        depress=face_values.shows_colours(mesh))

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type == "MESH"


class DATA_PT_beetle_values(ValuesPanel, bpy.types.Panel):
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "data"


class VIEW3D_PT_beetle_values(ValuesPanel, bpy.types.Panel):
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Beetle"

    @classmethod
    def poll(cls, context):
        return context.mode == "EDIT_MESH" and super().poll(context)


def menu_import(self, context):
    self.layout.operator(ImportBeetleModel.bl_idname, text="Beetle Crazy Cup model (.inf)")


def menu_export(self, context):
    self.layout.operator(ExportBeetleModel.bl_idname, text="Beetle Crazy Cup model (.inf)")


classes = [ImportBeetleModel, ExportBeetleModel, MESH_OT_beetle_value_select,
           MESH_OT_beetle_value_set, MESH_OT_beetle_value_colours, DATA_PT_beetle_values,
           VIEW3D_PT_beetle_values]

if hasattr(bpy.types, "FileHandler"):  # 4.1 and later: drops on the 3D viewport
    class IO_FH_beetle_model(bpy.types.FileHandler):
        bl_idname = "IO_FH_beetle_model"
        bl_label = "Beetle Crazy Cup model"
        bl_import_operator = ImportBeetleModel.bl_idname
        # 4.2 and later: the operator a Collection Exporter runs.
        bl_export_operator = ExportBeetleModel.bl_idname
        bl_file_extensions = ".inf"

        @classmethod
        def poll_drop(cls, context):
            return context.area is not None and context.area.type == "VIEW_3D"

    classes.append(IO_FH_beetle_model)


def register():
    for cls in classes:
        bpy.utils.register_class(cls)
    bpy.types.WindowManager.beetle_value = VALUE_TEXT
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)


def unregister():
    del bpy.types.WindowManager.beetle_value
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
