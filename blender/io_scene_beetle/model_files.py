# SPDX-License-Identifier: MIT
"""The model file set of the game: four little-endian files in one folder
that share a base name.

    .inf  header: u32 vertex count, u32 triangle count, then bytes whose
          meaning is unknown (kept as they are)
    .ver  per vertex, 20 bytes: f32 position x, y, z, f32 texture u, v
    .nor  per vertex, 12 bytes: f32 normal x, y, z
    .tri  per triangle, 16 bytes: three corners of two u16 indices each (a
          position record, and the record of the texture coordinate and
          normal), then a u32 value of unknown meaning

Bytes after the last record of a file are not read. Every count is checked
against the bytes behind it before anything is allocated.
"""

import os
import secrets
import shutil
import stat
import tempfile
from dataclasses import dataclass, field

import numpy as np

# The most bytes after a header's counts that an import keeps.
HEADER_TAIL_KEPT = 1 << 20

# The record sizes, the most records that a triangle's 16-bit indices reach
# (MAX_RECORDS), the files of a set (the header first, then its companions
# in the order they are read), the order in which a triangle record's
# corners are a face's loops (the records run clockwise seen from the front,
# faces counter-clockwise; the order is its own inverse) and how a value is
# shown.
# --- the model format's facts, made by tools/format_facts ---
# Made from model/model_format.h (`format_facts --write .` after a change
# there; a test checks that they agree). Not to be edited here.
HEADER_SIZE = 8
VERTEX_RECORD_SIZE = 20
NORMAL_RECORD_SIZE = 12
TRIANGLE_RECORD_SIZE = 16
MAX_RECORDS = 65536
EXTENSIONS = (".inf", ".ver", ".nor", ".tri")
CORNER_ORDER = [0, 2, 1]
VALUE_PREFIX = "0x"
VALUE_HEX_DIGITS = 8
# --- end of the facts ---
INF, VER, NOR, TRI = EXTENSIONS

# The records' layouts, of the sizes above.
VERTEX_RECORD = np.dtype([("position", "<f4", 3), ("uv", "<f4", 2)])
NORMAL_RECORD = np.dtype([("normal", "<f4", 3)])
TRIANGLE_RECORD = np.dtype([("corners", "<u2", (3, 2)), ("value", "<u4")])
assert [r.itemsize for r in (VERTEX_RECORD, NORMAL_RECORD, TRIANGLE_RECORD)] == [
    VERTEX_RECORD_SIZE, NORMAL_RECORD_SIZE, TRIANGLE_RECORD_SIZE]


class ModelError(Exception):
    """A file of the set that cannot be read or written; the message names
    the file and says what is wrong."""


@dataclass
class Model:
    positions: np.ndarray  # (records, 3) float32
    uvs: np.ndarray  # (records, 2) float32
    normals: np.ndarray = None  # (records, 3) float32, None when not read
    position_indices: np.ndarray = None  # (triangles, 3) uint16, game order
    record_indices: np.ndarray = None  # (triangles, 3) uint16
    values: np.ndarray = None  # (triangles,) uint32
    header_tail: bytes = b""
    warnings: list = field(default_factory=list)

    @property
    def record_count(self):
        return len(self.positions)

    @property
    def triangle_count(self):
        return len(self.values)


def folder_of(path):
    """Everything up to and with the last separator ('/' or '\\'); empty
    when there is none."""
    cut = max(path.rfind("/"), path.rfind("\\"))
    return path[:cut + 1]


def base_name_of(path):
    """The file name without its extension: after a separator cut at its
    first full stop ("m.d/car.hi.inf" gives "car"), a bare name at its last
    ("car.hi.inf" gives "car.hi")."""
    cut = max(path.rfind("/"), path.rfind("\\"))
    if cut >= 0:
        return path[cut + 1:].split(".", 1)[0]
    return path.rsplit(".", 1)[0] if "." in path else path


