// What the programs' runs did, in the page's words: the page shows each
// message of a run's report (see web/page_api.cpp) as the program prints
// it, after the file it concerns where the printed line does not name it,
// and in words of its own where the page has a better way to put it.

// A path as the page shows it: with the separator of the names it was given
// (the programs build theirs with a backslash).
export function withSlashes(path) {
  return path.replaceAll('\\', '/');
}

// The page's own words for a kind of message, by kind: an OBJ file that is
// a model's file belongs in the other box.
const inPageWords = {
  headerGivenAsObj: () =>
    'holds binary bytes, not OBJ text: is it a model\'s file? A model\'s files go in the box "Model file set to OBJ".\n',
};

// A report's messages as the page shows them: [{file, text}], `file` the
// one it concerns ('' for none), `named` when the page names it before the
// text.
export function saidOf(report) {
  return report.messages.map((message) => {
    const own = inPageWords[message.kind];
    const file = withSlashes(message.file);
    if (own) {
      return { file, named: true, text: own(message) };
    }
    return { file, named: !report.linesNameFiles && file !== '', text: message.printed };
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
