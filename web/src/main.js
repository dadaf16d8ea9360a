// The page: takes files by drop or picker, runs the converter or obj2beetle
// (WebAssembly, the programs' own code) on them in memory, and offers what
// they write for download.
import createPageModule from 'page-module';
import wasmBase64 from 'page-wasm';
import { zipSync } from 'fflate';

import { geometryFromObj } from './obj_geometry.js';
import { Preview } from './preview.js';

const moduleReady = createPageModule({
  wasmBinary: Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0)),
});

const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
// The files whose names end in `extension`, in any case, sorted by name.
const withExtension = (files, extension) =>
  files.filter((f) => f.name.toLowerCase().endsWith(extension)).sort(byName);

let preview = null;
let previewError = '';
try {
  preview = new Preview(document.getElementById('preview'));
} catch (error) {
  previewError = 'This browser cannot draw the preview (WebGL is off or missing).';
  document.getElementById('preview-counts').textContent = previewError;
}

// Blob addresses of the offered downloads, let go when new results come.
const offered = { 'model-results': [], 'obj-results': [] };

function setBusy(busy) {
  document.body.dataset.busy = busy ? 'yes' : 'no';
}

function element(tag, attributes = {}, text = '') {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    node.setAttribute(key, value);
  }
  if (text) {
    node.textContent = text;
  }
  return node;
}

function downloadLink(list, name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  offered[list].push(url);
  return element('a', { class: 'download', href: url, download: name }, `Download ${name}`);
}

function counts(geometry) {
  const vertices = geometry.vertexCount.toLocaleString('en');
  const triangles = geometry.triangleCount.toLocaleString('en');
  return `${vertices} vertices, ${triangles} triangles`;
}

function showInPreview(name, geometry) {
  document.getElementById('preview-name').textContent = `of ${name}`;
  if (!preview) {
    return;
  }
  preview.show(geometry);
  document.getElementById('preview-counts').textContent = counts(geometry);
}

