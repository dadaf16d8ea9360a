// Running the programs (the WebAssembly module, their own code) on files the
// user gave, and showing what each run said and wrote.
import { zipSync } from 'fflate';

import { geometryFromObj } from './obj_geometry.js';
import {
  addNote,
  addResult,
  clearResults,
  downloadLink,
  shownPath,
  showInPreview,
} from './results.js';

const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

// The files whose names end in `extension` as the programs compare names
// (A-Z in any case), sorted by name.
function withExtension(module, files, extension) {
  return files.filter((f) => module.foldedName(f.name).endsWith(extension)).sort(byName);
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

// "a, b and c".
function listed(names) {
  return names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

// What an OBJ file holds when companions were missing.
function holding(missing) {
  const parts = { '.ver': 'vertices', '.nor': 'normals', '.tri': 'faces' };
  const lacking = Object.keys(parts).filter((extension) =>
    missing.some((path) => path.toLowerCase().endsWith(extension)),
  );
  if (lacking.length === 3) {
    return 'counts only, no vertices';
  }
  return `without ${listed(lacking.map((extension) => parts[extension]))}`;
}

export async function convertModels(module, files) {
  clearResults('model-results');
  const headers = withExtension(module, files, '.inf');
  if (headers.length === 0) {
    addNote('model-results', 'No header', 'None of these files is a .inf file, the header of a model.');
    return;
  }
  const [page] = await pageWith(module, files);
  try {
    let first = true;
    for (const { name } of headers) {
      const { messages, lines, missing } = page.convert(name);
      const companions = missing.filter((path) => module.foldedName(path) !== module.foldedName(name));
      const links = [];
      let geometry = null;
      for (const path of page.writtenNames()) {
        const bytes = page.take(path);
        const objName = module.fileNameOf(path);
        const label = companions.length ? `${objName}: ${holding(companions)}` : '';
        links.push(downloadLink('model-results', objName, bytes, 'model/obj', label));
        geometry = geometryFromObj(new TextDecoder().decode(bytes));
        if (first) {
          showInPreview(name, geometry);
          first = false;
        }
      }
      addResult('model-results', {
        name,
        messages,
        lines,
        notice: companions.length
          ? `Add ${listed(companions.map(shownPath))} to convert ${name}.`
          : '',
        quiet: links.length ? 'Converted without a message.' : 'No OBJ file was written.',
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
  const base = module.foldedName(module.baseNameOf(objName));
  const same = headers.find((h) => module.foldedName(module.baseNameOf(h.name)) === base);
  if (same) {
    return same.name;
  }
  return objCount === 1 && headers.length === 1 ? headers[0].name : '';
}

export async function writeBack(module, files) {
  clearResults('obj-results');
  const objs = withExtension(module, files, '.obj');
  const headers = withExtension(module, files, '.inf');
  if (objs.length === 0) {
    addNote('obj-results', 'No OBJ file', 'None of these files is a .obj file.');
    return;
  }
  // One set of files serves every OBJ file: take() empties what each run
  // writes, and obj2beetle writes all four files or none.
  const [page, bytesOf] = await pageWith(module, files);
  try {
    for (const { name } of objs) {
      const base = module.baseNameOf(name);
      const template = templateFor(module, name, headers, objs.length);
      const { status, messages } = page.writeBack(
        [name, `${base}.inf`, template].filter(Boolean),
      );
      // The four files, in the order of their extensions.
      const written = page
        .writtenNames()
        .sort((a, b) => order(a) - order(b))
        .map((path) => [module.fileNameOf(path), page.take(path)]);
      const links = [];
      if (written.length > 0) {
        const zip = zipSync(Object.fromEntries(written), { level: 6 });
        links.push(downloadLink('obj-results', `${base}.zip`, zip, 'application/zip'));
        for (const [path, bytes] of written) {
          links.push(downloadLink('obj-results', path, bytes, 'application/octet-stream'));
        }
      }
      const geometry =
        status === 0 ? geometryFromObj(new TextDecoder().decode(bytesOf.get(name))) : null;
      addResult('obj-results', {
        name,
        messages,
        quiet: template ? `Written with ${template} as the template.` : 'Written without a template.',
        links,
        geometry,
      });
      if (geometry && name === objs[0].name) {
        showInPreview(name, geometry);
      }
    }
  } finally {
    page.delete();
  }
}

const extensions = ['.inf', '.ver', '.nor', '.tri'];
function order(path) {
  return extensions.indexOf(path.slice(path.lastIndexOf('.')).toLowerCase());
}
