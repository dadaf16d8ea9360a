// The files a run needs, of those the page was given, found as the programs
// find them (A-Z in any case, either separator, by the converter's naming
// rules; the WebAssembly module says how), and read, each on its own, so
// that one that cannot be read stops nothing.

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
export function withExtension(module, files, extension) {
  return files.filter((f) => module.hasExtension(f.name, extension)).sort(byName);
}

// The header's extension and those of its companions.
export function extensionsOf(module) {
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
export function neededFiles(module, action, files) {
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
export function setFiles(module, files, header) {
  const wanted = new Set(setNames(module, header));
  return files.filter((f) => wanted.has(module.foldedName(f.name)));
}

// Reads the files, all at once: those read as {name, bytes}, and those that
// could not be as {name, reason}.
export async function readFiles(files) {
  const reads = await Promise.allSettled(files.map(({ file }) => file.arrayBuffer()));
  const read = [];
  const unread = [];
  reads.forEach(({ status, value, reason }, k) => {
    const { name } = files[k];
    if (status === 'fulfilled') {
      read.push({ name, bytes: new Uint8Array(value) });
    } else {
      unread.push({ name, reason: reason.message || reason });
    }
  });
  return { read, unread };
}

// A fresh set of the programs' files holding every file given.
export function pageWith(module, files) {
  const page = new module.Page();
  for (const { name, bytes } of files) {
    page.give(name, bytes);
  }
  return page;
}
