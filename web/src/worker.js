// The programs' runs, in a worker of their own, so that the page answers
// while they work. For a batch the page posts {id, action: 'files', files:
// [{name, file}]} (File objects, not yet read), in parts, then {id, action:
// 'convert' | 'writeBack'}; the worker reads only the files the run needs
// (the headers and, by the converter's naming rules, their companions; for a
// write-back the OBJ files too), each on its own, so that one that cannot be
// read stops nothing. It answers, for that id, with {type: 'progress', text,
// done, total} as it goes, {type: 'result', result} after each file (the
// buffers transferred, never copied), for the batch's first model that was
// written {type: 'preview', name, geometry} after its result (the download
// comes first), {type: 'note', name, text} for a file it cannot read or when
// there is nothing to run, and {type: 'done'} or {type: 'error', message} at
// the end. {id, action: 'preview', name, files} makes the preview of the
// model `name` of these files ({type: 'preview'}, or none when there is
// nothing to draw, then 'done'); {id, action: 'zip', files} zips them
// ({type: 'zip', bytes}, then 'done'). It says {type: 'ready'} once the
// WebAssembly is compiled.
import createPageModule from 'page-module';
import wasmBase64 from 'page-wasm';
import { inflateSync, zipSync } from 'fflate';

import { unusedName, zipEntryName } from './names.js';
import { counted, holding, listed, saidOf, withSlashes } from './said.js';
import { kEvidence } from './value_colours.js';

// The WebAssembly's bytes come deflated (see build.mjs).
const moduleReady = createPageModule({
  wasmBinary: inflateSync(Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0))),
});

// Names in natural order: a run of digits counts as its number, so that m2
// comes before m10; otherwise by their characters' codes.
function naturally(a, b) {
  const parts = (name) => name.match(/\d+|\D+/g) || [];
  const [x, y] = [parts(a), parts(b)];
  for (let k = 0; k < Math.min(x.length, y.length); ++k) {
    if (x[k] !== y[k]) {
      if (/^\d/.test(x[k]) && /^\d/.test(y[k])) {
        const [m, n] = [x[k].replace(/^0+/, ''), y[k].replace(/^0+/, '')];
        if (m.length !== n.length) {
          return m.length - n.length;
        }
        if (m !== n) {
          return m < n ? -1 : 1;
        }
      }
      return x[k] < y[k] ? -1 : 1;
    }
  }
  return x.length - y.length || (a < b ? -1 : a > b ? 1 : 0);
}
const byName = (a, b) => naturally(a.name, b.name);

// The files whose names end in `extension` as the programs compare names
// (A-Z in any case), sorted by name.
function withExtension(module, files, extension) {
  return files.filter((f) => module.hasExtension(f.name, extension)).sort(byName);
}

// The header's extension and those of its companions.
function extensionsOf(module) {
  return module.modelFiles().map((file) => file.extension);
}

// The names a model's header finds, folded as the programs compare them:
// itself and its companions, by the converter's naming rules.
function setNames(module, header) {
  const [, ...companions] = extensionsOf(module);
  return [header, ...companions.map((e) => module.companionPathOf(header, e))].map((path) =>
    module.foldedName(path),
  );
}

// The files a run needs, of those given: the headers with their companions
// (the names the converter opens, found as it finds them: A-Z in any case,
// either separator) and, for a write-back, the OBJ files.
function neededFiles(module, action, files) {
  const headers = withExtension(module, files, extensionsOf(module)[0]);
  const wanted = new Set(headers.flatMap(({ name }) => setNames(module, name)));
  if (action === 'writeBack') {
    for (const { name } of withExtension(module, files, module.objExtension)) {
      wanted.add(module.foldedName(name));
    }
  }
  return files.filter((f) => wanted.has(module.foldedName(f.name)));
}

// The given files a model's header finds: itself and its companions.
function setFiles(module, files, header) {
  const wanted = new Set(setNames(module, header));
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
    text: `Reading ${counted(runs, ...what)}...`,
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
  return result.downloads.map((d) => d.bytes.buffer).concat(result.evidence?.buffer ?? []);
}

// What decided each triangle's value, by its code in kEvidence; null
// without a template.
function evidenceOf(report) {
  const names = report.values?.evidence ?? [];
  if (!report.templateHeader || names.length === 0) {
    return null;
  }
  const code = new Map(kEvidence.map(({ name }, k) => [name, k]));
  return Uint8Array.from(names, (name) => code.get(name) ?? kEvidence.length - 1);
}

// Hands a model's preview over, its arrays transferred; nothing when there
// is nothing to draw (no vertices or no faces were read).
function postGeometry(post, name, geometry) {
  if (!geometry) {
    return;
  }
  const buffers = [
    geometry.positions,
    geometry.normals,
    geometry.texCoords,
    geometry.values,
    geometry.numbers,
    geometry.parts,
    geometry.legendValues,
    geometry.legendCounts,
  ]
    .filter(Boolean)
    .map((array) => array.buffer);
  post({ type: 'preview', name, geometry }, buffers);
}

