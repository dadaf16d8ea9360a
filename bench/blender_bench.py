# SPDX-License-Identifier: MIT
"""The Blender add-on against Blender's own OBJ importer and exporter, on
models as large as the game's indices reach (65,536 vertices): a torus of
131,072 triangles, smooth, and a scatter of triangles whose every vertex has
a normal of its own that its neighbours do not share (the custom normals
cost most there), run in one Blender, in turn, so that the ratios hold:

    blender -b --factory-startup --python bench/blender_bench.py \
        -- ADDON.zip NATIVE_BUILD WORK [RUNS]

Prints the median seconds of each and the add-on's ratio to Blender's.
"""

import os
import statistics
import subprocess
import sys
import time

import bpy

ZIP, NATIVE, WORK = sys.argv[sys.argv.index("--") + 1:][:3]
RUNS = int((sys.argv[sys.argv.index("--") + 1:] + ["5"])[3])


def clear():
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    for mesh in list(bpy.data.meshes):
        bpy.data.meshes.remove(mesh)


def seconds(operation, prepare):
    prepare()
    start = time.perf_counter()
    operation()
    return time.perf_counter() - start


def medians(timings):
    """The median seconds of each of the named operations, run in turn RUNS
    times, so that a slower moment of the machine falls on all of them."""
    times = {name: [] for name in timings}
    for _ in range(RUNS):
        for name, (operation, prepare) in timings.items():
            times[name].append(seconds(operation, prepare))
    return {name: statistics.median(t) for name, t in times.items()}


def main():
    bpy.ops.preferences.addon_install(filepath=ZIP, overwrite=True)
    bpy.ops.preferences.addon_enable(module="io_scene_beetle")
    os.makedirs(os.path.join(WORK, "out"), exist_ok=True)
    for name, what, made in [("torus", "a torus of 65,536 vertices, 131,072 triangles",
                              ["torus", "256", "256"]),
                             ("scatter", "a scatter of 65,536 vertices, each its own normal",
                              ["scatter", "65536", "7"])]:
        stem = os.path.join(WORK, name)
        subprocess.run([os.path.join(NATIVE, "make_model"), *made, stem], check=True)
        subprocess.run([os.path.join(NATIVE, "beetle2obj"), stem + ".inf"], check=True)
        bench(stem, what)


def bench(stem, what):
    def only(operator, path):
        def prepare():
            clear()
            operator(filepath=path)
        return prepare
    median = medians({
        "import": (lambda: bpy.ops.import_scene.beetle_model(filepath=stem + ".inf"), clear),
        "obj import": (lambda: bpy.ops.wm.obj_import(filepath=stem + ".obj"), clear),
        "export": (lambda: bpy.ops.export_scene.beetle_model(
            filepath=os.path.join(WORK, "out", "x.inf")),
            only(bpy.ops.import_scene.beetle_model, stem + ".inf")),
        "obj export": (lambda: bpy.ops.wm.obj_export(
            filepath=os.path.join(WORK, "out", "x.obj"), export_selected_objects=True),
            only(bpy.ops.wm.obj_import, stem + ".obj")),
    })
    imports, obj_imports = median["import"], median["obj import"]
    exports, obj_exports = median["export"], median["obj export"]
    print(f"bench: {what}, median of {RUNS} runs, {bpy.app.version_string}")
    print(f"bench: import {imports:.3f} s, Blender's OBJ import {obj_imports:.3f} s, "
          f"ratio {imports / obj_imports:.2f}")
    print(f"bench: export {exports:.3f} s, Blender's OBJ export {obj_exports:.3f} s, "
          f"ratio {exports / obj_exports:.2f}")


main()
