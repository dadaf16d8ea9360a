// Running the programs: each batch of files goes to the worker (worker.js)
// after the batches before it, and what it answers is shown as it comes: a
// progress line from the moment the files are given, each result with its
// downloads at once and its preview after them. The files go over unread:
// the worker reads only those a run needs. A batch that fails says so and
// stops no later one.
import workerSource from 'worker-source';

import { scriptAddress } from './deflated.js';
import { addNote, addPreview, addResult, downloadLink, showInPreview } from './results.js';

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
      text.textContent = said;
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
  progress.update({ text: 'Reading the files...', done: 0, total: 1 });
  const id = nextId++;
  let previewed = false;
  // This batch's result items, by name, for their previews to come.
  const items = new Map();
  await new Promise((resolve) => {
    answers.set(id, (message) => {
      if (message.type === 'progress') {
        progress.update(message);
      } else if (message.type === 'note') {
        addNote(list, message.name, message.text, progress.item);
      } else if (message.type === 'result') {
        const { downloads, ...result } = message.result;
        const links = downloads.map((d) => downloadLink(list, d.name, d.bytes, d.type, d.label));
        items.set(result.name, addResult(list, { ...result, links }, progress.item));
      } else if (message.type === 'preview') {
        addPreview(items.get(message.name), message.name, message.geometry);
        if (!previewed) {
          previewed = true;
          afterPaint(() => showInPreview(message.name, message.geometry));
        }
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
        progress.end();
        answers.delete(id);
        resolve();
      }
    });
    try {
      worker.postMessage({ id, action, files });
    } catch (error) {
      answers.get(id)({ type: 'error', message: String(error.message || error) });
    }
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
