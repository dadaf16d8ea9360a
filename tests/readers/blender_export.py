# Run inside Blender:
#   blender -b --factory-startup --python-exit-code 1 --python blender_export.py -- IN.obj OUT.obj
# Imports IN.obj and exports it again with Blender's own OBJ exporter, as a
# modder who edited the model would (coordinates kept as they are; texture
# coordinates and normals numbered apart; normals with 4 decimals).
import sys

import bpy


def main():
    in_path, out_path = sys.argv[sys.argv.index("--") + 1:]
    # The factory scene's own cube, camera and light go first.
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.wm.obj_import(filepath=in_path, forward_axis="Y", up_axis="Z")
    bpy.ops.wm.obj_export(filepath=out_path, forward_axis="Y", up_axis="Z",
                          export_materials=False, export_selected_objects=True)
    print("blender_export: wrote %s" % out_path)


main()
