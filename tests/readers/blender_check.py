# Run inside Blender:
#   blender -b --factory-startup --python-exit-code 1 --python blender_check.py -- OUT.obj EXPECTED
# Imports OUT.obj and compares what Blender loaded with EXPECTED, a text file
# whose first line holds the number of positions that faces use and of
# triangles, and whose further lines hold, per triangle corner in file order,
# the position's one-based rank among those used, then x y z u v nx ny nz. Raises (exit status 1) on any
# difference, since Blender itself only warns about faces it drops.
import sys

import bpy

TOLERANCE = 1e-5
# Blender keeps custom normals in a compact encoding of its own, good to
# about a ten-thousandth.
NORMAL_TOLERANCE = 1e-3


def fail(message):
    raise RuntimeError("blender_check: " + message)


def close(a, b, tolerance=TOLERANCE):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    obj_path, expected_path = sys.argv[sys.argv.index("--") + 1:]
    with open(expected_path) as f:
        positions, triangles = map(int, f.readline().split())
        corners = [line.split() for line in f if line.strip()]
    if len(corners) != 3 * triangles:
        fail("expected file is malformed")

    bpy.ops.wm.obj_import(filepath=obj_path)
    meshes = [o for o in bpy.context.selected_objects if o.type == "MESH"]
    if len(meshes) != 1:
        fail("imported %d meshes, expected 1" % len(meshes))
    mesh = meshes[0].data
    if len(mesh.vertices) != positions:
        fail("vertices: %d, expected %d" % (len(mesh.vertices), positions))
    if len(mesh.polygons) != triangles:
        fail("faces: %d, expected %d" % (len(mesh.polygons), triangles))
    if len(mesh.uv_layers) != 1 or len(mesh.uv_layers[0].data) != 3 * triangles:
        fail("texture coordinates missing")
    if not mesh.has_custom_normals:
        fail("normals missing")
    # Up to 4.0 corner normals are computed on request; later they are kept.
    if hasattr(mesh, "calc_normals_split"):
        mesh.calc_normals_split()
    uvs = mesh.uv_layers[0].data

    for f, polygon in enumerate(mesh.polygons):
        if polygon.loop_total != 3:
            fail("face %d has %d corners" % (f, polygon.loop_total))
        for k in range(3):
            loop = mesh.loops[polygon.loop_start + k]
            want = corners[3 * f + k]
            index = int(want[0]) - 1
            values = [float(v) for v in want[1:]]
            if loop.vertex_index != index:
                fail("face %d corner %d: vertex %d, expected %d" % (f, k, loop.vertex_index, index))
            if not close(mesh.vertices[index].co, values[0:3]):
                fail("face %d corner %d: position %s" % (f, k, tuple(mesh.vertices[index].co)))
            if not close(uvs[polygon.loop_start + k].uv, values[3:5]):
                fail("face %d corner %d: texture coordinate" % (f, k))
            if not close(loop.normal, values[5:8], NORMAL_TOLERANCE):
                fail("face %d corner %d: normal %s" % (f, k, tuple(loop.normal)))
            # The face's own normal, from its corner order by the right-hand
            # rule, points the way of its corners' normals.
            if polygon.normal.dot(loop.normal) <= 0:
                fail("face %d is wound against its normals" % f)
    print("blender_check: %d positions, %d faces as expected" % (positions, triangles))


main()
