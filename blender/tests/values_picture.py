# SPDX-License-Identifier: MIT
"""The README's picture of the add-on, taken in a Blender whose window fills
the screen of an X server (Xvfb, 1280 x 800) by scripts/test-blender.sh:

    blender --factory-startup --enable-event-simulate -p 0 0 1280 800 \
        --python values_picture.py -- ADDON_FOLDER NATIVE_BUILD SCRATCH PICTURE

A buggy with a value per part, in Edit Mode, each part in its value's colour,
the faces of one value selected, and the values' list with its swatches in
the 3D viewport's sidebar at its default width (and in the Properties
editor). The picture (taken with ImageMagick's import) is checked for the
parts' colours; the exit status says whether it was taken.
"""

import os
import subprocess
import sys
import traceback

import bpy
import numpy as np
from mathutils import Euler

ADDON, NATIVE, SCRATCH, PICTURE = sys.argv[sys.argv.index("--") + 1:][:4]
TRIANGLE = np.dtype([("corners", "<u2", (3, 2)), ("value", "<u4")])
# The parts' colours the picture must show (the others are hidden or
# selected, which tints them).
PARTS_SHOWN = 3


def buggy():
    """The generator's buggy with the value 0x100 times its part's number
    on each of its parts' twelve triangles."""
    os.makedirs(SCRATCH, exist_ok=True)
    stem = os.path.join(SCRATCH, "buggy")
    subprocess.run([os.path.join(NATIVE, "make_model"), "buggy", stem], check=True)
    triangles = np.fromfile(stem + ".tri", TRIANGLE)
    triangles["value"] = 0x100 * (np.arange(len(triangles)) // 12 + 1)
    triangles.tofile(stem + ".tri")
    return stem + ".inf"


def areas(window, kind):
    return [area for area in window.screen.areas if area.type == kind]


def region(area, kind):
    return next(r for r in area.regions if r.type == kind)


def set_up(window):
    """The scene of the picture, in the window's first 3D viewport and
    Properties editor."""
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    # The buggy's files have Z up, as Blender has.
    bpy.ops.import_scene.beetle_model(filepath=buggy(), axis_forward="Y", axis_up="Z")
    # The colours as they are, with no lighting and no view transform.
    bpy.context.scene.view_settings.view_transform = "Standard"
    view = areas(window, "VIEW_3D")[0]
    with in_area(window, view):
        bpy.ops.object.mode_set(mode="EDIT")
        bpy.ops.mesh.beetle_value_colours()
        bpy.ops.mesh.beetle_value_select(value="0x400")
    bpy.context.window_manager.beetle_value = "0x400"
    space = view.spaces.active
    space.shading.type = "SOLID"
    space.shading.light = "FLAT"
    space.region_3d.view_perspective = "PERSP"
    space.region_3d.view_rotation = Euler((1.1, 0, 0.85)).to_quaternion()
    areas(window, "PROPERTIES")[0].spaces.active.context = "DATA"
    # The sidebar, at its default width.
    space.show_region_ui = True
    # The pointer on the edge between the viewport and the Properties editor,
    # in no region, so that the edge can be moved.
    window.cursor_warp(view.x + view.width, view.y + view.height // 2)


def in_view(window):
    """Once drawn: the model framed, and the sidebar on the values' tab."""
    view = areas(window, "VIEW_3D")[0]
    with in_area(window, view):
        bpy.ops.view3d.view_all(center=True)
    # A click on the tab, as a user picks it (Blender has no call that
    # does): the tabs stand along the sidebar's right edge from its top,
    # Item, Tool, View, then Beetle, about 160 pixels down.
    sidebar = region(view, "UI")
    x, y = sidebar.x + sidebar.width - 10, sidebar.y + sidebar.height - 160
    window.event_simulate(type="MOUSEMOVE", value="NOTHING", x=x, y=y)
    window.event_simulate(type="LEFTMOUSE", value="PRESS", x=x, y=y)
    window.event_simulate(type="LEFTMOUSE", value="RELEASE", x=x, y=y)


def in_area(window, area):
    return bpy.context.temp_override(window=window, screen=window.screen, area=area,
                                     region=region(area, "WINDOW"))


def colours_shown(path, window):
    """How many of the parts' value colours cover at least 0.2 % of the 3D
    viewport in the picture."""
    from io_scene_beetle import face_values
    image = bpy.data.images.load(path)
    width, height = image.size
    pixels = np.empty(width * height * 4, np.float32)
    image.pixels.foreach_get(pixels)
    rgb = np.round(pixels.reshape(height, width, 4)[:, :, :3] * 255)
    view = areas(window, "VIEW_3D")[0]
    shown = rgb[view.y:view.y + view.height, view.x:view.x + view.width].reshape(-1, 3)
    found = 0
    for part in range(1, 7):
        # The colours are sRGB, as the picture is.
        want = np.round(np.array(face_values.colour_of(0x100 * part)) * 255)
        near = (np.abs(shown - want) <= 12).all(1).mean()
        print(f"picture: the colour of value 0x{0x100 * part:X} covers {100 * near:.2f} % of "
              "the viewport")
        found += near >= 0.002
    return found


def swatches_shown(path, window):
    """Whether the values' list in the sidebar shows the six values'
    swatches: at least 100 pixels of each colour."""
    from io_scene_beetle import face_values
    image = bpy.data.images.load(path)
    width, height = image.size
    pixels = np.empty(width * height * 4, np.float32)
    image.pixels.foreach_get(pixels)
    rgb = np.round(pixels.reshape(height, width, 4)[:, :, :3] * 255)
    sidebar = region(areas(window, "VIEW_3D")[0], "UI")
    shown = rgb[sidebar.y:sidebar.y + sidebar.height,
                sidebar.x:sidebar.x + sidebar.width].reshape(-1, 3)
    counts = [int((np.abs(shown - np.round(np.array(face_values.colour_of(0x100 * part)) * 255))
                   <= 2).all(1).sum()) for part in range(1, 7)]
    print(f"picture: the swatches' pixels in the sidebar: {counts}")
    return min(counts) >= 100


def stage(step=[0]):
    """Run by a timer, a second apart so that the window is drawn between:
    sets the scene up, brings it in view, then takes the picture, checks it
    and quits."""
    window = bpy.context.window_manager.windows[0]
    try:
        step[0] += 1
        if step[0] == 1:
            set_up(window)
            return 1.0
        if step[0] == 2:
            in_view(window)
            return 1.0
        with bpy.context.temp_override(window=window, screen=window.screen):
            bpy.ops.wm.redraw_timer(type="DRAW_WIN_SWAP", iterations=1)
        # The screen as the X server shows it: Blender's own screenshot reads
        # black in 4.3 with software OpenGL.
        subprocess.run(["import", "-window", "root", "png:" + PICTURE], check=True)
        found = colours_shown(PICTURE, window)
        if found < PARTS_SHOWN:
            print(f"picture: FAILED: {found} of the parts' colours show, not {PARTS_SHOWN}")
            finish(1)
        if not swatches_shown(PICTURE, window):
            print("picture: FAILED: the sidebar does not show the values' list")
            finish(1)
        print(f"picture: {PICTURE}, {found} parts' colours shown")
        finish(0)
    except Exception:
        traceback.print_exc()
        finish(1)


def finish(status):
    """Ends Blender at once with this status, what was printed written out."""
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)


sys.path.insert(0, ADDON)
import io_scene_beetle  # noqa: E402  (from the add-on's folder, given above)

io_scene_beetle.register()
# No splash screen over the picture.
bpy.context.preferences.view.show_splash = False
bpy.app.timers.register(stage, first_interval=2.0)
