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
import { inflateSync } from 'fflate';

import { convertModels, previewAgain, readNeeded, writeBack, zipOf } from './conversions.js';

// The WebAssembly's bytes come deflated (see build.mjs).
const moduleReady = createPageModule({
  wasmBinary: inflateSync(Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0))),
});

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
