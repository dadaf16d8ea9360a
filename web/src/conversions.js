// The programs' runs on the files read, each posting what it did as it
// goes (see worker.js for the messages): the conversions of a batch's
// headers, the write-backs of its OBJ files, a preview made again and a
// zip of files.
import { zipSync } from 'fflate';

import { unusedName, zipEntryName } from './names.js';
import {
  extensionsOf,
  neededFiles,
  pageWith,
  readFiles,
  setFiles,
  withExtension,
} from './run_files.js';
import { holding, runWords, saidOf, withSlashes } from './said.js';
import { kEvidence } from './value_colours.js';

// The progress bar's steps for a run of `count` files: reading them, then
// for each its conversion (with the writing of its output) and the making
// of its preview; so that with one large model it moves by stage.
function stagesOf(count) {
  return 1 + 2 * count;
}

// Reads the files the run needs, all at once; one that cannot be read is
// said and left out.
export async function readNeeded(module, action, files, post) {
  const needed = neededFiles(module, action, files);
  const runs = withExtension(
    module,
    needed,
    action === 'convert' ? extensionsOf(module)[0] : module.objExtension,
  ).length;
  post({ type: 'progress', text: runWords.reading(action, runs), done: 0, total: stagesOf(runs) });
  const { read, unread } = await readFiles(needed);
  for (const { name, reason } of unread) {
    post({ type: 'note', name, text: runWords.unread(name, reason) });
  }
  return read;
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
  post({ type: 'progress', text: runWords.previewing(name), ...progress });
  postGeometry(post, name, make());
}

// What a result says of the model read, for its line: its counts, once it
// can be drawn.
function countsOf(report) {
  return report.drawable
    ? { vertexCount: report.vertexCount, triangleCount: report.faceCount }
    : null;
}

// Runs `run(page, name, preview)` on each of `runs` (the files the runs
// start from, by name) over one set of the programs' files holding every
// file given, posting each one's progress first. `preview` is the progress
// of making a preview until a run has posted one, which it says by
// returning true (a batch previews its first model that can be drawn), and
// null after that.
function eachRun(module, files, runs, progressWords, post, run) {
  const page = pageWith(module, files);
  const total = stagesOf(runs.length);
  let previewed = false;
  try {
    runs.forEach(({ name }, k) => {
      const text = progressWords(name, k, runs.length);
      post({ type: 'progress', text, done: 1 + 2 * k, total });
      const preview = previewed ? null : { done: 2 + 2 * k, total };
      previewed = run(page, name, preview) || previewed;
    });
  } finally {
    page.delete();
  }
}

export function convertModels(module, files, post) {
  const [header] = extensionsOf(module);
  const headers = withExtension(module, files, header);
  if (headers.length === 0) {
    post({ type: 'note', name: 'No header', text: runWords.noHeader(header) });
    return;
  }
  eachRun(module, files, headers, runWords.converting, post, (page, name, preview) => {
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
        ? runWords.addMissing(
            missing.map((file) => file.path),
            name,
          )
        : '',
      quiet: runWords.converted(downloads.length > 0),
      downloads,
      counts: drawable ? countsOf(report) : null,
      // The preview is made again from these when it is asked for.
      sources: drawable ? setFiles(module, files, name).map((f) => f.name) : [],
    };
    post({ type: 'result', result }, buffersOf(result));
    if (drawable && preview) {
      postPreview(post, name, preview, () => page.geometry(name));
      return true;
    }
    return false;
  });
}

// The files the write-back wrote, as the converter's loader reads them for
// the preview: given to a page of their own before they are handed over.
function writtenPage(module, written) {
  return pageWith(
    module,
    written.map(([name, bytes]) => ({ name, bytes })),
  );
}

export function writeBack(module, files, post) {
  const objs = withExtension(module, files, module.objExtension);
  if (objs.length === 0) {
    post({ type: 'note', name: 'No OBJ file', text: runWords.noObj(module.objExtension) });
    return;
  }
  // One set of files serves every OBJ file: take() empties what each run
  // writes, and obj2beetle writes all four files or none.
  eachRun(module, files, objs, runWords.writingBack, post, (page, name, preview) => {
    const report = page.writeBack(name);
    const template = report.templateHeader;
    // The four files, in the order of the set.
    const written = report.written.map((path) => [module.fileNameOf(path), page.take(path)]);
    // In the zip of every set, each set in the folder of its OBJ file.
    const folder = withSlashes(module.givenFolderOf(name));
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
      notice:
        report.status === 0 && !template
          ? runWords.withoutTemplate
          : report.status === 0 && report.values.doubt > 0
            ? runWords.valuesInDoubt
            : undefined,
      // Nothing more to say than the notice, when there is one.
      quiet: template ? runWords.withTemplate(template) : '',
      downloads,
      evidence: report.status === 0 ? evidenceOf(report) : null,
      counts: drawable ? countsOf(report) : null,
      // The preview is made from the files written, offered for download.
      header: drawable ? written[0][0] : '',
    };
    const writtenSet = drawable && preview ? writtenPage(module, written) : null;
    try {
      post({ type: 'result', result }, buffersOf(result));
      if (writtenSet) {
        postPreview(post, name, preview, () => writtenSet.geometry(written[0][0]));
      }
    } finally {
      writtenSet?.delete();
    }
    return writtenSet !== null;
  });
}

// Makes the preview of the model `header` of these files again.
export async function previewAgain(module, name, header, files, post) {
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
export async function zipOf(files, post) {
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
