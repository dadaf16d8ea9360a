# Run inside Blender:
#   blender -b --factory-startup --python-exit-code 1 --python blender_edit.py -- IN.obj OUT.obj
# Imports IN.obj, edits it as a modder would, and exports it with Blender's
# own OBJ exporter: every other face gets a second material (the exporter
# then writes the faces grouped by material, in another order), and the
# first face is subdivided once (its neighbour across the cut edge becomes a
# polygon of four corners, one on the line between two others).
import sys

import bmesh
import bpy


def main():
    in_path, out_path = sys.argv[sys.argv.index("--") + 1:]
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.wm.obj_import(filepath=in_path, forward_axis="Y", up_axis="Z")
    mesh = bpy.context.selected_objects[0].data
    for name in ("paint", "chrome"):
        mesh.materials.append(bpy.data.materials.new(name))
    mesh.polygons.foreach_set("material_index",
                              [k % 2 for k in range(len(mesh.polygons))])
    edited = bmesh.new()
    edited.from_mesh(mesh)
    edited.faces.ensure_lookup_table()
    bmesh.ops.subdivide_edges(edited, edges=list(edited.faces[0].edges), cuts=1,
                              use_grid_fill=True)
    edited.to_mesh(mesh)
    edited.free()
    bpy.ops.wm.obj_export(filepath=out_path, forward_axis="Y", up_axis="Z",
                          export_materials=True, export_selected_objects=True)
    print("blender_edit: wrote %s" % out_path)


main()
