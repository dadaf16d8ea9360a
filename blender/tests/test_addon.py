# SPDX-License-Identifier: MIT
"""The add-on in headless Blender, installed from its zip as a user installs
it. Run by scripts/test-blender.sh:

    blender -b --factory-startup --python-exit-code 1 --python test_addon.py \
        -- ADDON.zip NATIVE_BUILD SCRATCH

NATIVE_BUILD holds make_model (which makes every model used here) and
beetle2obj (whose OBJ files Blender's own importer and exporter read and
write for comparison).
"""

import os
import shutil
import subprocess
import sys
import unittest

import bmesh
import bpy
import numpy as np

# INSTALLED: "extension" when Blender's command line installed the zip as an
# extension (4.2 and later), "legacy" when the test installs it as an add-on.
ZIP, NATIVE, SCRATCH, INSTALLED = (sys.argv[sys.argv.index("--") + 1:] + ["legacy"])[:4]
MAKE_MODEL = os.path.join(NATIVE, "make_model")
CONVERTER = os.path.join(NATIVE, "beetle2obj")

VERTEX = np.dtype([("position", "<f4", 3), ("uv", "<f4", 2)])
NORMAL = np.dtype([("normal", "<f4", 3)])
TRIANGLE = np.dtype([("corners", "<u2", (3, 2)), ("value", "<u4")])
EXTENSIONS = (".inf", ".ver", ".nor", ".tri")


# --- Model file sets, made by make_model and changed here -------------------

class Set:
    """A model file set in memory, as the test writes and compares it."""

    def __init__(self, stem):
        header = open(stem + ".inf", "rb").read()
        records, triangles = (int(n) for n in np.frombuffer(header, "<u4", 2))
        self.tail = header[8:]
        self.vertices = np.frombuffer(open(stem + ".ver", "rb").read(), VERTEX, records).copy()
        self.normals = np.frombuffer(open(stem + ".nor", "rb").read(), NORMAL, records).copy()
        self.triangles = np.frombuffer(open(stem + ".tri", "rb").read(), TRIANGLE,
                                       triangles).copy()

    def write(self, stem):
        header = np.array([len(self.vertices), len(self.triangles)], "<u4").tobytes()
        for extension, data in zip(EXTENSIONS, (header + self.tail, self.vertices.tobytes(),
                                                self.normals.tobytes(),
                                                self.triangles.tobytes())):
            with open(stem + extension, "wb") as f:
                f.write(data)
        return stem + ".inf"


def folder(*names):
    path = os.path.join(SCRATCH, *names)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def make(where, *args):
    """make_model's model, as a Set."""
    subprocess.run([MAKE_MODEL, *args[:-1], os.path.join(where, args[-1])], check=True)
    return Set(os.path.join(where, args[-1]))


def attributes_apart(model):
    """Each vertex's texture coordinate and normal one record after its
    position, so that every corner's two indices differ."""
    records = len(model.vertices)
    vertices = np.zeros(records + 1, VERTEX)
    vertices["position"][:records] = model.vertices["position"]
    vertices["uv"][1:] = model.vertices["uv"]
    normals = np.zeros(records + 1, NORMAL)
    normals["normal"][1:] = model.normals["normal"]
    model.vertices, model.normals = vertices, normals
    model.triangles["corners"][:, :, 1] += 1
    return model


def with_unreferenced_records(model, count=5):
    rng = np.random.default_rng(7)
    extra = np.zeros(count, VERTEX)
    extra["position"] = rng.uniform(-9, 9, (count, 3))
    extra["uv"] = rng.uniform(0, 1, (count, 2))
    model.vertices = np.concatenate([model.vertices, extra])
    normals = np.zeros(count, NORMAL)
    normals["normal"] = rng.uniform(-1, 1, (count, 3))
    model.normals = np.concatenate([model.normals, normals])
    return model


def with_normals_not_of_length_1(model):
    scale = np.linspace(0.5, 2.0, len(model.normals), dtype=np.float32)
    model.normals["normal"] *= scale[:, None]
    return model


def with_double_sided_triangles(model, count=6):
    back = model.triangles[:count].copy()
    back["corners"] = back["corners"][:, [0, 2, 1]]
    back["value"] += 1000
    model.triangles = np.concatenate([model.triangles, back])
    return model


def without_repeated_corners(model):
    """The triangles whose three positions differ: only they can be faces."""
    p = model.triangles["corners"][:, :, 0]
    model.triangles = model.triangles[(p[:, 0] != p[:, 1]) & (p[:, 1] != p[:, 2]) &
                                      (p[:, 0] != p[:, 2])]
    return model


def with_header_tail(model):
    model.tail = b"\0tail\0\x01\xff\0"
    return model


def without_triangles(model):
    model.triangles = model.triangles[:0]
    return model


# --- Blender ---------------------------------------------------------------

def clear_scene():
    if bpy.context.object is not None and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    for mesh in list(bpy.data.meshes):
        bpy.data.meshes.remove(mesh)
    for collection in list(bpy.data.collections):
        bpy.data.collections.remove(collection)


def new_objects(operation):
    before = set(bpy.data.objects)
    operation()
    return [obj for obj in bpy.data.objects if obj not in before]


def import_set(path):
    objects = new_objects(lambda: bpy.ops.import_scene.beetle_model(filepath=path))
    assert len(objects) == 1, f"the import made {len(objects)} objects"
    return objects[0]


def select_only(*objects):
    for obj in bpy.context.scene.objects:
        obj.select_set(obj in objects)
    bpy.context.view_layer.objects.active = objects[0]


def export_set(path, *objects):
    select_only(*objects)
    bpy.ops.export_scene.beetle_model(filepath=path)
    return path