// One result: the file, what the program said, and what it wrote.
function addResult(list, { name, messages, quiet, links, geometry }) {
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
function addNote(list, name, text) {
  addResult(list, { name, quiet: text, links: [] });
}

function clearResults(list) {
  for (const url of offered[list]) {
    URL.revokeObjectURL(url);
  }
  offered[list] = [];
  document.getElementById(list).replaceChildren();
}

// Reads every file once and gives it to a fresh set of the programs' files;
// returns that and the bytes read, by name.
async function pageWith(module, files) {
  const page = new module.Page();
  const bytesOf = new Map();
  for (const { name, file } of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    page.give(name, bytes);
    bytesOf.set(name, bytes);
  }
  return [page, bytesOf];
}

async function convertModels(files) {
  const module = await moduleReady;
  clearResults('model-results');
  const headers = withExtension(files, '.inf');
  if (headers.length === 0) {
    addNote('model-results', 'No header', 'None of these files is a .inf file, the header of a model.');
    return;
  }
  const [page] = await pageWith(module, files);
  try {
    let first = true;
    for (const { name } of headers) {
      const messages = page.convert(name);
      const objPath = module.objPathOf(name);
      const bytes = page.take(objPath);
      const links = [];
      let geometry = null;
      if (bytes) {
        links.push(downloadLink('model-results', module.fileNameOf(objPath), bytes, 'model/obj'));
        geometry = geometryFromObj(new TextDecoder().decode(bytes));
        if (first) {
          showInPreview(name, geometry);
          first = false;
        }
      }
      addResult('model-results', {
        name,
        messages,
        quiet: bytes ? 'Converted without a message.' : 'No OBJ file was written.',
        links,
        geometry,
      });
    }
  } finally {
    page.delete();
  }
}

// The template of an OBJ file: the header of the same base name, or, for the
// only OBJ file, the only header given.
function templateFor(module, objName, headers, objCount) {
  const base = module.baseNameOf(objName).toLowerCase();
  const same = headers.find((h) => module.baseNameOf(h.name).toLowerCase() === base);
  if (same) {
    return same.name;
  }
  return objCount === 1 && headers.length === 1 ? headers[0].name : '';
}

async function writeBack(files) {
  const module = await moduleReady;
  clearResults('obj-results');
  const objs = withExtension(files, '.obj');
  const headers = withExtension(files, '.inf');
  if (objs.length === 0) {
    addNote('obj-results', 'No OBJ file', 'None of these files is a .obj file.');
    return;
  }
  // One set of files serves every OBJ file: take() empties what each run
  // writes, and obj2beetle writes all four files or none.
  const [page, bytesOf] = await pageWith(module, files);
  try {
    for (const { name } of objs) {
      const args = new module.StringList();
      try {
        const base = module.baseNameOf(name);
        const output = `${base}.inf`;
        const template = templateFor(module, name, headers, objs.length);
        for (const argument of [name, output, template].filter(Boolean)) {
          args.push_back(argument);
        }
        const status = page.writeBack(args);
        const written = [];
        if (status === 0) {
          for (const extension of ['.inf', '.ver', '.nor', '.tri']) {
            const bytes = page.take(base + extension);
            if (bytes) {
              written.push([base + extension, bytes]);
            }
          }
        }
        const links = [];
        if (written.length > 0) {
          const zip = zipSync(Object.fromEntries(written), { level: 6 });
          links.push(downloadLink('obj-results', `${base}.zip`, zip, 'application/zip'));
          for (const [path, bytes] of written) {
            links.push(downloadLink('obj-results', path, bytes, 'application/octet-stream'));
          }
        }
        const geometry = status === 0 ? geometryFromObj(new TextDecoder().decode(bytesOf.get(name))) : null;
        addResult('obj-results', {
          name,
          messages: page.errors(),
          quiet: template
            ? `Written with ${template} as the template.`
            : 'Written without a template.',
          links,
          geometry,
        });
        if (geometry && name === objs[0].name) {
          showInPreview(name, geometry);
        }
      } finally {
        args.delete();
      }
    }
  } finally {
    page.delete();
  }
}

// --- Files from pickers and drops ---------------------------------------

function filesOfInput(input) {
  return Array.from(input.files, (file) => ({ name: file.webkitRelativePath || file.name, file }));
}

function entryFiles(entry, into) {
  if (entry.isFile) {
    return new Promise((resolve, reject) => {
      entry.file((file) => {
        into.push({ name: entry.fullPath.replace(/^\//, ''), file });
        resolve();
      }, reject);
    });
  }
  if (entry.isDirectory) {
    const reader = entry.createReader();
    // A folder's entries come in batches until an empty one.
    const readAll = () =>
      new Promise((resolve, reject) => reader.readEntries(resolve, reject)).then((entries) =>
        entries.length === 0
          ? undefined
          : Promise.all(entries.map((e) => entryFiles(e, into))).then(readAll),
      );
    return readAll();
  }
  return Promise.resolve();
}

async function filesOfDrop(transfer) {
  const entries = Array.from(transfer.items || [], (item) =>
    item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
  );
  if (entries.length > 0 && entries.every(Boolean)) {
    const files = [];
    await Promise.all(entries.map((entry) => entryFiles(entry, files)));
    return files;
  }
  return Array.from(transfer.files, (file) => ({ name: file.name, file }));
}

async function handle(action, filesPromise) {
  setBusy(true);
  try {
    await action(await filesPromise);
  } catch (error) {
    console.error(error);
    addResult(action === convertModels ? 'model-results' : 'obj-results', {
      name: 'Something went wrong',
      messages: String(error && error.message ? error.message : error),
      links: [],
    });
  } finally {
    setBusy(false);
    // How many batches have been handled, for whoever waits for one.
    document.body.dataset.handled = String(Number(document.body.dataset.handled || 0) + 1);
  }
}

function wireDropZone(zoneId, inputIds, action) {
  const zone = document.getElementById(zoneId);
  for (const id of inputIds) {
    const input = document.getElementById(id);
    input.addEventListener('change', () => {
      const files = filesOfInput(input);
      input.value = '';
      if (files.length > 0) {
        handle(action, Promise.resolve(files));
      }
    });
  }
  zone.addEventListener('keydown', (event) => {
    if (event.target === zone && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      document.getElementById(inputIds[0]).click();
    }
  });
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    handle(action, filesOfDrop(event.dataTransfer));
  });
}

// A file dropped beside a zone is not opened in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

wireDropZone('model-drop', ['model-files', 'model-folder'], convertModels);
wireDropZone('obj-drop', ['obj-files'], writeBack);
moduleReady.then(() => setBusy(false));
