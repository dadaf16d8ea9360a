// Showing results: one line per file the programs ran on, with what they
// said, the downloads they wrote and, for a model, a button that shows it in
// the preview. Each batch's results come first, above the earlier ones, which
// stay until "Clear"; "Download all" zips every file a list offers.
import { element } from './elements.js';
import { shownText } from './names.js';
import { countsText, showInPanel } from './preview_panel.js';
import { hasUnsavedEdits } from './value_editor.js';

// The offered downloads of each list: their Blob addresses, let go when the
// results are cleared, and those that "Download all" zips, by their path in
// the zip.
const offered = { 'model-results': [], 'obj-results': [] };
const zipped = { 'model-results': [], 'obj-results': [] };
const kAllZipNames = { 'model-results': 'obj-files.zip', 'obj-results': 'model-file-sets.zip' };

// The preview the results show models in: made by `makePreview` when a model
// is first shown (none where the browser cannot draw).
let makePreview = null;
let preview = null;
let previewMade = null;

export function usePreview(make) {
  makePreview = make;
}

// Makes the preview ahead of its first use, when the browser has time.
export function preparePreview() {
  if (makePreview && !previewMade) {
    previewMade = makePreview().then((made) => (preview = made));
  }
}

// A link that downloads `bytes` as `name`; `label` says what it offers when
// that is more than the file (a secondary link, shown less prominently). A
// file with a `zipPath` goes into the list's "Download all" under it.
export function downloadLink(list, { name, bytes, type, label = '', zipPath = '' }) {
  const blob = new Blob([bytes], { type });
  const url = URL.createObjectURL(blob);
  offered[list].push(url);
  if (zipPath) {
    zipped[list].push({ name: zipPath, file: blob });
  }
  const attributes = {
    class: label ? 'download secondary' : 'download',
    href: url,
    download: name,
  };
  const link = element('a', attributes, label || `Download ${name}`);
  link.blob = blob;
  return link;
}

// The item whose model the preview shows.
let shownItem = null;

export function showInPreview(name, geometry, item = null) {
  shownItem = item;
  document.getElementById('preview-name').textContent = shownText(`of ${name}`);
  // A Tab stop once it shows a model, not while it is empty.
  document.getElementById('preview').tabIndex = 0;
  if (preview) {
    showInPanel(preview, geometry, item?.source, item?.evidence);
  } else if (makePreview) {
    preparePreview();
    previewMade.then(() => {
      if (preview) {
        showInPreview(name, geometry, item);
      }
    });
  }
}

// What the program said (see said.js): each message in a line of its own
// that knows the file it concerns, that file named first where the words
// do not name it.
function messageBlock(said) {
  const block = element('pre', { class: 'messages' });
  for (const { file, named, text } of said) {
    const line = element('span', { class: 'said', 'data-file': file });
    if (named) {
      line.append(element('span', { class: 'file' }, `${file}: `));
    }
    line.append(text);
    block.append(line);
  }
  return block;
}

// One result: the file, what the program said, and what it wrote; `notice`
// comes first, in plain words.
export function addResult(list, { name, said, notice, quiet, links }, before = null) {
  const item = element('li', { 'data-name': name });
  item.append(element('h3', {}, name));
  if (notice) {
    item.append(element('p', { class: 'notice' }, notice));
  }
  if (said?.length) {
    item.append(messageBlock(said));
  } else if (quiet) {
    item.append(element('p', { class: 'messages quiet' }, quiet));
  }
  const actions = element('div', { class: 'actions' });
  actions.append(...links);
  item.append(actions);
  document.getElementById(list).insertBefore(item, before);
  showListActions(list, true);
  return item;
}

// A result's way into the preview: a button that shows the model, whose
// drawing `load` makes (again) when it is pressed, and its counts.
export function addPreview(item, name, counts, load) {
  const show = element(
    'button',
    { type: 'button', class: 'show', 'aria-label': `Show in the preview: ${name}` },
    'Show in the preview',
  );
  show.addEventListener('click', async () => {
    // The preview stays where it is: beside the list on a wide screen.
    document.getElementById('preview').focus({ preventScroll: true });
    if (shownItem === item) {
      return;
    }
    const geometry = await load();
    if (geometry) {
      showInPreview(name, geometry, item);
    }
  });
  item
    .querySelector('.actions')
    .append(show, element('span', { class: 'count' }, countsText(counts)));
}

// "Clear" while there are results, "Download all" while some file is offered.
function showListActions(list, shown) {
  document.querySelector(`button.clear[data-list="${list}"]`).hidden = !shown;
  document.querySelector(`button.download-all[data-list="${list}"]`).hidden =
    !shown || zipped[list].length === 0;
}

// A result that is only a remark.
export function addNote(list, name, text, before = null) {
  return addResult(list, { name, quiet: text, links: [] }, before);
}

// Removes a list's results (not a batch's progress line) and lets their
// downloads go.
export function clearResults(list) {
  for (const url of offered[list]) {
    URL.revokeObjectURL(url);
  }
  offered[list] = [];
  zipped[list] = [];
  for (const item of document.querySelectorAll(`#${list} > li:not(.progress)`)) {
    item.remove();
  }
  showListActions(list, false);
}

// Offers `bytes` as a download of `name` at once, as a click on a link would.
function offerNow(name, bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/zip' }));
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Wires "Clear" and "Download all"; `zip` makes a zip of files in the worker.
export function wireListButtons(zip) {
  for (const button of document.querySelectorAll('button.clear')) {
    button.addEventListener('click', () => {
      if (
        hasUnsavedEdits() &&
        !window.confirm('Values set in the preview are not downloaded yet. Clear anyway?')
      ) {
        return;
      }
      clearResults(button.dataset.list);
    });
  }
  for (const button of document.querySelectorAll('button.download-all')) {
    button.addEventListener('click', async () => {
      const list = button.dataset.list;
      if (zipped[list].length === 0) {
        return;
      }
      button.disabled = true;
      try {
        offerNow(kAllZipNames[list], await zip(zipped[list]));
      } finally {
        button.disabled = false;
      }
    });
  }
}