def contents(where):
    """Each entry of a folder with its bytes (None for a folder)."""
    entries = {}
    for entry in os.listdir(where):
        path = os.path.join(where, entry)
        entries[entry] = open(path, "rb").read() if os.path.isfile(path) else None
    return entries


def loops_of(mesh):
    vertex = np.empty(len(mesh.loops), np.int32)
    mesh.loops.foreach_get("vertex_index", vertex)
    return vertex.reshape(-1, 3)


def corner_normals(mesh):
    if hasattr(mesh, "calc_normals_split"):
        mesh.calc_normals_split()
    normals = np.empty(3 * len(mesh.loops), np.float32)
    mesh.loops.foreach_get("normal", normals)
    return normals.reshape(-1, 3)


def world_corners(obj):
    """Each polygon's corners in world space, in loop order."""
    mesh = obj.data
    co = np.empty(3 * len(mesh.vertices), np.float32)
    mesh.vertices.foreach_get("co", co)
    matrix = np.array(obj.matrix_world)
    world = co.reshape(-1, 3) @ matrix[:3, :3].T + matrix[:3, 3]
    return world[loops_of(mesh)]


def unit(vectors):
    return vectors / np.linalg.norm(vectors, axis=1)[:, None]


def bits(array):
    return np.ascontiguousarray(array).view(np.uint32)


def obj_triangles(path):
    """The triangles of an OBJ file as (triangles, 3, 3) positions."""
    positions, faces = [], []
    for line in open(path, encoding="utf-8", errors="replace"):
        fields = line.split()
        if fields and fields[0] == "v":
            positions.append([float(x) for x in fields[1:4]])
        elif fields and fields[0] == "f":
            corners = [int(c.split("/")[0]) - 1 for c in fields[1:]]
            faces += [[corners[0], corners[k], corners[k + 1]] for k in range(1, len(corners) - 1)]
    return np.array(positions)[np.array(faces, int).reshape(-1, 3)]


def shape_of(triangles):
    """What any triangulation of the same surface shares: the triangles'
    count, their summed vector area and the corners they use."""
    a, b, c = triangles[:, 0], triangles[:, 1], triangles[:, 2]
    area = np.cross(b - a, c - a).sum(0) / 2
    corners = np.unique(np.round(triangles.reshape(-1, 3), 4), axis=0)
    return len(triangles), area, corners


class AddOnTest(unittest.TestCase):
    def setUp(self):
        clear_scene()

    def assertSameFiles(self, stem, want):
        """The set at `stem` holds the bytes of the set at `want`, file by
        file."""
        for extension in EXTENSIONS:
            with self.subTest(extension):
                self.assertEqual(open(stem + extension, "rb").read(),
                                 open(want + extension, "rb").read())

    def assertRefused(self, operation, message):
        """The operator reports an error with `message` and makes nothing."""
        before = len(bpy.data.objects), len(bpy.data.meshes)
        with self.assertRaises(RuntimeError) as raised:
            operation()
        self.assertIn(message, str(raised.exception))
        self.assertNotIn("Traceback", str(raised.exception))
        self.assertEqual((len(bpy.data.objects), len(bpy.data.meshes)), before)


# --- The tests -------------------------------------------------------------

def models(where):
    """The models that must import exactly and export byte for byte."""
    return {
        "cube apart": attributes_apart(make(where, "cube", "cube")),
        "sphere": make(where, "sphere", "24", "48", "sphere"),
        "torus": make(where, "torus", "40", "30", "torus"),
        "scatter": without_repeated_corners(make(where, "scatter", "2000", "5", "scatter")),
        "unreferenced records": with_unreferenced_records(make(where, "sphere", "6", "8", "u")),
        "normals not of length 1": with_normals_not_of_length_1(
            make(where, "torus", "12", "10", "n")),
        "double-sided triangles": with_double_sided_triangles(make(where, "cube", "d")),
        "header tail with NUL bytes": with_header_tail(make(where, "sphere", "4", "6", "h")),
        "no triangles": without_triangles(make(where, "cube", "z")),
    }


class ImportAndExport(AddOnTest):
    def test_import_equals_the_model(self):
        where = folder("import")
        for name, model in models(where).items():
            with self.subTest(name):
                clear_scene()
                path = model.write(os.path.join(where, "model"))
                obj = import_set(path)
                mesh = obj.data
                co = np.empty(3 * len(mesh.vertices), np.float32)
                mesh.vertices.foreach_get("co", co)
                np.testing.assert_array_equal(bits(co.reshape(-1, 3)),
                                              bits(model.vertices["position"]))
                corners = model.triangles["corners"][:, [0, 2, 1]]
                np.testing.assert_array_equal(loops_of(mesh), corners[:, :, 0])
                uv = np.empty(2 * len(mesh.loops), np.float32)
                mesh.uv_layers.active.data.foreach_get("uv", uv)
                records = corners[:, :, 1].ravel()
                np.testing.assert_array_equal(bits(uv.reshape(-1, 2)),
                                              bits(model.vertices["uv"][records]))
                want = unit(model.normals["normal"][records].astype(np.float64))
                cos = np.einsum("ij,ij->i", unit(corner_normals(mesh).astype(np.float64)), want)
                self.assertGreaterEqual(cos.min(initial=1.0), np.cos(np.radians(1.0)))

                # Placed as Blender's own importer places the converter's OBJ.
                subprocess.run([CONVERTER, path], check=True, capture_output=True)
                theirs = new_objects(lambda: bpy.ops.wm.obj_import(
                    filepath=os.path.join(where, "model.obj")))
                self.assertEqual(len(theirs), 1)
                ours, blenders = world_corners(obj), world_corners(theirs[0])
                if name == "double-sided triangles" and len(blenders) < len(ours):
                    # Blender's own importer keeps one face of the ones on the
                    # same vertices in 4.3 and later (3.4 keeps all): each
                    # face it kept is one of ours, placed alike.
                    faces = {tuple(np.round(face, 5).ravel()) for face in ours}
                    self.assertEqual([face for face in blenders
                                      if tuple(np.round(face, 5).ravel()) not in faces], [])
                    continue
                np.testing.assert_allclose(ours, blenders, rtol=0, atol=1e-5)

    def test_an_unedited_model_exports_byte_for_byte(self):
        where = folder("round-trip")
        for name, model in models(where).items():
            with self.subTest(name):
                clear_scene()
                path = model.write(os.path.join(where, "model"))
                obj = import_set(path)
                out = folder("round-trip", "out")
                export_set(os.path.join(out, "model.inf"), obj)
                for extension in EXTENSIONS:
                    with open(path[:-4] + extension, "rb") as a, \
                            open(os.path.join(out, "model" + extension), "rb") as b:
                        self.assertTrue(a.read() == b.read(), f"{name}: {extension} differs")

    def test_several_headers_import_at_once(self):
        where = folder("several")
        make(where, "cube", "a")
        make(where, "sphere", "4", "6", "b")
        objects = new_objects(lambda: bpy.ops.import_scene.beetle_model(
            directory=where, files=[{"name": "a.inf"}, {"name": "b.inf"}]))
        self.assertEqual(sorted(obj.name for obj in objects), ["a", "b"])

    def test_companions_follow_the_naming_rules(self):
        where = folder("naming", "m.d")
        make(where, "cube", "car")
        shutil.move(os.path.join(where, "car.inf"), os.path.join(where, "car.hi.inf"))
        obj = import_set(os.path.join(where, "car.hi.inf"))
        self.assertEqual(obj.name, "car")
        self.assertEqual(len(obj.data.vertices), 24)


class Edits(AddOnTest):
    """An edited model exports what the edit made: the geometry Blender's own
    OBJ exporter writes of the same mesh, and every face's value."""

    def edited(self, edit, *makers):
        where = folder("edits")
        objects = []
        values = set()
        for k, maker in enumerate(makers):
            model = maker(where)
            values |= set(int(v) for v in model.triangles["value"])
            objects.append(import_set(model.write(os.path.join(where, f"model{k}"))))
        obj = edit(objects)
        out = os.path.join(where, "out.inf")
        export_set(out, obj)
        written = Set(out[:-4])
        subprocess.run([CONVERTER, out], check=True, capture_output=True)
        select_only(obj)
        blender_obj = os.path.join(where, "blender.obj")
        bpy.ops.wm.obj_export(filepath=blender_obj, export_selected_objects=True,
                              export_triangulated_mesh=True, export_uv=False,
                              export_normals=False, export_materials=False)
        ours, theirs = shape_of(obj_triangles(out[:-4] + ".obj")), shape_of(
            obj_triangles(blender_obj))
        self.assertEqual(ours[0], theirs[0])
        np.testing.assert_allclose(ours[1], theirs[1], rtol=1e-4, atol=1e-4)
        np.testing.assert_allclose(ours[2], theirs[2], rtol=0, atol=2e-4)
        return written, values

    @staticmethod
    def in_bmesh(obj, change):
        bm = bmesh.new()
        bm.from_mesh(obj.data)
        change(bm)
        bm.to_mesh(obj.data)
        bm.free()
        return obj

    def test_delete_faces(self):
        written, values = self.edited(lambda objs: self.in_bmesh(
            objs[0], lambda bm: bmesh.ops.delete(bm, geom=list(bm.faces)[:20], context="FACES")),
            lambda w: make(w, "sphere", "12", "16", "s"))
        self.assertTrue(set(written.triangles["value"]) <= values)
        self.assertEqual(len(written.triangles), len(values) - 20)

    def test_move_a_vertex(self):
        def move(objs):
            objs[0].data.vertices[5].co.x += 0.25
            return objs[0]
        written, values = self.edited(move, lambda w: make(w, "torus", "12", "10", "t"))
        self.assertEqual(sorted(written.triangles["value"]), sorted(values))

    def test_subdivide(self):
        def subdivide(bm):
            bmesh.ops.subdivide_edges(bm, edges=list(bm.edges), cuts=1, use_grid_fill=True)
        written, values = self.edited(lambda objs: self.in_bmesh(objs[0], subdivide),
                                      lambda w: make(w, "cube", "c"))
        self.assertEqual(len(written.triangles), 4 * len(values))
        self.assertEqual(set(written.triangles["value"]), values)

    def test_extrude(self):
        def extrude(bm):
            faces = list(bm.faces)[:4]
            made = bmesh.ops.extrude_face_region(bm, geom=faces)
            moved = [v for v in made["geom"] if isinstance(v, bmesh.types.BMVert)]
            bmesh.ops.translate(bm, vec=(0, 0, 0.5), verts=moved)
        written, values = self.edited(lambda objs: self.in_bmesh(objs[0], extrude),
                                      lambda w: make(w, "sphere", "8", "12", "e"))
        self.assertTrue(set(written.triangles["value"]) <= values)
        self.assertGreater(len(written.triangles), len(values))

    def test_extruded_faces_take_no_corner_average(self):
        # The viewport's extrusion of the cube's top, pushed in: its faces
        # have their own corners, so that the new faces meet the old only at
        # edges of one face. Up to 4.3 the new fans took the cube's corner
        # average (±0.577, ±0.577, ±0.577), which no face of the box has.
        def extrude(objs):
            obj = objs[0]
            select_only(obj)
            bpy.ops.object.mode_set(mode="EDIT")
            bm = bmesh.from_edit_mesh(obj.data)
            top = max(face.normal.z for face in bm.faces)
            for face in bm.faces:
                face.select_set(face.normal.z > top - 1e-6)
            bmesh.update_edit_mesh(obj.data)
            bpy.ops.mesh.extrude_region_shrink_fatten(TRANSFORM_OT_shrink_fatten={"value": -1})
            bpy.ops.object.mode_set(mode="OBJECT")
            return obj
        written, _ = self.edited(extrude, lambda w: make(w, "cube", "x"))
        self.assertGreater(len(written.triangles), 12)
        normals = written.normals["normal"]
        averaged = (np.abs(np.abs(normals) - 1 / np.sqrt(3)) < 1e-3).all(1)
        self.assertEqual(np.flatnonzero(averaged).tolist(), [])

    def test_join_two_models(self):
        def join(objs):
            select_only(*objs)
            bpy.ops.object.join()
            return bpy.context.view_layer.objects.active
        written, values = self.edited(join, lambda w: make(w, "cube", "j"),
                                      lambda w: make(w, "sphere", "4", "6", "k"))
        self.assertEqual(len(written.triangles), 12 + len(Set(
            os.path.join(SCRATCH, "edits", "k")).triangles))

    def test_a_quad_and_a_pentagon_made_in_blender(self):
        def made(objs):
            mesh = bpy.data.meshes.new("made")
            mesh.from_pydata([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0),
                              (3, 0, 0), (3.5, 1, 0), (2.5, 2, 0), (1.8, 1, 0)], [],
                             [(0, 1, 2, 3), (4, 5, 6, 7, 8)])
            obj = bpy.data.objects.new("made", mesh)
            bpy.context.collection.objects.link(obj)
            return obj
        written, _ = self.edited(made, lambda w: make(w, "cube", "q"))
        self.assertEqual(len(written.triangles), 2 + 3)
        self.assertEqual(set(written.triangles["value"]), {0})


class BadFiles(AddOnTest):
    def broken(self, change, stem="bad"):
        where = folder("bad")
        model = make(where, "sphere", "4", "6", stem)
        path = os.path.join(where, stem + ".inf")
        change(model, path)
        return path

    def test_refused_with_a_message_and_nothing_made(self):
        def truncate(extension, by=1):
            def change(model, path):
                name = path[:-4] + extension
                os.truncate(name, os.path.getsize(name) - by)
            return change

        def remove(extension):
            return lambda model, path: os.remove(path[:-4] + extension)

        def header(data):
            def change(model, path):
                with open(path, "wb") as f:
                    f.write(data)
            return change

        def index_past_the_records(model, path):
            model.triangles["corners"][3, 1, 0] = len(model.vertices)
            model.write(path[:-4])

        cases = {
            "missing header": (remove(".inf"), "cannot open it"),
            "empty header": (header(b""), "it is empty: a header holds at least 8 bytes"),
            "short header": (header(b"1234567"), "shorter than the 8 bytes of a header"),
            "missing .ver": (remove(".ver"), "bad.ver: cannot open it"),
            "short .ver": (truncate(".ver"), "bad.ver: it holds"),
            "missing .tri": (remove(".tri"), "bad.tri: cannot open it"),
            "short .tri": (truncate(".tri"), "bad.tri: it holds"),
            "index past the records": (index_past_the_records, "names a record past the"),
            "counts far beyond the files": (
                header(np.array([2**32 - 1, 2**32 - 1], "<u4").tobytes()), "bad.ver: it holds"),
        }
        for name, (change, message) in cases.items():
            with self.subTest(name):
                path = self.broken(change)
                self.assertRefused(lambda: bpy.ops.import_scene.beetle_model(filepath=path),
                                   message)

    def test_what_is_not_a_file_is_refused_unopened(self):
        def in_the_way(extension, make_it):
            def change(model, path):
                name = path[:-4] + extension
                os.remove(name)
                make_it(name)
            return change

        cases = {
            # Opened for reading, a FIFO would block the import for ever.
            "a FIFO as the .ver": (in_the_way(".ver", os.mkfifo),
                                   "bad.ver: it is a FIFO, not a file"),
            "a folder as the .tri": (in_the_way(".tri", os.mkdir),
                                     "bad.tri: it is a folder, not a file"),
            "a folder as the header": (in_the_way(".inf", os.mkdir),
                                       "bad.inf: it is a folder, not a file"),
        }
        for name, (change, message) in cases.items():
            with self.subTest(name):
                clear_scene()
                path = self.broken(change)
                self.assertRefused(lambda: bpy.ops.import_scene.beetle_model(filepath=path),
                                   message)

    def test_a_name_that_is_not_utf8_is_refused(self):
        where = folder("bad")
        # "bäd" in Latin-1: its file system name is not UTF-8.
        path = make(where, "cube", "cube").write(os.path.join(where, os.fsdecode(b"b\xe4d")))
        clear_scene()
        self.assertRefused(lambda: bpy.ops.import_scene.beetle_model(filepath=path),
                           "b\\xe4d.inf: its name is not valid UTF-8")

    def test_without_normals_it_imports_with_a_warning(self):
        for change in (lambda m, p: os.remove(p[:-4] + ".nor"),
                       lambda m, p: os.truncate(p[:-4] + ".nor", 12)):
            clear_scene()
            obj = import_set(self.broken(change))
            self.assertFalse(obj.data.has_custom_normals)
            self.assertEqual(len(obj.data.vertices), 35)

    def test_a_triangle_with_a_repeated_corner_is_left_out(self):
        def repeat(model, path):
            model.triangles["corners"][0, 1, 0] = model.triangles["corners"][0, 0, 0]
            model.write(path[:-4])
        path = self.broken(repeat)
        obj = import_set(path)
        self.assertEqual(len(obj.data.polygons), len(Set(path[:-4]).triangles) - 1)

    def test_triangles_with_a_repeated_corner_are_written_back(self):
        where = folder("repeated")
        model = make(where, "sphere", "6", "8", "car")
        for t in (0, 5, 17):
            model.triangles["corners"][t, 1, 0] = model.triangles["corners"][t, 0, 0]
        path = model.write(os.path.join(where, "car"))
        obj = import_set(path)
        self.assertEqual(len(obj.data.polygons), len(model.triangles) - 3)
        out = folder("repeated", "out")
        export_set(os.path.join(out, "car.inf"), obj)
        self.assertSameFiles(os.path.join(out, "car"), path[:-4])
        # A corner moved: that triangle is no longer there to be written.
        corner = int(model.triangles["corners"][5, 2, 0])
        obj.data.vertices[corner].co.x += 1
        out = folder("repeated", "moved")
        written = Set(export_set(os.path.join(out, "car.inf"), obj)[:-4])
        self.assertEqual(len(written.triangles), len(model.triangles) - 1)

    def test_a_failed_export_leaves_the_old_set_as_it_was(self):
        def folder_in_the_way(out):
            os.remove(os.path.join(out, "car.nor"))
            os.mkdir(os.path.join(out, "car.nor"))

        def tri_cannot_be_put_in_place(operation):
            replace = os.replace

            def failing(source, target):
                if target.endswith("car.tri"):
                    raise PermissionError(13, "Permission denied")
                replace(source, target)
            os.replace = failing
            try:
                operation()
            finally:
                os.replace = replace

        cases = {
            "a folder in the way of the .nor": (
                folder_in_the_way, lambda operation: operation(),
                "car.nor: it is a folder, not a file; nothing was written"),
            "the .tri cannot be put in place": (
                lambda out: None, tri_cannot_be_put_in_place,
                "car.tri: cannot put it in place (Permission denied); nothing was written"),
        }
        for name, (arrange, around, message) in cases.items():
            with self.subTest(name):
                clear_scene()
                where = folder("failed-export")
                obj = import_set(make(where, "cube", "cube").write(os.path.join(where, "cube")))
                out = folder("failed-export", "out")
                make(out, "sphere", "4", "6", "car")
                arrange(out)
                before = contents(out)
                around(lambda: self.assertRefused(
                    lambda: export_set(os.path.join(out, "car.inf"), obj), message))
                self.assertEqual(contents(out), before)

    def test_a_model_of_more_than_65536_records_is_not_written(self):
        where = folder("large")
        obj = import_set(make(where, "torus", "256", "257", "large").write(
            os.path.join(where, "large")))
        out = folder("large", "out")
        self.assertRefused(lambda: export_set(os.path.join(out, "large.inf"), obj),
                           "the model needs 65792 vertices; a model file set holds at most 65536")
        self.assertEqual(os.listdir(out), [])


def addon():
    """The add-on's module, as this Blender installed it."""
    return sys.modules["bl_ext.user_default.io_scene_beetle" if INSTALLED == "extension"
                       else "io_scene_beetle"]


def one_of_two_collected(where, name):
    """Two models imported, the first of them also in a new collection `name`:
    the first, and the collection."""
    where = folder(where)
    first = import_set(make(where, "cube", "a").write(os.path.join(where, "a")))
    import_set(make(where, "sphere", "4", "6", "b").write(os.path.join(where, "b")))
    chosen = bpy.data.collections.new(name)
    bpy.context.scene.collection.children.link(chosen)
    chosen.objects.link(first)
    return first, chosen


class WhereAndHow(AddOnTest):
    def test_the_export_starts_where_the_model_came_from(self):
        where = folder("start")
        path = make(where, "cube", "car").write(os.path.join(where, "car"))
        obj = import_set(path)
        self.assertEqual(addon().start_path(bpy.context), path)
        other = bpy.data.objects.new("other", bpy.data.meshes.new("other"))
        bpy.context.collection.objects.link(other)
        select_only(other)
        self.assertEqual(addon().start_path(bpy.context), "")
        select_only(obj)
        self.assertEqual(addon().start_path(bpy.context), path)

    def test_an_export_keeps_another_sets_companions_unless_told(self):
        where = folder("other-set", "dots")
        path = make(where, "cube", "car").write(os.path.join(where, "car"))
        obj = import_set(path)
        before = contents(where)
        # car.hi.inf names car.ver, car.nor and car.tri too.
        hi = os.path.join(where, "car.hi.inf")
        select_only(obj)
        with self.assertRaises(RuntimeError) as raised:
            bpy.ops.export_scene.beetle_model(filepath=hi)
        self.assertIn("its set is also", str(raised.exception))
        self.assertEqual(contents(where), before)
        bpy.ops.export_scene.beetle_model(filepath=hi, replace_other_sets=True)
        self.assertTrue(os.path.isfile(hi))

    def test_an_export_from_edit_mode_returns_to_edit_mode(self):
        where = folder("edit-mode")
        obj = import_set(make(where, "cube", "car").write(os.path.join(where, "car")))
        select_only(obj)
        bpy.ops.object.mode_set(mode="EDIT")
        out = folder("edit-mode", "out")
        bpy.ops.export_scene.beetle_model(filepath=os.path.join(out, "car.inf"))
        self.assertEqual(bpy.context.object.mode, "EDIT")
        self.assertEqual(sorted(os.listdir(out)), ["car.inf", "car.nor", "car.tri", "car.ver"])

    def test_modifiers_and_shape_keys_apply_only_when_asked(self):
        def arrayed(obj):
            obj.modifiers.new("twice", "ARRAY").count = 2

        def keyed(obj):
            obj.shape_key_add(name="Basis")
            key = obj.shape_key_add(name="moved")
            key.data[0].co.x += 1
            key.value = 1

        where = folder("modified")
        path = make(where, "cube", "car").write(os.path.join(where, "car"))
        original = Set(path[:-4])
        for name, change, apply, triangles, moved in [
                ("array, applied", arrayed, True, 24, False),
                ("array, not applied", arrayed, False, 12, False),
                ("shape key, applied", keyed, True, 12, True),
                ("shape key, not applied", keyed, False, 12, False)]:
            with self.subTest(name):
                clear_scene()
                obj = import_set(path)
                change(obj)
                out = folder("modified", "out")
                select_only(obj)
                bpy.ops.export_scene.beetle_model(filepath=os.path.join(out, "car.inf"),
                                                  use_mesh_modifiers=apply)
                written = Set(os.path.join(out, "car"))
                self.assertEqual(len(written.triangles), triangles)
                x = written.vertices["position"][0, 0]
                self.assertEqual(x, original.vertices["position"][0, 0] + (1 if moved else 0))
                if triangles == 12 and not moved:
                    self.assertEqual(written.vertices.tobytes(), original.vertices.tobytes())

    def test_a_batch_says_what_it_left_out(self):
        summary = addon().batch_summary
        self.assertEqual(summary(3, 3, 0), "Imported 3 of 3 models")
        self.assertEqual(summary(2, 3, 1), "Imported 2 of 3 models; 1 triangle with a repeated "
                                           "corner left out (each model's count is in the Info "
                                           "log)")
        self.assertEqual(summary(3, 3, 9), "Imported 3 of 3 models; 9 triangles with a repeated "
                                           "corner left out (each model's count is in the Info "
                                           "log)")

    def test_an_export_of_a_collection_takes_its_meshes(self):
        first, chosen = one_of_two_collected("collection", "Chosen")
        out = folder("collection", "out")
        path = os.path.join(out, "car.inf")
        # As a Collection Exporter runs the operator: whatever is selected.
        bpy.ops.export_scene.beetle_model(filepath=path, collection=chosen.name)
        written = Set(path[:-4])
        self.assertEqual(len(written.triangles), len(first.data.polygons))

    @unittest.skipUnless("exporters" in bpy.types.Collection.bl_rna.properties,
                         "Collection Exporters came with 4.2")
    def test_a_collection_exporter_writes_the_collection(self):
        first, chosen = one_of_two_collected("exporter", "Exported")
        layer = bpy.context.view_layer.layer_collection.children[chosen.name]
        bpy.context.view_layer.active_layer_collection = layer
        bpy.ops.collection.exporter_add(name="IO_FH_beetle_model")
        out = folder("exporter", "out")
        path = os.path.join(out, "car.inf")
        chosen.exporters[0].export_properties.filepath = path
        bpy.ops.collection.exporter_export(index=0)
        self.assertEqual(len(Set(path[:-4]).triangles), len(first.data.polygons))


