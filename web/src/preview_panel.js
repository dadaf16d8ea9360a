// The preview's controls and what it says of the model shown: its counts,
// its size along the axes, and the legend (back faces, the axes' colours,
// and in the look "Colour by value" each listed value in its colour with
// its count, which picks it). The choices stay from one model to the next.
import { element } from './elements.js';
import { cssColour, hexValue, kBackFaceColour, valueColour } from './value_colours.js';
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

// A length as the page writes it: the converter's six decimals without the
// zeros that end them.
function readableLength(length) {
  const fixed = length.toFixed(6).replace(/\.?0+$/, '');
  return fixed === '-0' ? '0' : fixed;
}

// A model's counts, as a result's line and the preview say them.
export function countsText({ vertexCount, triangleCount }) {
  return `${vertexCount.toLocaleString('en')} vertices, ${triangleCount.toLocaleString('en')} triangles`;
}

// The shown model's counts, and how many of its triangles are drawn where
// that is not all of them.
function counts() {
  const drawn = geometry.drawnTriangles ?? geometry.triangleCount;
  const subset =
    drawn < geometry.triangleCount ? ` (drawn from ${drawn.toLocaleString('en')} of them)` : '';
  return `${countsText(geometry)}${subset}`;
}

function size() {
  const extent = geometry.extent;
  if (!extent || extent.length !== 6) {
    return '';
  }
  const [x, y, z] = [0, 1, 2].map((axis) => readableLength(extent[3 + axis] - extent[axis]));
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
  const keys = element('ul', { class: 'keys' });
  keys.append(legendEntry(kBackFaceColour, 'Back faces (a triangle seen from behind)'));
  if (choices.axes) {
    keys.append(element('li', {}, 'Axes: X red, Y green, Z blue'));
  }
  if (choices.look === 'texture' && !geometry.texCoords) {
    keys.append(element('li', {}, 'This model has no texture coordinates.'));
  }
  legend.append(keys);
  if (choices.look !== 'values') {
    return;
  }
  const values = element('ul', { class: 'values', 'aria-label': 'Values of the triangles' });
  geometry.legend.forEach(({ value, count }) => {
    const noun = count === 1 ? 'triangle' : 'triangles';
    const button = element('button', {
      type: 'button',
      'aria-pressed': String(picked === value),
      'data-value': String(value),
    });
    button.append(
      swatch(valueColour(value)),
      element('span', { class: 'value' }, hexValue(value)),
      ` ${count.toLocaleString('en')} ${noun}`,
    );
    button.addEventListener('click', () => {
      picked = picked === value ? null : value;
      preview?.pick(picked);
      selectValue(picked);
      showLegend();
      document.querySelector(`#preview-legend button[data-value="${value}"]`)?.focus();
    });
    const entry = element('li');
    entry.append(button);
    values.append(entry);
  });
  if (geometry.otherValues > 0) {
    values.append(legendEntry(null, `${geometry.otherValues.toLocaleString('en')} more`));
  }
  legend.append(values);
}

// Shows `shown` (the geometry the worker made) in `into`, the preview, with
// the choices made so far.
export function showInPanel(into, shown, source = null) {
  preview = into;
  geometry = shown;
  picked = null;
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

export function wirePreviewPanel(zip) {
  wireValueEditor(document.getElementById('preview'), zip, showLegend);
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
