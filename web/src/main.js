// The page: takes files by drop or picker (gather.js), runs the converter or
// obj2beetle on them in memory (runs.js, the programs' own code in
// WebAssembly), and offers what they write for download (results.js).
import createPageModule from 'page-module';
import wasmBase64 from 'page-wasm';

import { wireDropZone } from './gather.js';
import { Preview } from './preview.js';
import { addResult, usePreview } from './results.js';
import { convertModels, writeBack } from './runs.js';

const moduleReady = createPageModule({
  wasmBinary: Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0)),
});

try {
  usePreview(new Preview(document.getElementById('preview')));
} catch (error) {
  // Without WebGL only the note stays: no canvas to focus, no hint, no
  // buttons that would show nothing.
  document.body.classList.add('no-webgl');
  document.getElementById('preview-counts').textContent =
    'This browser cannot draw the preview (WebGL is off or missing).';
}

function setBusy(busy) {
  document.body.dataset.busy = busy ? 'yes' : 'no';
}

// Runs `action` on the files a zone gives, one batch at a time.
function handler(action, list) {
  return async (filesPromise) => {
    setBusy(true);
    try {
      await action(await moduleReady, await filesPromise);
    } catch (error) {
      console.error(error);
      addResult(list, {
        name: 'Something went wrong',
        messages: String(error && error.message ? error.message : error),
        links: [],
      });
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

wireDropZone('model-drop', ['model-files', 'model-folder'], handler(convertModels, 'model-results'));
wireDropZone('obj-drop', ['obj-files'], handler(writeBack, 'obj-results'));
moduleReady.then(() => setBusy(false));
