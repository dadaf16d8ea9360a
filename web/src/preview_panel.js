// The preview's controls and what it says of the model shown: its counts,
// its size along the axes, and the legend (back faces, the axes' colours,
// and in the look "Colour by value" each listed value in its colour with
// its count, which picks it). The choices stay from one model to the next.
import { element } from './elements.js';
import { counted } from './said.js';
import { cssColour, hexValue, kBackFaceColour, kEvidence, valueColour } from './value_colours.js';
import { editModel, selectValue, wireValueEditor } from './value_editor.js';

const choices = {
  look: 'plain',
  edges: false,
  grid: true,
  axes: true,
  orthographic: false,
};
let preview = null;
let geometry = null;
let picked = null;
// The text typed to find a value, kept from one model to the next.
let typed = '';
// A legend longer than this can be searched by typed text; one longer than
// the second is made only where it is in view.
const kFilterFrom = 16;
const kAllMadeUpTo = 300;

// A model's counts, as a result's line and the preview say them.
export function countsText({ vertexCount, triangleCount }) {
  return `${counted(vertexCount, 'vertex', 'vertices')}, ${counted(triangleCount, 'triangle', 'triangles')}`;
}

// The shown model's counts, and how many of its triangles are drawn where
// that is not all of them.
function counts() {
  const drawn = geometry.drawnTriangles ?? geometry.triangleCount;
  const subset =
    drawn < geometry.triangleCount ? ` (drawn from ${drawn.toLocaleString('en')} of them)` : '';
  return `${countsText(geometry)}${subset}`;
}

// The size along the axes, each as the OBJ writer writes a coordinate.
function size() {
  if (geometry.size?.length !== 3) {
    return '';
  }
  const [x, y, z] = geometry.size;
  return `Size: ${x} × ${y} × ${z} (X × Y × Z)`;
}

function swatch(colour) {
  return element('span', { class: 'swatch', style: `background: ${cssColour(colour)}` });
}

// An entry of the legend, with a swatch of `colour` unless it is null.
function legendEntry(colour, text) {
  const entry = element('li');
  if (colour !== null) {
    entry.append(swatch(colour));
  }
  entry.append(text);
  return entry;
}

// The legend: what each colour of the drawing means.
function showLegend() {
  const legend = document.getElementById('preview-legend');
  legend.replaceChildren();
  if (!geometry) {
    return;
  }
  // A picked value that an edit took off every triangle is let go.
  if (picked !== null && !geometry.legendValues.includes(picked)) {
    picked = null;
    preview?.pick(null);
  }
  const keys = element('ul', { class: 'keys' });
  keys.append(legendEntry(kBackFaceColour, 'Back faces (a triangle seen from behind)'));
  if (choices.axes) {
    keys.append(element('li', {}, 'Axes: X red, Y green, Z blue'));
  }
  if (choices.look === 'texture' && !geometry.texCoords) {
    keys.append(element('li', {}, 'This model has no texture coordinates.'));
  }
  // The look's own entries first, then the keys every look shares.
  if (choices.look === 'evidence' && geometry.evidenceCounts) {
    legend.append(evidenceLegend(), keys);
    return;
  }
  if (choices.look !== 'values') {
    legend.append(keys);
    return;
  }
  if (geometry.legendValues.length > kFilterFrom) {
    const filter = element('input', {
      type: 'search',
      id: 'value-filter',
      'aria-label': 'Find a value by its hexadecimal or decimal digits',
      placeholder: 'Find a value (0x400, 1024)',
      autocomplete: 'off',
    });
    filter.value = typed;
    filter.addEventListener('input', () => {
      typed = filter.value;
      showValues(list);
    });
    legend.append(filter);
  }
  const list = element('ul', { class: 'values', 'aria-label': 'Values of the triangles' });
  legend.append(list, keys);
  showValues(list);
}

// The look by evidence's legend: each way a value was found, in its colour,
// with its count of triangles; those in doubt first, standing out.
function evidenceLegend() {
  const list = element('ul', { class: 'evidence', 'aria-label': 'How each value was found' });
  const doubt = kEvidence.findIndex(({ name }) => name === 'inDoubt');
  const order = [doubt, ...[...kEvidence.keys()].filter((k) => k !== doubt)];
  for (const k of order) {
    const count = geometry.evidenceCounts[k];
    if (count === 0 && k !== doubt) {
      continue;
    }
    const entry = legendEntry(
      kEvidence[k].colour,
      `${counted(count, 'triangle', 'triangles')} ${count === 0 ? 'in doubt' : kEvidence[k].words}`,
    );
    entry.dataset.evidence = kEvidence[k].name;
    if (k === doubt && count > 0) {
      entry.classList.add('doubt');
    }
    list.append(entry);
  }
  return list;
}

// The legend's entries that typed text finds (all of them when none is
// typed): their places in the legend's arrays.
function found() {
  const { legendValues } = geometry;
  // A short legend has no field to type in: all of it.
  const text =
    legendValues.length > kFilterFrom ? typed.trim().toLowerCase().replace(/^0x/, '') : '';
  const places = [];
  for (let k = 0; k < legendValues.length; ++k) {
    const value = legendValues[k];
    if (
      !text ||
      hexValue(value).slice(2).toLowerCase().includes(text) ||
      `${value}`.includes(text)
    ) {
      places.push(k);
    }
  }
  return places;
}

// One entry: its value's swatch, the value in hexadecimal and in decimal,
// and its count; a click picks it (its triangles drawn through the others
// and selected), another lets it go.
function valueEntry(value, count) {
  const button = element('button', {
    type: 'button',
    'aria-pressed': String(picked === value),
    'data-value': String(value),
  });
  button.append(
    swatch(valueColour(value)),
    element('span', { class: 'value' }, hexValue(value)),
    ` (${value}) ${counted(count, 'triangle', 'triangles')}`,
  );
  button.addEventListener('click', () => {
    picked = picked === value ? null : value;
    preview?.pick(picked);
    selectValue(picked);
    for (const other of document.querySelectorAll('#preview-legend .values button')) {
      other.setAttribute('aria-pressed', String(Number(other.dataset.value) === picked));
    }
  });
  const entry = element('li');
  entry.append(button);
  return entry;
}

// Fills the list with the entries found; a long list makes only the entries
// in its view (and a few around them) as it scrolls, so that a model with a
// value per triangle lists them all at once.
function showValues(list) {
  const places = found();
  const { legendValues, legendCounts } = geometry;
  list.classList.toggle('long', places.length > kAllMadeUpTo);
  list.onscroll = null;
  if (places.length <= kAllMadeUpTo) {
    list.replaceChildren(...places.map((k) => valueEntry(legendValues[k], legendCounts[k])));
    return;
  }
  const rowHeight = 28;
  const fill = () => {
    const first = Math.max(0, Math.floor(list.scrollTop / rowHeight) - 10);
    const last = Math.min(places.length, first + Math.ceil(list.clientHeight / rowHeight) + 20);
    const before = element('li', { class: 'spacer', style: `height: ${first * rowHeight}px` });
    const after = element('li', {
      class: 'spacer',
      style: `height: ${(places.length - last) * rowHeight}px`,
    });
    const entries = [];
    for (let k = first; k < last; ++k) {
      entries.push(valueEntry(legendValues[places[k]], legendCounts[places[k]]));
    }
    list.replaceChildren(before, ...entries, after);
  };
  list.onscroll = fill;
  fill();
}

// Shows `shown` (the geometry the worker made) in `into`, the preview, with
// the choices made so far.
export function showInPanel(into, shown, source = null, evidence = null) {
  preview = into;
  geometry = shown;
  picked = null;
  // What decided each drawn triangle's value, for a model written back
  // with a template; the look by evidence only for such a model.
  geometry.evidence =
    evidence && geometry.numbers ? geometry.numbers.map((n) => evidence[n]) : null;
  // Each way's count, in one pass over the triangles.
  geometry.evidenceCounts = null;
  if (evidence) {
    geometry.evidenceCounts = kEvidence.map(() => 0);
    for (const code of evidence) {
      geometry.evidenceCounts[code] += 1;
    }
  }
  const byEvidence = document.querySelector('input[name="look"][value="evidence"]');
  byEvidence.disabled = !geometry.evidence;
  if (!geometry.evidence && choices.look === 'evidence') {
    choices.look = 'plain';
    document.querySelector('input[name="look"][value="plain"]').checked = true;
  }
  preview.look = choices.look;
  preview.edges = choices.edges;
  preview.showGrid = choices.grid;
  preview.showAxes = choices.axes;
  preview.show(shown);
  preview.setOrthographic(choices.orthographic);
  document.getElementById('preview-counts').textContent = counts();
  document.getElementById('preview-size').textContent = size();
  showLegend();
  editModel(preview, shown, source);
}

export function wirePreviewPanel(worker) {
  wireValueEditor(document.getElementById('preview'), worker, showLegend);
  for (const radio of document.querySelectorAll('input[name="look"]')) {
    radio.addEventListener('change', () => {
      choices.look = radio.value;
      preview?.setLook(radio.value);
      showLegend();
    });
  }
  const switches = {
    'show-edges': (on) => ((choices.edges = on), preview?.setEdges(on)),
    'show-grid': (on) => ((choices.grid = on), preview?.setGrid(on)),
    'show-axes': (on) => ((choices.axes = on), preview?.setAxes(on), showLegend()),
    orthographic: (on) => ((choices.orthographic = on), preview?.setOrthographic(on)),
  };
  for (const [id, apply] of Object.entries(switches)) {
    const box = document.getElementById(id);
    box.addEventListener('change', () => apply(box.checked));
  }
  for (const button of document.querySelectorAll('button[data-view]')) {
    button.addEventListener('click', () => {
      if (button.dataset.view === 'fit') {
        preview?.fit();
      } else {
        preview?.view(button.dataset.view);
      }
    });
  }
  // The key 5 in the preview switches the camera as the box does.
  document.getElementById('preview').addEventListener('camera-switch', () => {
    const box = document.getElementById('orthographic');
    box.checked = !box.checked;
    switches.orthographic(box.checked);
  });
}
