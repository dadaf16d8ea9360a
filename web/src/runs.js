// Running the programs: each batch of files goes to the worker (worker.js)
// after the batches before it, and what it answers is shown as it comes: a
// progress line while it works, each result with its downloads at once and
// its preview after them.
import workerSource from 'worker-source';

import { scriptAddress } from './deflated.js';
import { addNote, addResult, clearResults, downloadLink, showInPreview } from './results.js';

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
    worker.onerror = (event) => reject(new Error(event.message));
  });
}

// The line that says a run is going on, at the end of the list.
function progressLine(list) {
  const region = document.getElementById(list);
  region.setAttribute('aria-busy', 'true');
  const item = document.createElement('li');
  item.className = 'progress';
  const text = document.createElement('span');
  const bar = document.createElement('progress');
  item.append(text, bar);
  region.append(item);
  return {
    item,
    update({ verb, name, done, total }) {
      text.textContent = `${verb} ${name}...`;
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
  const given = await filesPromise;
  const files = await Promise.all(
    given.map(async ({ name, file }) => ({ name, buffer: await file.arrayBuffer() })),
  );
  clearResults(list);
  const progress = progressLine(list);
  const id = nextId++;
  let previewed = false;
  await new Promise((resolve) => {
    answers.set(id, (message) => {
      if (message.type === 'progress') {
        progress.update(message);
      } else if (message.type === 'note') {
        addNote(list, message.name, message.text, progress.item);
      } else if (message.type === 'result') {
        const { downloads, ...result } = message.result;
        const links = downloads.map((d) => downloadLink(list, d.name, d.bytes, d.type, d.label));
        addResult(list, { ...result, links }, progress.item);
        if (result.geometry && !previewed) {
          previewed = true;
          afterPaint(() => showInPreview(result.name, result.geometry));
        }
      } else {
        if (message.type === 'error') {
          addResult(list, { name: 'Something went wrong', messages: message.message, links: [] }, progress.item);
        }
        progress.end();
        answers.delete(id);
        resolve();
      }
    });
    worker.postMessage({ id, action, files }, files.map((f) => f.buffer));
  });
}

// Runs `action` ('convert' or 'writeBack') on the files once the batches
// given before are done; resolves when this one is.
export function run(action, list, filesPromise) {
  queue = queue.then(() => runBatch(action, list, filesPromise));
  return queue;
}
