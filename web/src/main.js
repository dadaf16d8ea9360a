// The page: takes files by drop or picker (gather.js), has the programs run
// on them in a worker (runs.js and worker.js: their own code in WebAssembly),
// and shows what they say and offers what they write (results.js).
import previewSource from 'preview-source';

import { scriptAddress } from './deflated.js';
import { wireDropZone } from './gather.js';
import { wirePreviewPanel } from './preview_panel.js';
import { preparePreview, usePreview, wireListButtons } from './results.js';
import { formatInWorker, run, startWorker, zipInWorker } from './runs.js';

// Without WebGL only the note stays: no canvas to focus, no hint, no
// buttons that would show nothing.
function cannotDraw() {
  document.body.classList.add('no-webgl');
  document.getElementById('preview-counts').textContent =
    'This browser cannot draw the preview (WebGL is off or missing).';
  return null;
}

// The preview and three.js are parsed when a model is first shown.
async function makePreview() {
  try {
    const { Preview } = await import(scriptAddress(previewSource));
    return new Preview(document.getElementById('preview'));
  } catch {
    return cannotDraw();
  }
}

const probe = document.createElement('canvas');
if (probe.getContext('webgl2') || probe.getContext('webgl')) {
  usePreview(makePreview);
} else {
  cannotDraw();
}

function setBusy(busy) {
  document.body.dataset.busy = busy ? 'yes' : 'no';
}

// Runs `action` on the files a zone gives, after the batches given before.
function handler(action, list) {
  return async (filesPromise) => {
    setBusy(true);
    try {
      await run(action, list, filesPromise);
    } finally {
      setBusy(false);
      // How many batches have been handled, for whoever waits for one.
      document.body.dataset.handled = String(Number(document.body.dataset.handled || 0) + 1);
    }
  };
}

// A file dropped beside a zone is not opened in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());

wireListButtons(zipInWorker);
wirePreviewPanel({ zipFiles: zipInWorker, formatNumbers: formatInWorker });
wireDropZone('model-drop', ['model-files', 'model-folder'], handler('convert', 'model-results'));
wireDropZone('obj-drop', ['obj-files'], handler('writeBack', 'obj-results'));
startWorker().then(() => {
  setBusy(false);
  // three.js is parsed once the page is up and idle, before a model needs it.
  (window.requestIdleCallback || setTimeout)(preparePreview);
});
