// Editing the triangles' values of the model the preview shows. A click or
// a tap on a triangle picks it: its number (from 1, as in the .tri file),
// its value and its corners are said, and it is selected; with Shift or
// Ctrl it is added to the selection (or taken out). A legend entry selects
// its value's triangles, "Select its part" the triangles joined to the
// picked one by shared corners. A value set on the selection can be undone
// and redone, and the edited set is downloaded: the files given, byte for
// byte, but for the value fields of the triangles whose value changed.
import { element } from './elements.js';
import { counted } from './said.js';
import { kModelExtensions, kTriangleRecordSize, kValueHexDigits } from './model_format.js';
import { hexValue } from './value_colours.js';

// A .tri record: three corners of two 16-bit indices each, then the value,
// its last 4 bytes.
const kRecordBytes = kTriangleRecordSize;
const kValueAt = kTriangleRecordSize - 4;
const kTriExtension = kModelExtensions[3];

// Whether a name ends in the .tri extension, A-Z in any case.
const isTri = (name) => name.slice(-kTriExtension.length).toLowerCase() === kTriExtension;

let preview = null;
let geometry = null;
let zip = null;
// Numbers as the OBJ writer writes coordinates (in the worker).
let format = null;
// The model being edited: its files, its .tri's bytes and values as given,
// its values now, the selection (triangle numbers from 0), the picked
// triangle, the edits to undo and redo, and how many edits the last
// download held.
let model = null;
// Called after an edit, so that the legend counts the values anew.
let edited = () => {};

// A value as the user writes it: decimal, or hexadecimal after 0x, from 0
// to 4294967295; null for anything else.
export function parseValue(text) {
  const written = text.trim();
  const hex = /^0[xX]([0-9a-fA-F]+)$/.exec(written);
  if (!hex && !/^[0-9]+$/.test(written)) {
    return null;
  }
  const digits = (hex ? hex[1] : written).replace(/^0+(?=.)/, '');
  if (digits.length > (hex ? kValueHexDigits : 10)) {
    return null;
  }
  const value = hex ? parseInt(digits, 16) : Number(digits);
  return value <= 0xffffffff ? value : null;
}

function valueText(value) {
  return `${hexValue(value)} (${value})`;
}

function say(id, text) {
  document.getElementById(id).textContent = text;
}

// Whether some edit is not in a download yet.
export function hasUnsavedEdits() {
  return model !== null && model.edits !== model.downloadedAt;
}

// The model's values now, each with its count, the commonest first (the
// lower of equally common ones first), as the legend lists them.
function legendOf(values) {
  const counts = new Map();
  for (const value of values) {
    counts.set(value, (counts.get(value) || 0) + 1);
  }
  const all = [...counts.entries()].sort((a, b) => b[1] - a[1] || a[0] - b[0]);
  return {
    legendValues: Uint32Array.from(all, ([value]) => value),
    legendCounts: Uint32Array.from(all, ([, count]) => count),
  };
}

// Each drawn triangle's place, by its number.
function drawnPlaces() {
  if (!model.drawnOf) {
    model.drawnOf = new Map();
    geometry.numbers.forEach((number, place) => model.drawnOf.set(number, place));
  }
  return model.drawnOf;
}

function showSelection() {
  // The tools once there is something to set a value on, or an edit.
  document.getElementById('value-tools').hidden =
    model.selected.size === 0 && model.picked === null && model.edits === 0;
  const places = drawnPlaces();
  const drawn = [];
  for (const number of model.selected) {
    const place = places.get(number);
    if (place !== undefined) {
      drawn.push(place);
    }
  }
  preview?.showSelection(drawn);
  const count = model.selected.size;
  if (count === 0) {
    say('selection', 'No triangle selected.');
  } else {
    const held = new Set([...model.selected].map((number) => model.values[number]));
    say(
      'selection',
      `${counted(count, 'triangle', 'triangles')} selected: ` +
        (held.size === 1 ? valueText([...held][0]) : counted(held.size, 'value', 'values')),
    );
  }
  document.getElementById('set-value').disabled = count === 0;
  document.getElementById('select-part').disabled = model.picked === null;
}