def companion_path_of(folder, base_name, extension):
    """The path of a file of the set in `folder` (as folder_of gives it)
    with `base_name`."""
    return folder + base_name + extension


def companion_of(header_path, extension):
    """The path of a companion file, named from the header's path."""
    return companion_path_of(folder_of(header_path), base_name_of(header_path), extension)


# What could disguise a name in a message: the C1 controls, the line and
# paragraph separators, and the bidirectional embeddings, overrides and
# isolates; shown as \\uNNNN, as the programs show them.
_DISGUISING = [(0x80, 0x9F), (0x2028, 0x202E), (0x2066, 0x2069)]
_NAMED = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


def shown(path):
    """The path as a message shows it, by the programs' rule (their tests'
    table, tests/escaped_names.tsv, holds its cases): control characters
    as \\n, \\r, \\t or \\xNN, what could disguise a name as \\uNNNN, and
    bytes that are not UTF-8 (which arrive as lone surrogates) as \\xNN, so
    that no name reaches a terminal raw or passes for another."""
    text = path.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
    out = []
    for character in text:
        code = ord(character)
        if any(low <= code <= high for low, high in _DISGUISING):
            out.append(f"\\u{code:04x}")
        elif character in _NAMED:
            out.append(_NAMED[character])
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\x{code:02x}")
        else:
            out.append(character)
    return "".join(out)


def _check_name(path):
    """Refuses a name that is not valid UTF-8: Blender's names and texts
    take no other."""
    try:
        path.encode("utf-8")
    except UnicodeEncodeError:
        raise ModelError(f"{shown(path)}: its name is not valid UTF-8, which Blender cannot "
                         "take; rename it") from None


def _not_a_file(path, mode):
    kind = ("a folder" if stat.S_ISDIR(mode) else "a FIFO" if stat.S_ISFIFO(mode) else
            "a device" if stat.S_ISCHR(mode) or stat.S_ISBLK(mode) else "a socket"
            if stat.S_ISSOCK(mode) else "not a regular file")
    return ModelError(f"{shown(path)}: it is {kind}, not a file")


def _read(path, most=-1):
    """The file, or its first `most` bytes: no more is read than is used.
    Anything but a regular file is refused before it is opened (a FIFO
    would block, a device never end), and again once open in case it was
    replaced in between."""
    try:
        mode = os.stat(path).st_mode
        if not stat.S_ISREG(mode):
            raise _not_a_file(path, mode)
        flags = os.O_RDONLY | getattr(os, "O_BINARY", 0) | getattr(os, "O_NONBLOCK", 0)
        with os.fdopen(os.open(path, flags), "rb") as f:
            status = os.fstat(f.fileno())
            if not stat.S_ISREG(status.st_mode):
                raise _not_a_file(path, status.st_mode)
            # No more than the file holds: a count far beyond it asks for
            # nothing that cannot be there.
            return f.read(status.st_size if most < 0 or most > status.st_size else most)
    except OSError as error:
        raise ModelError(f"{shown(path)}: cannot open it ({error.strerror or error})") from None


def _records(path, data, count, size, what):
    if len(data) // size < count:
        raise ModelError(
            f"{shown(path)}: it holds {len(data) // size} {what} of {size} bytes; "
            f"its header counts {count}")


def read_model(header_path):
    """Reads the set whose header is `header_path`; raises ModelError. A
    missing or short .nor leaves `normals` None, with a warning."""
    _check_name(header_path)
    # The bytes after the counts are kept for the export, up to a limit: a
    # longer tail (no game writes one) is not read whole.
    header = _read(header_path, HEADER_SIZE + HEADER_TAIL_KEPT + 1)
    if not header:
        raise ModelError(
            f"{shown(header_path)}: it is empty: a header holds at least {HEADER_SIZE} bytes")
    if len(header) < HEADER_SIZE:
        raise ModelError(
            f"{shown(header_path)}: it is shorter than the {HEADER_SIZE} bytes of a header")
    records, triangles = np.frombuffer(header, "<u4", 2)
    records, triangles = int(records), int(triangles)

    ver_path = companion_of(header_path, VER)
    ver = _read(ver_path, records * VERTEX_RECORD_SIZE)
    _records(ver_path, ver, records, VERTEX_RECORD_SIZE, "vertex records")
    vertices = np.frombuffer(ver, VERTEX_RECORD, records)

    tri_path = companion_of(header_path, TRI)
    tri = _read(tri_path, triangles * TRIANGLE_RECORD_SIZE)
    _records(tri_path, tri, triangles, TRIANGLE_RECORD_SIZE, "triangle records")
    faces = np.frombuffer(tri, TRIANGLE_RECORD, triangles)
    position_indices = faces["corners"][:, :, 0]
    record_indices = faces["corners"][:, :, 1]
    if triangles and max(position_indices.max(), record_indices.max()) >= records:
        first = int(np.argmax((position_indices >= records).any(1) |
                              (record_indices >= records).any(1)))
        raise ModelError(
            f"{shown(tri_path)}: triangle {first} names a record past the {records} "
            "of the model")

    tail = header[HEADER_SIZE:]
    model = Model(
        positions=vertices["position"].copy(), uvs=vertices["uv"].copy(),
        position_indices=position_indices.copy(),
        record_indices=record_indices.copy(), values=faces["value"].copy(),
        header_tail=tail if len(tail) <= HEADER_TAIL_KEPT else b"")
    if len(tail) > HEADER_TAIL_KEPT:
        model.warnings.append(
            f"{shown(header_path)}: it holds more than 1 MiB after the counts; that is not "
            "kept, and the export will not write it back")

    nor_path = companion_of(header_path, NOR)
    try:
        nor = _read(nor_path, records * NORMAL_RECORD_SIZE)
        _records(nor_path, nor, records, NORMAL_RECORD_SIZE, "normal records")
        model.normals = np.frombuffer(nor, NORMAL_RECORD, records)["normal"].copy()
    except ModelError as error:
        model.warnings.append(f"{error}; the model has no normals of its own")
    return model


def check_records(records):
    """Raises ModelError when a model of `records` vertex records is more
    than a model file set can index."""
    if records > MAX_RECORDS:
        raise ModelError(f"the model needs {records} vertices; a model file set holds at most "
                         f"{MAX_RECORDS}")


def encode_model(model):
    """The bytes of the four files, by extension."""
    records = model.record_count
    check_records(records)
    header = np.array([records, model.triangle_count], "<u4").tobytes()
    vertices = np.zeros(records, VERTEX_RECORD)
    vertices["position"] = model.positions
    vertices["uv"] = model.uvs
    normals = np.zeros(records, NORMAL_RECORD)
    normals["normal"] = model.normals
    faces = np.zeros(model.triangle_count, TRIANGLE_RECORD)
    faces["corners"][:, :, 0] = model.position_indices
    faces["corners"][:, :, 1] = model.record_indices
    faces["value"] = model.values
    return {
        INF: header + bytes(model.header_tail),
        VER: vertices.tobytes(),
        NOR: normals.tobytes(),
        TRI: faces.tobytes(),
    }


def _same_path(first, second):
    return os.path.normcase(os.path.abspath(first)) == os.path.normcase(os.path.abspath(second))


def other_headers(header_path):
    """The other headers in the header's folder whose companions, by the
    naming rule, are this one's too ("dots/car.inf" beside "dots/car.hi.inf":
    both name "dots/car.ver"), where one of those companions exists."""
    ours = [companion_of(header_path, ext) for ext in (VER, NOR, TRI)]
    if not any(os.path.lexists(path) for path in ours):
        return []
    folder = folder_of(header_path)
    try:
        names = sorted(os.listdir(folder or "."))
    except OSError:
        return []
    others = []
    for name in names:
        other = folder + name
        if (name.lower().endswith(INF) and not _same_path(other, header_path) and
                _same_path(companion_of(other, VER), ours[0])):
            others.append(other)
    return others


def write_model(header_path, model, replace_others=False):
    """Writes the four files, all or nothing: each whole into a new file
    beside its name; only when all four are complete do they take their
    names, and if one cannot, those already in place are taken back (an old
    set is left exactly as it was). Raises ModelError, and then leaves no new
    file behind. Every message names its file. Nothing is written through a
    link, and companions that another header's set has too are replaced only
    with `replace_others`."""
    _check_name(header_path)
    try:
        files = encode_model(model)
    except ModelError as error:
        raise ModelError(f"{shown(header_path)}: {error}") from None
    paths = {ext: header_path if ext == INF else companion_of(header_path, ext)
             for ext in EXTENSIONS}
    for path in paths.values():
        if os.path.islink(path):
            raise ModelError(f"{shown(path)}: it is a link: remove it or write elsewhere; "
                             "nothing was written")
    others = [] if replace_others else other_headers(header_path)
    if others:
        raise ModelError(
            f"{shown(paths[VER])}: its set is also {shown(others[0])}'s; to replace that set's "
            ".ver, .nor and .tri, tick Replace Another Set's Files; nothing was written")
    for path in paths.values():
        try:
            mode = os.stat(path).st_mode
        except OSError:
            continue  # nothing there, or a link that leads nowhere
        if not stat.S_ISREG(mode):
            raise ModelError(f"{_not_a_file(path, mode)}; nothing was written")
    written, old, placed = {}, {}, []
    try:
        for ext, data in files.items():
            written[ext] = _written_beside(paths[ext], data)
        for ext in files:
            os.chmod(written[ext], 0o644 & ~_umask())
        for ext in files:
            if os.path.isfile(paths[ext]):
                old[ext] = _kept_beside(paths[ext])
            try:
                os.replace(written[ext], paths[ext])
            except OSError as error:
                raise ModelError(f"{shown(paths[ext])}: cannot put it in place "
                                 f"({error.strerror}); nothing was written") from None
            del written[ext]
            placed.append(ext)
        placed = []
    finally:
        for ext in reversed(placed):  # a failure: back as it was
            try:
                if ext in old:
                    os.replace(old.pop(ext), paths[ext])
                else:
                    os.remove(paths[ext])
            except OSError:
                pass
        for leftover in list(written.values()) + list(old.values()):
            try:
                os.remove(leftover)
            except OSError:
                pass
    return paths


def _written_beside(path, data):
    """A new file beside `path` holding `data`, flushed to the disk: its
    name."""
    folder = os.path.dirname(path) or "."
    try:
        handle, temporary = tempfile.mkstemp(prefix=os.path.basename(path) + ".", suffix=".tmp",
                                             dir=folder)
    except OSError as error:
        raise ModelError(f"{shown(path)}: cannot create it ({error.strerror}); "
                         "nothing was written") from None
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
    except OSError as error:
        os.remove(temporary)
        raise ModelError(f"{shown(path)}: cannot write it ({error.strerror}); "
                         "nothing was written") from None
    return temporary


def _kept_beside(path):
    """The old file at `path` kept under a new name beside it until the new
    set stands (a second link to it, or a copy where the file system has no
    links): that name."""
    while True:
        kept = f"{path}.{secrets.token_hex(4)}.old"
        try:
            os.link(path, kept)
            return kept
        except FileExistsError:
            continue
        except OSError:
            pass
        try:
            with open(path, "rb") as source, open(kept, "xb") as copy:
                shutil.copyfileobj(source, copy)
            shutil.copymode(path, kept)
            return kept
        except FileExistsError:
            continue
        except OSError as error:
            if os.path.isfile(kept):
                os.remove(kept)
            raise ModelError(f"{shown(path)}: cannot keep the old file until the new one "
                             f"stands ({error.strerror}); nothing was written") from None


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask
