// Running the programs: each batch of files goes to the worker (worker.js)
// after the batches before it, and what it answers is shown as it comes: a
// progress line from the moment the files are given, each result with its
// downloads at once and its preview after them. The files go over unread:
// the worker reads only those a run needs. A batch that fails says so and
// stops no later one.
import workerSource from 'worker-source';

import { scriptAddress } from './deflated.js';
import { addNote, addPreview, addResult, downloadLink, showInPreview } from './results.js';
import { counted } from './said.js';
import { shownText } from './names.js';

// How many files go to the worker in one message: posting a File takes a
// little time, and thousands at once would hold the page up.
const kFilesPerMessage = 200;

let worker = null;
const answers = new Map();
let nextId = 1;
let queue = Promise.resolve();

// Starts the worker; resolves once it is ready to run.
export function startWorker() {
  worker = new Worker(scriptAddress(workerSource));
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => {
      if (data.type === 'ready') {
        resolve();
      } else if (data.id === null) {
        reject(new Error(data.message));
      } else {
        answers.get(data.id)?.(data);
      }
    };
    // An error the worker did not catch ends the batches waiting for it
    // (and the start, if it comes before the worker is ready: once settled,
    // the start stays as it was).
    const fail = (message) => {
      reject(new Error(message));
      for (const answer of [...answers.values()]) {
        answer({ type: 'error', message });
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      fail(event.message || 'the worker stopped');
    };
    worker.onmessageerror = () => fail('a message from the worker could not be read');
  });
}

// The line that says a run is going on, at the end of the list.
function progressLine(list) {
  const region = document.getElementById(list);
  region.setAttribute('aria-busy', 'true');
  const item = document.createElement('li');
  item.className = 'progress';
  const text = document.createElement('span');
  text.id = `progress-${list}`;
  // The bar is named by what the line says.
  const bar = document.createElement('progress');
  bar.setAttribute('aria-labelledby', text.id);
  item.append(text, bar);
  // Above the earlier batches' results: this batch's come just before it.
  region.prepend(item);
  return {
    item,
    update({ text: said, done, total }) {
      text.textContent = shownText(said);
      bar.max = total;
      bar.value = done;
    },
    end() {
      item.remove();
      region.removeAttribute('aria-busy');
    },
  };
}

// After a paint, so that a result's links show before its preview is built.
function afterPaint(work) {
  requestAnimationFrame(() => setTimeout(work, 0));
}

// Asks the worker for something that is not a batch (a preview made again,
// a zip): resolves with its answer of `type`, or null.
function ask(message, type) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    let answer = null;
    answers.set(id, (data) => {
      if (data.type === type) {
        answer = data;
      } else if (data.type === 'done' || data.type === 'error') {
        answers.delete(id);
        (data.type === 'done' ? resolve : reject)(
          data.type === 'done' ? answer : new Error(data.message),
        );
      }
    });
    worker.postMessage({ id, ...message });
  });
}

// A zip of the files ([{name, file}]) under their names.
// Numbers as the OBJ writer writes coordinates, from the WebAssembly module.
export async function formatInWorker(numbers) {
  return (await ask({ action: 'format', numbers: Array.from(numbers) }, 'format')).texts;
}

export async function zipInWorker(files) {
  return (await ask({ action: 'zip', files }, 'zip')).bytes;
}

// Hands the worker a batch's files a part at a time, each part in a task of
// its own, then the action.
async function giveFiles(id, action, files) {
  for (let at = 0; at < files.length; at += kFilesPerMessage) {
    if (at > 0) {
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    worker.postMessage({ id, action: 'files', files: files.slice(at, at + kFilesPerMessage) });
  }
  worker.postMessage({ id, action });
}

// How a result's model is drawn again: from the given files it was read
// from (a conversion) or from the files written (a write-back).
function previewSource(result, downloads, links, byName) {
  if (result.sources?.length) {
    return {
      header: result.name,
      files: result.sources.map((name) => ({ name, file: byName.get(name) })),
    };
  }
  if (result.header) {
    // The set's own files: those the zip of every set holds.
    const files = downloads
      .map((download, k) => ({ name: download.name, file: links[k].blob, set: download.zipPath }))
      .filter((file) => file.set)
      .map(({ name, file }) => ({ name, file }));
    return { header: result.header, files };
  }
  return null;
}

// The line that sums a batch up: "Converted 25 of 25 models." or "Wrote 3
// of 4 OBJ files back."
function batchSummary(action, { files, written }) {
  return action === 'convert'
    ? `Converted ${written.toLocaleString('en')} of ${counted(files, 'model', 'models')}.`
    : `Wrote ${written.toLocaleString('en')} of ${counted(files, 'OBJ file', 'OBJ files')} back.`;
}

// The batch's first result in the list (the results come in order, each
// batch above the ones before it).
function firstOfBatch(list, items) {
  const mine = new Set(items.values());
  return [...document.getElementById(list).children].find((item) => mine.has(item)) ?? null;
}

async function runBatch(action, list, filesPromise) {
  let files;
  try {
    files = await filesPromise;
  } catch (error) {
    addNote(
      list,
      'The files',
      `The files given could not be gathered: ${error.message || error}`,
      document.getElementById(list).firstChild,
    );
    return;
  }
  const progress = progressLine(list);
  // This batch's result items, by name, for the preview to come.
  const items = new Map();
  progress.update({ text: 'Reading the files...', done: 0, total: 1 });
  const id = nextId++;
  const byName = new Map(files.map((f) => [f.name, f.file]));
  // How many files the batch ran on, and how many of them were written.
  const tally = { files: 0, written: 0 };
  await new Promise((resolve) => {
    answers.set(id, (message) => {
      if (message.type === 'progress') {
        progress.update(message);
      } else if (message.type === 'note') {
        addNote(list, message.name, message.text, progress.item);
      } else if (message.type === 'result') {
        const { downloads, ...result } = message.result;
        tally.files += 1;
        tally.written += downloads.length > 0 ? 1 : 0;
        const links = downloads.map((d) => downloadLink(list, d));
        const item = addResult(list, { ...result, links }, progress.item);
        items.set(result.name, item);
        const source = previewSource(result, downloads, links, byName);
        // The files whose values the page can edit, and what decided each
        // written-back triangle's value.
        item.source = source;
        item.evidence = result.evidence ?? null;
        if (result.counts && source) {
          // The first model's drawing comes with it; any other is made
          // again when it is asked for, so that only the one shown is kept.
          addPreview(item, result.name, result.counts, async () => {
            const answer = await ask(
              { action: 'preview', name: result.name, ...source },
              'preview',
            );
            return answer?.geometry ?? null;
          });
        }
      } else if (message.type === 'preview') {
        const item = items.get(message.name);
        afterPaint(() => showInPreview(message.name, message.geometry, item));
      } else {
        if (message.type === 'error') {
          addResult(
            list,
            {
              name: 'Something went wrong',
              said: [{ file: '', named: false, text: message.message }],
              links: [],
            },
            progress.item,
          );
        }
        if (tally.files > 1) {
          const summary = addNote(
            list,
            'This batch',
            batchSummary(action, tally),
            firstOfBatch(list, items),
          );
          summary.classList.add('summary');
        }
        progress.end();
        answers.delete(id);
        resolve();
      }
    });
    giveFiles(id, action, files).catch((error) =>
      answers.get(id)?.({ type: 'error', message: String(error.message || error) }),
    );
  });
}

// Runs `action` ('convert' or 'writeBack') on the files once the batches
// given before are done; resolves when this one is. A batch that fails
// leaves the queue to the next one.
export function run(action, list, filesPromise) {
  const batch = queue.then(() => runBatch(action, list, filesPromise));
  queue = batch.catch(() => {});
  return batch;
}