function showPicked() {
  if (model.picked === null) {
    say('picked', 'Click or tap a triangle to see and set its value.');
    return;
  }
  const number = model.picked;
  const place = drawnPlaces().get(number);
  const said =
    `Triangle ${(number + 1).toLocaleString('en')} of ` +
    `${model.values.length.toLocaleString('en')}: ${valueText(model.values[number])}`;
  say('picked', said);
  // Its corners as the OBJ file has them, once the worker has written them.
  const shown = model;
  format(geometry.positions.subarray(9 * place, 9 * place + 9)).then((texts) => {
    if (model === shown && model.picked === number) {
      const corners = [0, 3, 6].map((k) => `(${texts.slice(k, k + 3).join(', ')})`);
      say('picked', `${said}; corners ${corners.join(', ')}`);
    }
  });
}

function showEdits() {
  document.getElementById('undo-value').disabled = model.undo.length === 0;
  document.getElementById('redo-value').disabled = model.redo.length === 0;
  document.getElementById('download-edited').disabled = model.edits === 0;
  document.getElementById('edited-downloads').replaceChildren();
}

// Puts values on triangles: `numbers` get `values` (one each), the drawing
// and the legend follow.
function apply(numbers, values) {
  const places = drawnPlaces();
  numbers.forEach((number, k) => {
    model.values[number] = values[k];
    const place = places.get(number);
    if (place !== undefined) {
      geometry.values[place] = values[k];
    }
  });
  Object.assign(geometry, legendOf(model.values));
  preview?.valuesChanged();
  edited();
  showPicked();
  showSelection();
  showEdits();
}

// Starts editing the model the preview shows, from its files as given (a
// conversion) or as written (a write-back); none without them.
export async function editModel(shownPreview, shown, source) {
  preview = shownPreview;
  geometry = shown;
  model = null;
  const section = document.getElementById('value-editor');
  const tri = source?.files.find(({ name }) => isTri(name));
  if (!geometry || !tri || !geometry.numbers) {
    section.hidden = true;
    document.getElementById('picked').hidden = true;
    return;
  }
  const bytes = new Uint8Array(await tri.file.arrayBuffer());
  const count = Math.min(geometry.triangleCount, Math.floor(bytes.length / kRecordBytes));
  const view = new DataView(bytes.buffer);
  const given = new Uint32Array(count);
  for (let t = 0; t < count; ++t) {
    given[t] = view.getUint32(kRecordBytes * t + kValueAt, true);
  }
  if (geometry !== shown) {
    return; // another model was shown meanwhile
  }
  model = {
    files: source.files,
    tri: tri.name,
    bytes,
    values: given.slice(),
    selected: new Set(),
    picked: null,
    undo: [],
    redo: [],
    edits: 0,
    downloadedAt: 0,
  };
  section.hidden = false;
  document.getElementById('picked').hidden = false;
  say('value-message', '');
  showPicked();
  showSelection();
  showEdits();
}

// Picks the triangle at the drawn place `place` (-1: none); `add` adds it
// to the selection or takes it out, else it is the selection.
function pick(place, add) {
  if (!model) {
    return;
  }
  const number = place < 0 ? null : geometry.numbers[place];
  if (number === null || number >= model.values.length) {
    if (!add) {
      model.picked = null;
      model.selected.clear();
    }
  } else if (add) {
    model.picked = number;
    if (!model.selected.delete(number)) {
      model.selected.add(number);
    }
  } else {
    model.picked = number;
    model.selected = new Set([number]);
  }
  showPicked();
  showSelection();
}

// Selects every triangle of `value`, or none when it is null.
export function selectValue(value) {
  if (!model) {
    return;
  }
  model.selected = new Set();
  if (value !== null) {
    model.values.forEach((held, number) => held === value && model.selected.add(number));
  }
  showSelection();
}

function selectPart() {
  if (!model || model.picked === null) {
    return;
  }
  const part = geometry.parts[drawnPlaces().get(model.picked)];
  model.selected = new Set();
  geometry.parts.forEach((p, place) => p === part && model.selected.add(geometry.numbers[place]));
  showSelection();
}

function setOnSelection() {
  const field = document.getElementById('value-field');
  const value = parseValue(field.value);
  if (value === null) {
    say(
      'value-message',
      `“${field.value.trim()}” is not a triangle value: write 0 to 4294967295, or 0x0 to ` +
        '0xFFFFFFFF. Nothing was changed.',
    );
    return;
  }
  const numbers = Uint32Array.from(model.selected).sort();
  const before = numbers.map((number) => model.values[number]);
  model.undo.push({ numbers, before, after: value });
  model.redo = [];
  model.edits += 1;
  say('value-message', '');
  apply(numbers, new Uint32Array(numbers.length).fill(value));
}

function undoOrRedo(from, to, undoing) {
  const edit = from.pop();
  if (!edit) {
    return;
  }
  to.push(edit);
  model.edits += 1;
  apply(
    edit.numbers,
    undoing ? edit.before : new Uint32Array(edit.numbers.length).fill(edit.after),
  );
}

// The .tri with the values as they are now: the given bytes, but for the
// value fields of the triangles whose value changed.
function editedTri() {
  const bytes = model.bytes.slice();
  const view = new DataView(bytes.buffer);
  model.values.forEach((value, t) => {
    if (view.getUint32(kRecordBytes * t + kValueAt, true) !== value) {
      view.setUint32(kRecordBytes * t + kValueAt, value, true);
    }
  });
  return bytes;
}

// Offers the edited set: its four files under their own names, and a zip
// of them.
async function downloadEdited() {
  const files = model.files.map(({ name, file }) => ({
    name,
    file: name === model.tri ? new Blob([editedTri()]) : file,
  }));
  const links = files.map(({ name, file }) =>
    element('a', { class: 'download', href: URL.createObjectURL(file), download: name }, name),
  );
  const stem = model.tri.slice(0, -kTriExtension.length);
  const zipped = await zip(files.map(({ name, file }) => ({ name, file })));
  const zipLink = element(
    'a',
    {
      class: 'download',
      href: URL.createObjectURL(new Blob([zipped], { type: 'application/zip' })),
      download: `${stem}.zip`,
    },
    `${stem}.zip`,
  );
  model.downloadedAt = model.edits;
  const list = document.getElementById('edited-downloads');
  list.replaceChildren(
    ...[...links, zipLink].map((link) => {
      const entry = element('li');
      entry.append(link);
      return entry;
    }),
  );
}

// Wires the editor's controls and the preview's clicks; `zipFiles` zips
// files and `formatNumbers` writes numbers as the OBJ writer does (both in
// the worker); `afterEdit` shows the legend anew.
export function wireValueEditor(canvas, { zipFiles, formatNumbers }, afterEdit) {
  zip = zipFiles;
  format = formatNumbers;
  edited = afterEdit;
  // A click is a press and a release in about one place; a drag turns the
  // model instead.
  let pressed = null;
  canvas.addEventListener('pointerdown', (event) => {
    pressed = event.button === 0 ? { x: event.clientX, y: event.clientY } : null;
  });
  canvas.addEventListener('pointerup', (event) => {
    if (
      pressed &&
      Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) < 5 &&
      preview
    ) {
      pick(preview.triangleAt(event.clientX, event.clientY), event.shiftKey || event.ctrlKey);
    }
    pressed = null;
  });
  document.getElementById('set-value').addEventListener('click', setOnSelection);
  document.getElementById('value-field').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && model?.selected.size) {
      setOnSelection();
    }
  });
  document.getElementById('select-part').addEventListener('click', selectPart);
  document
    .getElementById('undo-value')
    .addEventListener('click', () => undoOrRedo(model.undo, model.redo, true));
  document
    .getElementById('redo-value')
    .addEventListener('click', () => undoOrRedo(model.redo, model.undo, false));
  document.getElementById('download-edited').addEventListener('click', downloadEdited);
  window.addEventListener('beforeunload', (event) => {
    if (hasUnsavedEdits()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
}
