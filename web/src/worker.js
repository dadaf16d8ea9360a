// The programs' runs, in a worker of their own, so that the page answers
// while they work. The page posts {id, action: 'convert' | 'writeBack',
// files: [{name, file}]} (File objects, not yet read); the worker reads only
// the files the run needs (the headers and, by the converter's naming rules,
// their companions; for a write-back the OBJ files too), each on its own, so
// that one that cannot be read stops nothing. It answers, for that id, with
// {type: 'progress', text, done, total} as it goes, {type: 'result', result}
// after each file and then, for one that wrote a model, {type: 'preview',
// name, geometry} (the buffers of both transferred, never copied: the
// download comes first), {type: 'note', name, text} for a file it cannot read or when
// there is nothing to run, and {type: 'done'} or {type: 'error', message} at
// the end. It says {type: 'ready'} once the WebAssembly is compiled.
import createPageModule from 'page-module';
import wasmBase64 from 'page-wasm';
import { inflateSync, zipSync } from 'fflate';

import { holding, listed, saidOf, withSlashes } from './said.js';

// The WebAssembly's bytes come deflated (see build.mjs).
const moduleReady = createPageModule({
  wasmBinary: inflateSync(Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0))),
});

const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

// The files whose names end in `extension` as the programs compare names
// (A-Z in any case), sorted by name.
function withExtension(module, files, extension) {
  return files.filter((f) => module.hasExtension(f.name, extension)).sort(byName);
}

// The header's extension and those of its companions.
function extensionsOf(module) {
  return module.modelFiles().map((file) => file.extension);
}

// The files a run needs, of those given: the headers with their companions
// (the names the converter opens, found as it finds them: A-Z in any case,
// either separator) and, for a write-back, the OBJ files.
function neededFiles(module, action, files) {
  const [header, ...companions] = extensionsOf(module);
  const headers = withExtension(module, files, header);
  const wanted = new Set();
  for (const { name } of headers) {
    for (const extension of companions) {
      wanted.add(module.foldedName(module.companionPathOf(name, extension)));
    }
    wanted.add(module.foldedName(name));
  }
  if (action === 'writeBack') {
    for (const { name } of withExtension(module, files, module.objExtension)) {
      wanted.add(module.foldedName(name));
    }
  }
  return files.filter((f) => wanted.has(module.foldedName(f.name)));
}

// The progress bar's steps for a run of `count` files: reading them, then
// for each its conversion (with the writing of its output) and the making
// of its preview; so that with one large model it moves by stage.
function stagesOf(count) {
  return 1 + 2 * count;
}

// Reads the files the run needs, all at once; one that cannot be read is
// said and left out.
async function readNeeded(module, action, files, post) {
  const needed = neededFiles(module, action, files);
  const runs = withExtension(
    module,
    needed,
    action === 'convert' ? extensionsOf(module)[0] : module.objExtension,
  ).length;
  const what = action === 'convert' ? ['model', 'models'] : ['OBJ file', 'OBJ files'];
  post({
    type: 'progress',
    text: `Reading ${runs} ${what[runs === 1 ? 0 : 1]}...`,
    done: 0,
    total: stagesOf(runs),
  });
  const reads = await Promise.allSettled(needed.map(({ file }) => file.arrayBuffer()));
  const read = [];
  reads.forEach(({ status, value, reason }, k) => {
    const { name } = needed[k];
    if (status === 'fulfilled') {
      read.push({ name, bytes: new Uint8Array(value) });
    } else {
      post({
        type: 'note',
        name,
        text: `${withSlashes(name)} could not be read: ${reason.message || reason}`,
      });
    }
  });
  return read;
}

// A fresh set of the programs' files holding every file given.
function pageWith(module, files) {
  const page = new module.Page();
  for (const { name, bytes } of files) {
    page.give(name, bytes);
  }
  return page;
}

// The buffers a result hands over.
function buffersOf(result) {
  return result.downloads.map((d) => d.bytes.buffer);
}

// Makes a model's preview and hands it over, once its downloads are offered.
function postPreview(post, name, progress, make) {
  post({ type: 'progress', text: `Making the preview of ${name}...`, ...progress });
  const geometry = make();
  if (!geometry) {
    return; // nothing to draw: no vertices or no faces were read
  }
  const buffers = [geometry.positions.buffer];
  if (geometry.normals) {
    buffers.push(geometry.normals.buffer);
  }
  post({ type: 'preview', name, geometry }, buffers);
}

