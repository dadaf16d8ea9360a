// Showing results: one list item per file the programs ran on, with what they
// said, the downloads they wrote and, for a model, a button that shows it in
// the preview. Each batch's results come first, above the earlier ones, which
// stay until "Clear".

// Blob addresses of the offered downloads, let go when the results are
// cleared.
const offered = { 'model-results': [], 'obj-results': [] };

// The preview the results show models in: made by `makePreview` when a model
// is first shown (none where the browser cannot draw).
let makePreview = null;
let preview = null;
let previewMade = null;

export function usePreview(make) {
  makePreview = make;
}

// Makes the preview ahead of its first use, when the browser has time.
export function preparePreview() {
  if (makePreview && !previewMade) {
    previewMade = makePreview().then((made) => (preview = made));
  }
}

export function element(tag, attributes = {}, text = '') {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    node.setAttribute(key, value);
  }
  if (text) {
    node.textContent = text;
  }
  return node;
}

// A link that downloads `bytes` as `name`; `label` says what it offers when
// that is more than the file (a secondary link, shown less prominently).
export function downloadLink(list, name, bytes, type, label = '') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  offered[list].push(url);
  const attributes = {
    class: label ? 'download secondary' : 'download',
    href: url,
    download: name,
  };
  return element('a', attributes, label || `Download ${name}`);
}

function counts(geometry) {
  const vertices = geometry.vertexCount.toLocaleString('en');
  const triangles = geometry.triangleCount.toLocaleString('en');
  const drawn = geometry.drawnTriangles ?? geometry.triangleCount;
  const subset =
    drawn < geometry.triangleCount ? ` (drawn from ${drawn.toLocaleString('en')} of them)` : '';
  return `${vertices} vertices, ${triangles} triangles${subset}`;
}

export function showInPreview(name, geometry) {
  document.getElementById('preview-name').textContent = `of ${name}`;
  // A Tab stop once it shows a model, not while it is empty.
  document.getElementById('preview').tabIndex = 0;
  if (preview) {
    preview.show(geometry);
    document.getElementById('preview-counts').textContent = counts(geometry);
  } else if (makePreview) {
    preparePreview();
    previewMade.then(() => {
      if (preview) {
        showInPreview(name, geometry);
      }
    });
  }
}

// What the program said (see said.js): each message in a line of its own
// that knows the file it concerns, that file named first where the words
// do not name it.
function messageBlock(said) {
  const block = element('pre', { class: 'messages' });
  for (const { file, named, text } of said) {
    const line = element('span', { class: 'said', 'data-file': file });
    if (named) {
      line.append(element('span', { class: 'file' }, `${file}: `));
    }
    line.append(text);
    block.append(line);
  }
  return block;
}

// One result: the file, what the program said, and what it wrote; `notice`
// comes first, in plain words.
export function addResult(list, { name, said, notice, quiet, links }, before = null) {
  const item = element('li', { 'data-name': name });
  item.append(element('h3', {}, name));
  if (notice) {
    item.append(element('p', { class: 'notice' }, notice));
  }
  item.append(said?.length ? messageBlock(said) : element('p', { class: 'messages quiet' }, quiet));
  const actions = element('div', { class: 'actions' });
  actions.append(...links);
  item.append(actions);
  document.getElementById(list).insertBefore(item, before);
  clearButtonOf(list).hidden = false;
  return item;
}

// A result's preview, once it has come: a button that shows it, and its
// counts.
export function addPreview(item, name, geometry) {
  const show = element(
    'button',
    { type: 'button', class: 'show', 'aria-label': `Show in the preview: ${name}` },
    'Show in the preview',
  );
  show.addEventListener('click', () => {
    showInPreview(name, geometry);
    document.getElementById('preview').focus();
  });
  item
    .querySelector('.actions')
    .append(show, element('span', { class: 'count' }, counts(geometry)));
}

function clearButtonOf(list) {
  return document.querySelector(`button.clear[data-list="${list}"]`);
}

// A result that is only a remark.
export function addNote(list, name, text, before = null) {
  addResult(list, { name, quiet: text, links: [] }, before);
}

// Removes a list's results (not a batch's progress line) and lets their
// downloads go.
export function clearResults(list) {
  for (const url of offered[list]) {
    URL.revokeObjectURL(url);
  }
  offered[list] = [];
  for (const item of document.querySelectorAll(`#${list} > li:not(.progress)`)) {
    item.remove();
  }
  clearButtonOf(list).hidden = true;
}

export function wireClearButtons() {
  for (const button of document.querySelectorAll('button.clear')) {
    button.addEventListener('click', () => clearResults(button.dataset.list));
  }
}
