# SPDX-License-Identifier: MIT
"""Import and export of the model file sets of the game "Beetle Crazy
Cup/Beetle Buggin'/Kafer" (.inf, .ver, .nor, .tri): File > Import and File >
Export, and a .inf dropped on the 3D viewport where Blender takes drops."""

# Reload Scripts: the work modules, imported where they are used, are read
# again on their next use.
if "bpy" in locals():
    import importlib
    import sys

    for _name in ("model_files", "mesh_layers", "import_model", "export_model"):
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
COLLECTION = StringProperty(name="Source Collection", options={"HIDDEN"},
                            description="Export the meshes of this collection (a Collection "
                                        "Exporter sets it)")

# Where an imported model came from, on its object: the export starts there.
SOURCE = "beetle_model_path"


def batch_summary(imported, total, left_out):
    """The one line that sums up an import of several models."""
    line = f"Imported {imported} of {total} models"
    if left_out:
        line += (f"; {left_out} triangle{'s' if left_out != 1 else ''} with a repeated corner "
                 "left out (each model's count is in the Info log)")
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
        if context.view_layer.objects.active is not None and bpy.ops.object.mode_set.poll():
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
        if bpy.ops.object.mode_set.poll():
            bpy.ops.object.mode_set(mode="OBJECT")
        placement = axis_conversion(from_forward=self.axis_forward, from_up=self.axis_up).to_4x4()
        try:
            export_model.export_model(context, self.filepath, objects, active, placement,
                                      self.use_mesh_modifiers)
        except file_errors() as error:
            self.report({"ERROR"}, message_of(error, self.filepath))
            return {"CANCELLED"}
        finally:
            # An export from Edit Mode leaves the user in Edit Mode.
            if editing and bpy.ops.object.mode_set.poll():
                bpy.ops.object.mode_set(mode="EDIT")
        return {"FINISHED"}


def start_path(context):
    """Where an export starts: the header the active mesh was imported from,
    or nothing (Blender's own start)."""
    active = context.view_layer.objects.active
    if active is not None and isinstance(active.get(SOURCE), str):
        return active[SOURCE]
    return ""


def menu_import(self, context):
    self.layout.operator(ImportBeetleModel.bl_idname, text="Beetle Crazy Cup model (.inf)")


def menu_export(self, context):
    self.layout.operator(ExportBeetleModel.bl_idname, text="Beetle Crazy Cup model (.inf)")


classes = [ImportBeetleModel, ExportBeetleModel]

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
    bpy.types.TOPBAR_MT_file_import.append(menu_import)
    bpy.types.TOPBAR_MT_file_export.append(menu_export)


def unregister():
    bpy.types.TOPBAR_MT_file_export.remove(menu_export)
    bpy.types.TOPBAR_MT_file_import.remove(menu_import)
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
