# SPDX-License-Identifier: MIT
"""The add-on's model file set module outside Blender, with plain pytest:

    python3 -m pytest blender/tests/test_model_files.py

model_files.py needs only numpy; it is loaded by its path, since the
package's __init__ needs Blender."""

import importlib.util
import os
import stat

import numpy as np
import pytest

_HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "model_files", os.path.join(_HERE, "..", "io_scene_beetle", "model_files.py"))
mf = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mf)


def triangle_model(tail=b""):
    """Three records and one triangle, every value its own."""
    return mf.Model(
        positions=np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], np.float32),
        uvs=np.array([[0, 0], [1, 0], [0, 1]], np.float32),
        normals=np.array([[0, 0, 1], [0, 0, 1], [0, 0, -1]], np.float32),
        position_indices=np.array([[0, 1, 2]], np.uint16),
        record_indices=np.array([[2, 1, 0]], np.uint16),
        values=np.array([0xDEADBEEF], np.uint32),
        header_tail=tail)


def write_files(folder, stem, files):
    for extension, data in files.items():
        with open(os.path.join(folder, stem + extension), "wb") as f:
            f.write(data)
    return os.path.join(folder, stem + mf.INF)


def contents(folder):
    found = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        found[name] = open(path, "rb").read() if os.path.isfile(path) else "folder"
    return found


def _table(name, fields):
    """The rows of a table of cases in tests/, shared with the C++ tests:
    tab-separated, its last field what the case is."""
    table = os.path.join(_HERE, "..", "..", "tests", name)
    with open(table, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip() and line[0] != "#"]
    assert len(rows) > 10 and all(len(row) == fields for row in rows), table
    return rows


# How a header's path names its set: the folder as given, the base name and
# the .ver as given (the add-on opens the paths as they are given).
@pytest.mark.parametrize("path, folder, base, ver", [
    pytest.param(path, given, base, ver, id=what)
    for path, _, given, base, _, ver, what in _table("model_names.tsv", 7)])
def test_companions_are_named_as_the_converter_names_them(path, folder, base, ver):
    assert mf.folder_of(path) == folder
    assert mf.base_name_of(path) == base
    assert mf.companion_of(path, mf.VER) == ver


def test_a_set_reads_back_as_it_was_written(tmp_path):
    model = triangle_model(tail=b"kept bytes")
    paths = mf.write_model(str(tmp_path / "car.inf"), model)
    assert list(paths) == list(mf.EXTENSIONS)
    back = mf.read_model(str(tmp_path / "car.inf"))
    for field in ("positions", "uvs", "normals", "position_indices", "record_indices", "values"):
        np.testing.assert_array_equal(getattr(back, field), getattr(model, field), field)
    assert back.header_tail == b"kept bytes"
    assert back.warnings == []
    assert (tmp_path / "car.inf").read_bytes()[:8] == np.array([3, 1], "<u4").tobytes()
    assert stat.S_IMODE(os.stat(tmp_path / "car.tri").st_mode) == 0o644 & ~_umask()


def test_a_missing_or_short_normal_file_leaves_the_model_without_normals(tmp_path):
    files = mf.encode_model(triangle_model())
    for case, nor in (("missing", None), ("short", files[mf.NOR][:-1])):
        set_files = {e: d for e, d in files.items() if e != mf.NOR}
        if nor is not None:
            set_files[mf.NOR] = nor
        header = write_files(tmp_path, case, set_files)
        model = mf.read_model(header)
        assert model.normals is None, case
        assert len(model.warnings) == 1 and "no normals of its own" in model.warnings[0], case


@pytest.mark.parametrize("change, message", [
    (lambda f: f.update({mf.INF: b""}), "car.inf: it is empty: a header holds at least 8 bytes"),
    (lambda f: f.update({mf.INF: b"1234567"}), "shorter than the 8 bytes of a header"),
    (lambda f: f.update({mf.VER: f[mf.VER][:-1]}), "car.ver: it holds 2 vertex records"),
    (lambda f: f.update({mf.TRI: b""}), "car.tri: it holds 0 triangle records"),
    (lambda f: f.pop(mf.VER), "car.ver: cannot open it"),
    (lambda f: f.update({mf.TRI: f[mf.TRI][:4] + b"\x03\x00" + f[mf.TRI][6:]}),
     "car.tri: triangle 0 names a record past the 3 of the model"),
])
def test_a_set_that_cannot_be_read_is_refused_naming_its_file(tmp_path, change, message):
    files = mf.encode_model(triangle_model())
    change(files)
    header = write_files(tmp_path, "car", files)
    with pytest.raises(mf.ModelError, match=message.replace(".", r"\.")):
        mf.read_model(header)


def test_what_is_not_a_file_is_refused_before_it_is_opened(tmp_path):
    files = mf.encode_model(triangle_model())
    header = write_files(tmp_path, "car", {e: d for e, d in files.items() if e != mf.VER})
    os.mkfifo(tmp_path / "car.ver")  # opened for reading, it would block
    with pytest.raises(mf.ModelError, match=r"car\.ver: it is a FIFO, not a file"):
        mf.read_model(header)


@pytest.mark.parametrize("tail, kept", [(1 << 20, True), ((1 << 20) + 1, False)])
def test_a_header_tail_is_kept_up_to_a_mebibyte(tmp_path, tail, kept):
    files = mf.encode_model(triangle_model(b"t" * tail))
    model = mf.read_model(write_files(str(tmp_path), "car", files))
    assert len(model.header_tail) == (tail if kept else 0)
    assert any("more than 1 MiB after the counts" in w for w in model.warnings) != kept


def test_only_the_counted_records_are_read(tmp_path):
    files = mf.encode_model(triangle_model())
    for extension in (mf.VER, mf.NOR, mf.TRI):
        files[extension] += b"\xff" * 4096
    model = mf.read_model(write_files(str(tmp_path), "car", files))
    assert model.positions.shape == (3, 3) and model.values.tolist() == [0xDEADBEEF]


@pytest.mark.parametrize("target", ["elsewhere.conf", "nowhere.conf"])
def test_nothing_is_written_through_a_link(tmp_path, target):
    (tmp_path / "elsewhere.conf").write_bytes(b"volume=7")
    os.symlink(target, tmp_path / "car.nor")
    with pytest.raises(mf.ModelError,
                       match=r"car\.nor: it is a link: remove it or write elsewhere"):
        mf.write_model(str(tmp_path / "car.inf"), triangle_model())
    assert (tmp_path / "elsewhere.conf").read_bytes() == b"volume=7"
    assert sorted(os.listdir(tmp_path)) == ["car.nor", "elsewhere.conf"]


def test_another_sets_companions_are_kept_unless_told(tmp_path):
    folder = tmp_path / "dots"
    folder.mkdir()
    mf.write_model(str(folder / "car.inf"), triangle_model(b"the first"))
    before = contents(str(folder))
    # "car.hi.inf" names car.ver, car.nor and car.tri too.
    with pytest.raises(mf.ModelError, match=r"car\.ver: its set is also .*car\.inf's"):
        mf.write_model(str(folder / "car.hi.inf"), triangle_model(b"the second"))
    assert contents(str(folder)) == before
    mf.write_model(str(folder / "car.hi.inf"), triangle_model(b"the second"), replace_others=True)
    assert (folder / "car.hi.inf").read_bytes()[8:] == b"the second"


def _escaped_names():
    """The cases of the rule every front end shows names by."""
    return [pytest.param(bytes.fromhex(raw).decode("utf-8"), name, id=what)
            for raw, name, what in _table("escaped_names.tsv", 3)]


@pytest.mark.parametrize("path, expected", _escaped_names())
def test_a_name_is_shown_with_what_could_disguise_it_escaped(path, expected):
    assert mf.shown(path) == expected


def test_a_name_that_is_not_utf8_is_refused(tmp_path):
    path = os.path.join(str(tmp_path), os.fsdecode(b"b\xe4d.inf"))
    with pytest.raises(mf.ModelError, match=r"b\\xe4d\.inf: its name is not valid UTF-8"):
        mf.read_model(path)
    with pytest.raises(mf.ModelError, match="its name is not valid UTF-8"):
        mf.write_model(path, triangle_model())
    assert os.listdir(tmp_path) == []


def test_a_failed_write_leaves_an_old_set_as_it_was(tmp_path):
    old = write_files(tmp_path, "car", mf.encode_model(triangle_model(tail=b"old")))
    os.remove(tmp_path / "car.nor")
    os.mkdir(tmp_path / "car.nor")
    before = contents(tmp_path)
    with pytest.raises(mf.ModelError, match=r"car\.nor: it is a folder, not a file; nothing was"):
        mf.write_model(old, triangle_model(tail=b"new"))
    assert contents(tmp_path) == before


def test_a_file_that_cannot_be_put_in_place_takes_back_those_placed(tmp_path, monkeypatch):
    old = write_files(tmp_path, "car", mf.encode_model(triangle_model(tail=b"old")))
    before = contents(tmp_path)
    replace = os.replace

    def failing(source, target):
        if str(target).endswith("car.tri") and ".tmp" in str(source):
            raise PermissionError(13, "Permission denied")
        replace(source, target)
    monkeypatch.setattr(mf.os, "replace", failing)
    with pytest.raises(mf.ModelError, match=r"car\.tri: cannot put it in place"):
        mf.write_model(old, triangle_model(tail=b"new"))
    assert contents(tmp_path) == before


def test_a_model_of_more_records_than_indices_reach_is_not_written(tmp_path):
    records = mf.MAX_RECORDS + 1
    model = mf.Model(positions=np.zeros((records, 3), np.float32),
                     uvs=np.zeros((records, 2), np.float32),
                     normals=np.zeros((records, 3), np.float32),
                     position_indices=np.zeros((0, 3), np.uint16),
                     record_indices=np.zeros((0, 3), np.uint16),
                     values=np.zeros(0, np.uint32))
    with pytest.raises(mf.ModelError, match="the model needs 65537 vertices"):
        mf.write_model(str(tmp_path / "big.inf"), model)
    assert os.listdir(tmp_path) == []


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask
