// Showing results: one list item per file the programs ran on, with what they
// said, the downloads they wrote and, for a model, a button that shows it in
// the preview.

// Blob addresses of the offered downloads, let go when new results come.
const offered = { 'model-results': [], 'obj-results': [] };

let preview = null;

// The preview the results show models in (null where it cannot draw).
export function usePreview(drawing) {
  preview = drawing;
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

export function downloadLink(list, name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  offered[list].push(url);
  return element('a', { class: 'download', href: url, download: name }, `Download ${name}`);
}

function counts(geometry) {
  const vertices = geometry.vertexCount.toLocaleString('en');
  const triangles = geometry.triangleCount.toLocaleString('en');
  return `${vertices} vertices, ${triangles} triangles`;
}

export function showInPreview(name, geometry) {
  document.getElementById('preview-name').textContent = `of ${name}`;
  if (!preview) {
    return;
  }
  preview.show(geometry);
  document.getElementById('preview-counts').textContent = counts(geometry);
}

// One result: the file, what the program said, and what it wrote.
export function addResult(list, { name, messages, quiet, links, geometry }) {
  const item = element('li', { 'data-name': name });
  item.append(element('h3', {}, name));
  item.append(
    messages
      ? element('pre', { class: 'messages' }, messages)
      : element('p', { class: 'messages quiet' }, quiet),
  );
  const actions = element('div', { class: 'actions' });
  actions.append(...links);
  if (geometry) {
    const show = element('button', { type: 'button', class: 'show' }, 'Show in the preview');
    show.addEventListener('click', () => {
      showInPreview(name, geometry);
      document.getElementById('preview').focus();
    });
    actions.append(show, element('span', { class: 'count' }, counts(geometry)));
  }
  item.append(actions);
  document.getElementById(list).append(item);
  return item;
}

// A result that is only a remark.
export function addNote(list, name, text) {
  addResult(list, { name, quiet: text, links: [] });
}

export function clearResults(list) {
  for (const url of offered[list]) {
    URL.revokeObjectURL(url);
  }
  offered[list] = [];
  document.getElementById(list).replaceChildren();
}