function convertModels(module, files, post) {
  const [header] = extensionsOf(module);
  const headers = withExtension(module, files, header);
  if (headers.length === 0) {
    post({
      type: 'note',
      name: 'No header',
      text: `None of these files is a ${header} file, the header of a model.`,
    });
    return;
  }
  const page = pageWith(module, files);
  try {
    headers.forEach(({ name }, k) => {
      const total = stagesOf(headers.length);
      post({
        type: 'progress',
        text: `Converting ${name} (${k + 1} of ${headers.length})...`,
        done: 1 + 2 * k,
        total,
      });
      const report = page.convert(name);
      const missing = report.set.slice(1).filter((file) => file.missing);
      const downloads = report.written.map((path) => {
        const objName = module.fileNameOf(path);
        const label = missing.length ? `${objName}: ${holding(report.set)}` : '';
        return { name: objName, bytes: page.take(path), type: 'model/obj', label };
      });
      const result = {
        name,
        said: saidOf(report),
        notice: missing.length
          ? `Add ${listed(missing.map((file) => withSlashes(file.path)))} to convert ${name}.`
          : '',
        quiet: downloads.length ? 'Converted without a message.' : 'No OBJ file was written.',
        downloads,
      };
      post({ type: 'result', result }, buffersOf(result));
      if (downloads.length) {
        postPreview(post, name, { done: 2 + 2 * k, total }, () => page.geometry(name));
      }
    });
  } finally {
    page.delete();
  }
}

// The files the write-back wrote, as the converter's loader reads them for
// the preview: given to a page of their own before they are handed over.
function writtenPage(module, written) {
  return pageWith(
    module,
    written.map(([name, bytes]) => ({ name, bytes })),
  );
}

function writeBack(module, files, post) {
  const objs = withExtension(module, files, module.objExtension);
  if (objs.length === 0) {
    post({
      type: 'note',
      name: 'No OBJ file',
      text: `None of these files is a ${module.objExtension} file.`,
    });
    return;
  }
  // One set of files serves every OBJ file: take() empties what each run
  // writes, and obj2beetle writes all four files or none.
  const page = pageWith(module, files);
  try {
    objs.forEach(({ name }, k) => {
      const total = stagesOf(objs.length);
      post({
        type: 'progress',
        text: `Writing back ${name} (${k + 1} of ${objs.length})...`,
        done: 1 + 2 * k,
        total,
      });
      const report = page.writeBack(name);
      const template = report.templateHeader;
      // The four files, in the order of the set.
      const written = report.written.map((path) => [module.fileNameOf(path), page.take(path)]);
      const downloads = [];
      if (written.length > 0) {
        const zip = zipSync(Object.fromEntries(written), { level: 6 });
        const base = module.baseNameOf(written[0][0]);
        downloads.push({ name: `${base}.zip`, bytes: zip, type: 'application/zip' });
        for (const [path, data] of written) {
          downloads.push({ name: path, bytes: data, type: 'application/octet-stream' });
        }
      }
      const result = {
        name,
        said: saidOf(report),
        // Without a template, the values and the header's unknown bytes are
        // not there to keep: said first, in plain words.
        notice:
          report.status === 0 && !template
            ? "Written without a template: every triangle's value is 0 and the header holds " +
              'only its counts. Add the four files of the model it was made from to keep them.'
            : undefined,
        quiet: template
          ? `Written with ${withSlashes(template)} as the template.`
          : 'Written without a message.',
        downloads,
      };
      const writtenSet = report.status === 0 ? writtenPage(module, written) : null;
      try {
        post({ type: 'result', result }, buffersOf(result));
        if (writtenSet) {
          postPreview(post, name, { done: 2 + 2 * k, total }, () =>
            writtenSet.geometry(written[0][0]),
          );
        }
      } finally {
        writtenSet?.delete();
      }
    });
  } finally {
    page.delete();
  }
}

moduleReady.then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'error', id: null, message: String(error) }),
);

self.onmessage = async ({ data }) => {
  const { id, action, files } = data;
  const post = (message, transfer = []) => postMessage({ id, ...message }, transfer);
  try {
    const module = await moduleReady;
    const given = await readNeeded(module, action, files, post);
    (action === 'convert' ? convertModels : writeBack)(module, given, post);
    post({ type: 'done' });
  } catch (error) {
    post({ type: 'error', message: String(error && error.message ? error.message : error) });
  }
};