def values_module():
    import importlib
    return importlib.import_module(addon().__name__ + ".face_values")


class Values(AddOnTest):
    def test_a_value_is_written_in_decimal_or_after_0x(self):
        parse = values_module().parse_value
        for text, value in [("0", 0), ("4294967295", 0xFFFFFFFF), ("0xFFFFFFFF", 0xFFFFFFFF),
                            ("0x80000001", 0x80000001), (" 0X2a ", 42), ("007", 7),
                            ("4294967296", None), ("0x100000000", None), ("-1", None),
                            ("+1", None), ("0x", None), ("", None), ("1e3", None),
                            ("0x-1", None), ("twelve", None)]:
            with self.subTest(text):
                self.assertEqual(parse(text), value)

    def test_only_the_value_shows_in_the_attribute_list(self):
        where = folder("listed")
        obj = import_set(make(where, "cube", "car").write(os.path.join(where, "car")))
        listed = {a.name for a in obj.data.attributes if not a.name.startswith(".")}
        self.assertIn("beetle_value", listed)
        self.assertFalse({n for n in listed if n.startswith("beetle_")} - {"beetle_value"})

    def test_a_mesh_of_an_earlier_version_still_exports_byte_for_byte(self):
        where = folder("former-names")
        path = make(where, "sphere", "6", "8", "car").write(os.path.join(where, "car"))
        obj = import_set(path)
        for name in (".beetle_record", ".beetle_record_uv", ".beetle_record_normal"):
            obj.data.attributes[name].name = name[1:]
        out = folder("former-names", "out")
        export_set(os.path.join(out, "car.inf"), obj)
        self.assertSameFiles(os.path.join(out, "car"), path[:-4])

    def test_select_and_set_a_value_in_edit_mode(self):
        where = folder("set-value")
        model = make(where, "cube", "car")
        model.triangles["value"][[3, 7]] = 0x80000001
        obj = import_set(model.write(os.path.join(where, "car")))
        select_only(obj)
        bpy.ops.object.mode_set(mode="EDIT")
        bpy.ops.mesh.beetle_value_select(value="0x80000001")
        chosen = [f.index for f in bmesh.from_edit_mesh(obj.data).faces if f.select]
        self.assertEqual(chosen, [3, 7])
        bpy.ops.mesh.beetle_value_set(value="4294967295")
        self.assertIn((0xFFFFFFFF, 2), values_module().value_counts(obj.data))
        bpy.ops.object.mode_set(mode="OBJECT")
        out = folder("set-value", "out")
        written = Set(export_set(os.path.join(out, "car.inf"), obj)[:-4])
        want = model.triangles["value"].copy()
        want[[3, 7]] = 0xFFFFFFFF
        self.assertEqual(written.triangles["value"].tolist(), want.tolist())

    def test_a_value_out_of_range_is_refused(self):
        where = folder("bad-value")
        obj = import_set(make(where, "cube", "car").write(os.path.join(where, "car")))
        select_only(obj)
        bpy.ops.object.mode_set(mode="EDIT")
        self.assertRefused(lambda: bpy.ops.mesh.beetle_value_set(value=" 0x100000000"),
                           "'0x100000000' is not a triangle value: write 0 to 4294967295, or "
                           "0x0 to 0xFFFFFFFF")

    def test_colour_by_value_and_back(self):
        where = folder("colours")
        model = make(where, "cube", "car")
        model.triangles["value"] = [0] * 6 + [5] * 6
        obj = import_set(model.write(os.path.join(where, "car")))
        select_only(obj)
        bpy.ops.mesh.beetle_value_colours()
        attribute = obj.data.color_attributes.get("beetle value colours")
        self.assertIsNotNone(attribute)
        colours = np.empty(4 * len(obj.data.loops), np.float32)
        attribute.data.foreach_get("color", colours)
        self.assertEqual(len({tuple(c) for c in colours.reshape(-1, 4).round(3)}), 2)
        bpy.ops.mesh.beetle_value_colours()
        self.assertIsNone(obj.data.color_attributes.get("beetle value colours"))


def listed():
    """The values' list as the panel shows it: (hexadecimal, decimal, faces,
    selected faces) per row, after the scene is brought up to date."""
    bpy.context.view_layer.update()
    addon().refresh_values(bpy.context)
    wm = bpy.context.window_manager
    return [(item.name, item.decimal, item.faces, item.selected) for item in wm.beetle_values]


class Recorder:
    """A layout that records the operators drawn on it."""

    def __init__(self):
        self.drawn = []

    def operator(self, idname, **options):
        self.drawn.append(idname)

    def label(self, text="", **options):
        self.drawn.append(text)

    def column(self, **options):
        return self

    def separator(self):
        pass


def byte_colour(rgb):
    return tuple(int(c * 255 + 0.5) for c in rgb)


class ValueList(AddOnTest):
    def test_every_value_is_listed_with_its_counts(self):
        where = folder("sixty")
        model = make(where, "sphere", "8", "12", "car")
        count = len(model.triangles)
        self.assertGreaterEqual(count, 120)
        model.triangles["value"] = 0xDEADBE00 + np.arange(count) % 60
        obj = import_set(model.write(os.path.join(where, "car")))
        select_only(obj)
        rows = listed()
        self.assertEqual([row[0] for row in rows], [f"0x{0xDEADBE00 + k:08X}" for k in range(60)])
        self.assertEqual(rows[59][1], str(0xDEADBE00 + 59))
        self.assertEqual(sum(row[2] for row in rows), count)
        # Typed text finds values by their hexadecimal or decimal digits.
        from types import SimpleNamespace
        ui_list = addon().MESH_UL_beetle_values
        wm = bpy.context.window_manager
        for typed, want in [("dead", 60), ("BE3B", 1), (str(0xDEADBE00 + 7), 1), ("zz", 0)]:
            with self.subTest(typed):
                fake = SimpleNamespace(filter_name=typed, sort_by_faces=False,
                                       bitflag_filter_item=1 << 30)
                flags, order = ui_list.filter_items(fake, bpy.context, wm, "beetle_values")
                self.assertEqual(sum(1 for f in flags if f), want)
        fake = SimpleNamespace(filter_name="", sort_by_faces=True, bitflag_filter_item=1 << 30)
        flags, order = ui_list.filter_items(fake, bpy.context, wm, "beetle_values")
        most = max(rows, key=lambda row: row[2])
        self.assertEqual(order[[row[0] for row in rows].index(most[0])], 0)

    def test_the_selection_says_what_it_holds(self):
        where = folder("selection")
        model = make(where, "cube", "car")
        model.triangles["value"] = [0x400] * 4 + [7] * 8
        obj = import_set(model.write(os.path.join(where, "car")))
        select_only(obj)
        bpy.ops.object.mode_set(mode="EDIT")
        wm = bpy.context.window_manager
        bpy.ops.mesh.beetle_value_select(value="1024")
        self.assertEqual(listed(), [("0x00000007", "7", 8, 0), ("0x00000400", "1024", 4, 4)])
        self.assertEqual(wm.beetle_selection, "4 selected faces: 0x00000400 (1024)")
        bpy.ops.mesh.select_all(action="SELECT")
        self.assertEqual([row[3] for row in listed()], [8, 4])
        self.assertEqual(wm.beetle_selection, "12 selected faces: 2 values")
        bpy.ops.mesh.select_all(action="DESELECT")
        listed()
        self.assertEqual(wm.beetle_selection, "No face selected")
        bpy.ops.object.mode_set(mode="OBJECT")

    def test_the_menus_draw_the_operators(self):
        package = addon().__name__
        for menu, operator, label in [
                ("VIEW3D_MT_select_edit_mesh", "mesh.beetle_value_select",
                 "Select by Beetle Value"),
                ("VIEW3D_MT_edit_mesh_faces", "mesh.beetle_value_set", "Set Beetle Value")]:
            with self.subTest(menu):
                drawn = getattr(bpy.types, menu)._dyn_ui_initialize()
                ours = [draw for draw in drawn if draw.__module__ == package]
                self.assertEqual(len(ours), 1)
                recorder = Recorder()
                ours[0](types_namespace(layout=recorder), bpy.context)
                self.assertEqual(recorder.drawn, [operator])
                # F3 search finds it by the label the menu shows.
                self.assertEqual(getattr(bpy.ops.mesh, operator[5:]).get_rna_type().name, label)

    def test_the_preferences_say_where_the_values_are(self):
        recorder = Recorder()
        addon().BeetlePreferences.draw(types_namespace(layout=recorder), bpy.context)
        said = " ".join(recorder.drawn)
        for place in ("sidebar (N) > Beetle", "Properties > Data > Beetle Values",
                      "Select by Beetle Value", "Set Beetle Value"):
            self.assertIn(place, said)

    def test_a_value_s_colour_is_the_page_s_from_the_value_alone(self):
        # tests/value_colours.tsv holds the cases of the rule the page follows
        # too.
        table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                             "value_colours.tsv")
        cases = 0
        for line in open(table, encoding="utf-8"):
            if not line.strip() or line.startswith("#"):
                continue
            value, colour = line.rstrip("\n").split("\t")[:2]
            with self.subTest(value):
                made = "#%02x%02x%02x" % byte_colour(values_module().colour_of(int(value, 16)))
                self.assertEqual(made, colour)
            cases += 1
        self.assertGreater(cases, 5)

    def test_after_set_the_colours_follow_the_value(self):
        where = folder("colour-follows")
        model = make(where, "cube", "car")
        model.triangles["value"] = [3] * 12
        obj = import_set(model.write(os.path.join(where, "car")))
        select_only(obj)
        bpy.ops.mesh.beetle_value_colours()
        bpy.ops.object.mode_set(mode="EDIT")
        bpy.ops.mesh.select_all(action="DESELECT")
        bm = bmesh.from_edit_mesh(obj.data)
        bm.faces.ensure_lookup_table()
        for k in (0, 1):
            bm.faces[k].select_set(True)
        bpy.ops.mesh.beetle_value_set(value="0x80000001")
        bpy.ops.object.mode_set(mode="OBJECT")
        colours = corner_colours(obj.data).reshape(-1, 3, 3)
        rule = values_module().colour_of
        self.assertEqual({tuple(c) for c in colours[:2].reshape(-1, 3)},
                         {byte_colour(rule(0x80000001))})
        self.assertEqual({tuple(c) for c in colours[2:].reshape(-1, 3)}, {byte_colour(rule(3))})
        # The same value has the same colour in another model, whatever else
        # it holds.
        other = make(where, "sphere", "4", "6", "other")
        other.triangles["value"] = 0x80000001
        other.triangles["value"][0] = 12345
        second = import_set(other.write(os.path.join(where, "other")))
        select_only(second)
        bpy.ops.mesh.beetle_value_colours()
        self.assertIn(byte_colour(rule(0x80000001)),
                      {tuple(c) for c in corner_colours(second.data)})


