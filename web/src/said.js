// What the programs' runs did, in the page's words: the page shows each
// message of a run's report (see web/page_api.cpp) as the program prints
// it, after the file it concerns where the printed line does not name it,
// and in words of its own where the page has a better way to put it.

// A path as the page shows it: with the separator of the names it was given
// (the programs build theirs with a backslash).
export function withSlashes(path) {
  return path.replaceAll('\\', '/');
}

// A count and its noun: "1 triangle", "2 triangles" (the page's one rule
// for plurals).
export function counted(count, one, many) {
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

// How the values of a written-back model were found, in a sentence from
// the report's counts: "72 triangles kept their values by their texture
// coordinates; 3 are in doubt".
function valuesSentence(values) {
  const ways = [
    [values.same, 'as in the template'],
    [values.texture, 'by their texture coordinates'],
    [values.order, "by the faces' order"],
    [values.split, 'split from a template triangle'],
    [values.nearest, 'from their nearest template triangle (they are new)'],
  ].filter(([count]) => count > 0);
  const kept = ways.map(([count, how], k) =>
    k === 0
      ? `${counted(count, 'triangle kept its value', 'triangles kept their values')} ${how}`
      : `${count.toLocaleString('en')} ${how}`,
  );
  const parts = [kept.length ? kept.join(', ') : 'No triangle kept a value of the template'];
  if (values.none > 0) {
    parts.push(
      `${counted(values.none, 'has', 'have')} no template triangle and ${values.none === 1 ? 'is' : 'are'} 0`,
    );
  }
  parts.push(
    values.doubt === 0 ? 'none is in doubt' : `${counted(values.doubt, 'is', 'are')} in doubt`,
  );
  return `${parts.join('; ')}.\n`;
}

// A message of obj2beetle in the page's words: its line named in words,
// without the program's name and the file's, which the page shows already.
function lineWords(message) {
  const words = message.words.replace(/^warning: /, '');
  const sentence = `${words.charAt(0).toUpperCase()}${words.slice(1)}\n`;
  if (message.line === 0) {
    return sentence;
  }
  return message.lastLine > message.line
    ? `Lines ${message.line} to ${message.lastLine}: ${sentence}`
    : `Line ${message.line}: ${sentence}`;
}

// The page's own words for a kind of message, by kind: an OBJ file that is
// a model's file belongs in the other box; how the values were found, and
// where the first in doubt is.
const inPageWords = {
  headerGivenAsObj: () =>
    'holds binary bytes, not OBJ text: is it a model\'s file? A model\'s files go in the box "Model file set to OBJ".\n',
  values: (message, report) => valuesSentence(report.values),
  valuesInDoubt: (message, report) =>
    `Check the ${
      report.values.doubt === 1
        ? "triangle's value"
        : `${report.values.doubt.toLocaleString('en')} triangles' values`
    } in doubt` +
    (message.line > 0 ? `: the first is on line ${message.line} of the OBJ file.\n` : '.\n'),
};

// A report's messages as the page shows them: [{file, text}], `file` the
// one it concerns ('' for none), `named` when the page names it before the
// text.
export function saidOf(report) {
  return report.messages.map((message) => {
    const own = inPageWords[message.kind];
    const file = withSlashes(message.file);
    if (own) {
      return { file, named: true, text: own(message, report) };
    }
    if (report.linesNameFiles) {
      // obj2beetle's line names the program and the file: the page's
      // words name neither, the file being named before them.
      return { file, named: file !== '', text: lineWords(message) };
    }
    return { file, named: file !== '', text: message.printed };
  });
}

// "a, b and c".
export function listed(names) {
  return names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

// What an OBJ file holds when companions were missing: from what each
// missing companion of the set holds.
export function holding(set) {
  const companions = set.slice(1);
  const lacking = companions.filter((file) => file.missing);
  if (lacking.length === companions.length) {
    return `${set[0].holds} only, no ${companions[0].holds}`;
  }
  return `without ${listed(lacking.map((file) => file.holds))}`;
}

// The runs' own words: how far a batch is, and what the page says of a
// batch or a model beyond the programs' messages.
export const runWords = {
  reading: (action, runs) =>
    `Reading ${counted(runs, ...(action === 'convert' ? ['model', 'models'] : ['OBJ file', 'OBJ files']))}...`,
  converting: (name, k, count) => `Converting ${name} (${k + 1} of ${count})...`,
  writingBack: (name, k, count) => `Writing back ${name} (${k + 1} of ${count})...`,
  previewing: (name) => `Making the preview of ${name}...`,
  unread: (name, reason) => `${withSlashes(name)} could not be read: ${reason}`,
  noHeader: (extension) => `None of these files is a ${extension} file, the header of a model.`,
  noObj: (extension) => `None of these files is a ${extension} file.`,
  // A conversion's companions that were missing, by their paths.
  addMissing: (paths, name) => `Add ${listed(paths.map(withSlashes))} to convert ${name}.`,
  converted: (wrote) => (wrote ? 'Converted without a message.' : 'No OBJ file was written.'),
  // Without a template, the values and the header's unknown bytes are not
  // there to keep: said first, in plain words; values in doubt said how to
  // keep them sure.
  withoutTemplate:
    "Written without a template: every triangle's value is 0 and the header holds " +
    'only its counts. Add the four files of the model it was made from to keep them.',
  valuesInDoubt:
    'Values in doubt are those the files do not show for sure (parts that share ' +
    "texture coordinates, a part whose move can't be pinned down): they may be " +
    "wrong, so check them. Keeping the faces' order and the texture coordinates " +
    'when editing keeps every value sure.',
  withTemplate: (template) => `Written with ${withSlashes(template)} as the template.`,
};
