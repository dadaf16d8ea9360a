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
    bl_options = {"REGISTER", "UNDO"}

    filename_ext = ".inf"
    filter_glob: INF_FILTER
    files: FILES
    directory: DIRECTORY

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
        imported = 0
        for path in paths:
            try:
                import_model.import_model(context, path, placement, self.report)
                imported += 1
            except file_errors() as error:
                self.report({"ERROR"}, message_of(error, path))
        return {"FINISHED"} if imported else {"CANCELLED"}


@orientation_helper(axis_forward="-Z", axis_up="Y")
class ExportBeetleModel(bpy.types.Operator, ExportHelper):
    """Export the selected meshes as one model file set of Beetle Crazy Cup"""

    bl_idname = "export_scene.beetle_model"
    bl_label = "Export Model"

    filename_ext = ".inf"
    filter_glob: INF_FILTER
    use_selection: SELECTED_ONLY
    use_mesh_modifiers: APPLY_MODIFIERS

    def execute(self, context):
        from . import export_model
        if self.use_selection:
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
        return {"FINISHED"}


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