def types_namespace(**fields):
    from types import SimpleNamespace
    return SimpleNamespace(**fields)


def corner_colours(mesh):
    """The values' colour attribute as bytes, (corners, 3)."""
    attribute = mesh.color_attributes.get("beetle value colours")
    colours = np.empty(4 * len(mesh.loops), np.float32)
    attribute.data.foreach_get("color_srgb", colours)
    return (colours.reshape(-1, 4)[:, :3] * 255 + 0.5).astype(np.int64)


class ExportSaysAndKeeps(AddOnTest):
    def test_an_export_says_what_it_wrote(self):
        where = folder("says")
        model = make(where, "cube", "car")
        obj = import_set(model.write(os.path.join(where, "car")))
        out = folder("says", "out")
        printed = printed_by(lambda: export_set(os.path.join(out, "car.inf"), obj))
        self.assertIn(f"Wrote car.inf: {len(model.vertices)} vertices, "
                      f"{len(model.triangles)} triangles", printed)

    def test_the_axis_conversion_applied_still_exports_byte_for_byte(self):
        where = folder("applied")
        for name, model in models(where).items():
            with self.subTest(name):
                clear_scene()
                path = model.write(os.path.join(where, "model"))
                obj = import_set(path)  # turned from Y up to Z up
                select_only(obj)
                bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
                self.assertTrue(np.allclose(np.array(obj.matrix_world), np.eye(4)))
                out = folder("applied", "out")
                export_set(os.path.join(out, "model.inf"), obj)
                self.assertSameFiles(os.path.join(out, "model"), path[:-4])


def printed_by(operation):
    """What `operation` prints on standard output, where Blender's reports
    go in background mode."""
    import ctypes
    import tempfile
    libc = ctypes.CDLL(None)
    sys.stdout.flush()
    libc.fflush(None)
    with tempfile.TemporaryFile() as caught:
        kept = os.dup(1)
        os.dup2(caught.fileno(), 1)
        try:
            operation()
        finally:
            sys.stdout.flush()
            libc.fflush(None)
            os.dup2(kept, 1)
            os.close(kept)
        caught.seek(0)
        return caught.read().decode("utf-8", "replace")


def main():
    if INSTALLED == "extension":
        # Installed and enabled by `blender --command extension install-file`;
        # a factory start-up enables it again.
        bpy.ops.preferences.addon_enable(module="bl_ext.user_default.io_scene_beetle")
    else:
        bpy.ops.preferences.addon_install(filepath=ZIP, overwrite=True)
        bpy.ops.preferences.addon_enable(module="io_scene_beetle")
    result = unittest.main(argv=["test_addon"], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)


main()