// Makes a model's preview and hands it over, once its downloads are offered.
function postPreview(post, name, progress, make) {
  post({ type: 'progress', text: `Making the preview of ${name}...`, ...progress });
  postGeometry(post, name, make());
}

// What a result says of the model read, for its line: its counts, once it
// can be drawn.
function countsOf(report) {
  return report.drawable
    ? { vertexCount: report.vertexCount, triangleCount: report.faceCount }
    : null;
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
  let previewed = false;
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
        const bytes = page.take(path);
        return { name: objName, bytes, type: 'model/obj', label, zipPath: withSlashes(path) };
      });
      const drawable = downloads.length > 0 && report.drawable;
      const result = {
        name,
        said: saidOf(report),
        notice: missing.length
          ? `Add ${listed(missing.map((file) => withSlashes(file.path)))} to convert ${name}.`
          : '',
        quiet: downloads.length ? 'Converted without a message.' : 'No OBJ file was written.',
        downloads,
        counts: drawable ? countsOf(report) : null,
        // The preview is made again from these when it is asked for.
        sources: drawable ? setFiles(module, files, name).map((f) => f.name) : [],
      };
      post({ type: 'result', result }, buffersOf(result));
      if (drawable && !previewed) {
        previewed = true;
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
  let previewed = false;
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
      // In the zip of every set, each set in the folder of its OBJ file.
      const folder = withSlashes(name).slice(0, withSlashes(name).lastIndexOf('/') + 1);
      const downloads = [];
      if (written.length > 0) {
        const zip = zipSync(Object.fromEntries(written), { level: 6 });
        const base = module.baseNameOf(written[0][0]);
        downloads.push({ name: `${base}.zip`, bytes: zip, type: 'application/zip' });
        for (const [path, data] of written) {
          const type = 'application/octet-stream';
          downloads.push({ name: path, bytes: data, type, zipPath: folder + path });
        }
      }
      const drawable = written.length > 0 && report.drawable;
      const result = {
        name,
        said: saidOf(report),
        // Without a template, the values and the header's unknown bytes are
        // not there to keep: said first, in plain words.
        notice:
          report.status === 0 && !template
            ? "Written without a template: every triangle's value is 0 and the header holds " +
              'only its counts. Add the four files of the model it was made from to keep them.'
            : report.status === 0 && report.values.doubt > 0
              ? 'Values in doubt are those the files do not show for sure (parts that share ' +
                "texture coordinates, a part whose move can't be pinned down): they may be " +
                "wrong, so check them. Keeping the faces' order and the texture coordinates " +
                'when editing keeps every value sure.'
              : undefined,
        // Nothing more to say than the notice, when there is one.
        quiet: template ? `Written with ${withSlashes(template)} as the template.` : '',
        downloads,
        evidence: report.status === 0 ? evidenceOf(report) : null,
        counts: drawable ? countsOf(report) : null,
        // The preview is made from the files written, offered for download.
        header: drawable ? written[0][0] : '',
      };
      const writtenSet = drawable && !previewed ? writtenPage(module, written) : null;
      try {
        post({ type: 'result', result }, buffersOf(result));
        if (writtenSet) {
          previewed = true;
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

// Makes the preview of the model `header` of these files again.
async function previewAgain(module, name, header, files, post) {
  const read = await Promise.all(
    files.map(async ({ name: path, file }) => ({
      name: path,
      bytes: new Uint8Array(await file.arrayBuffer()),
    })),
  );
  const page = pageWith(module, read);
  try {
    postGeometry(post, name, page.geometry(header));
  } finally {
    page.delete();
  }
}

// One zip of the files, each under its path made plain (see names.js),
// none under another's name.
async function zipOf(files, post) {
  const entries = {};
  const taken = new Set();
  for (const { name, file } of files) {
    const entry = unusedName(zipEntryName(name), taken);
    taken.add(entry);
    entries[entry] = new Uint8Array(await file.arrayBuffer());
  }
  const bytes = zipSync(entries, { level: 6 });
  post({ type: 'zip', bytes }, [bytes.buffer]);
}

moduleReady.then(
  () => postMessage({ type: 'ready' }),
  (error) => postMessage({ type: 'error', id: null, message: String(error) }),
);

// The files of the batches still being given, by id.
const given = new Map();

self.onmessage = async ({ data }) => {
  const { id, action, files } = data;
  const post = (message, transfer = []) => postMessage({ id, ...message }, transfer);
  if (action === 'files') {
    given.set(id, (given.get(id) || []).concat(files));
    return;
  }
  try {
    const module = await moduleReady;
    if (action === 'preview') {
      await previewAgain(module, data.name, data.header, files, post);
    } else if (action === 'zip') {
      await zipOf(files, post);
    } else if (action === 'format') {
      // Numbers as the OBJ writer writes them.
      post({ type: 'format', texts: module.formatCoordinates(data.numbers) });
    } else {
      const batch = given.get(id) || [];
      given.delete(id);
      const read = await readNeeded(module, action, batch, post);
      (action === 'convert' ? convertModels : writeBack)(module, read, post);
    }
    post({ type: 'done' });
  } catch (error) {
    post({ type: 'error', message: String(error && error.message ? error.message : error) });
  }
};
