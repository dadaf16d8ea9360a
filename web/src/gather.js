// Gathering files: from the pickers, and from drops of files or whole
// folders, each with the name the programs see ("car.inf", or
// "models/car.inf" from a folder).

function filesOfInput(input) {
  return Array.from(input.files, (file) => ({ name: file.webkitRelativePath || file.name, file }));
}

function entryFiles(entry, into) {
  if (entry.isFile) {
    return new Promise((resolve, reject) => {
      entry.file((file) => {
        into.push({ name: entry.fullPath.replace(/^\//, ''), file });
        resolve();
      }, reject);
    });
  }
  if (entry.isDirectory) {
    const reader = entry.createReader();
    // A folder's entries come in batches until an empty one.
    const readAll = () =>
      new Promise((resolve, reject) => reader.readEntries(resolve, reject)).then((entries) =>
        entries.length === 0
          ? undefined
          : Promise.all(entries.map((e) => entryFiles(e, into))).then(readAll),
      );
    return readAll();
  }
  return Promise.resolve();
}

async function filesOfDrop(transfer) {
  const entries = Array.from(transfer.items || [], (item) =>
    item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
  );
  if (entries.length > 0 && entries.every(Boolean)) {
    const files = [];
    await Promise.all(entries.map((entry) => entryFiles(entry, files)));
    return files;
  }
  return Array.from(transfer.files, (file) => ({ name: file.name, file }));
}

// Hands what a zone's pickers and drops give to `take`, as a promise of the
// files. The zone only takes drops: its pickers are the controls, each
// reached and opened from the keyboard as any file input is.
export function wireDropZone(zoneId, inputIds, take) {
  const zone = document.getElementById(zoneId);
  for (const id of inputIds) {
    const input = document.getElementById(id);
    input.addEventListener('change', () => {
      const files = filesOfInput(input);
      input.value = '';
      if (files.length > 0) {
        take(Promise.resolve(files));
      }
    });
  }
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    take(filesOfDrop(event.dataTransfer));
  });
}
