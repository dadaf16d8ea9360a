# Run inside Blender:
#   blender -b --factory-startup --python-exit-code 1 --python blender_move.py -- IN.obj OUT.obj
# Imports IN.obj (the buggy of tools/model_generator.h), edits it as a modder
# would, and exports it with Blender's own OBJ exporter: the whole model
# scaled by 1.1 along x, then its front left wheel (its second part: the
# vertices 24 to 47, in the file's order, which the importer keeps) moved out
# by 0.5 along y.
import sys

import bpy


def main():
    in_path, out_path = sys.argv[sys.argv.index("--") + 1:]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.wm.obj_import(filepath=in_path, forward_axis="Y", up_axis="Z")
    mesh = bpy.context.selected_objects[0].data
    for vertex in mesh.vertices:
        wheel = 24 <= vertex.index < 48
        vertex.co.x *= 1.1
        if wheel:
            vertex.co.y += 0.5
    mesh.update()
    bpy.ops.wm.obj_export(filepath=out_path, forward_axis="Y", up_axis="Z",
                          export_materials=False, export_selected_objects=True)
    print("blender_move: wrote %s" % out_path)


main()
