// Names as the page shows them and as it puts them in zips, whoever chose
// them: a pack downloaded from anywhere holds names its maker chose.

// The characters that could disguise a name, each shown as \uNNNN: the C1
// controls, the line and paragraph separators and the bidirectional
// embeddings, overrides and isolates (so that "x\u202Eexe.inf" cannot show
// as "xfni.exe"); and the control characters (below U+0020, and U+007F) as
// \n, \r, \t or \xNN. The programs' messages follow the same rule
// (tests/escaped_names.tsv holds its cases).
export function shownText(text) {
  let shown = '';
  for (const character of text) {
    const code = character.codePointAt(0);
    const hex = (digits) => code.toString(16).padStart(digits, '0');
    if (
      (code >= 0x80 && code <= 0x9f) ||
      (code >= 0x2028 && code <= 0x202e) ||
      (code >= 0x2066 && code <= 0x2069)
    ) {
      shown += `\\u${hex(4)}`;
    } else if (character === '\n') {
      shown += '\\n';
    } else if (character === '\r') {
      shown += '\\r';
    } else if (character === '\t') {
      shown += '\\t';
    } else if (code < 0x20 || code === 0x7f) {
      shown += `\\x${hex(2)}`;
    } else {
      shown += character;
    }
  }
  return shown;
}

// A zip entry's name for a file's path (its folders parted by "/"): plain
// components only, so that no unzipping puts it outside its folder. Empty,
// "." and ".." components and a drive ("C:") are left out, a "\" within a
// name becomes "_" (not a folder), and a path with nothing left is
// "unnamed".
export function zipEntryName(path) {
  const parts = path
    .split('/')
    .map((part) => part.replaceAll('\\', '_'))
    .filter((part) => part !== '' && part !== '.' && part !== '..');
  while (parts.length > 0 && /^[A-Za-z]:$/.test(parts[0])) {
    parts.shift();
  }
  return parts.length > 0 ? parts.join('/') : 'unnamed';
}

// `name`, or, when `taken` holds it already, the same with " (2)", " (3)"
// and so on before its extension: two entries never share a name.
export function unusedName(name, taken) {
  if (!taken.has(name)) {
    return name;
  }
  const slash = name.lastIndexOf('/');
  const dot = name.lastIndexOf('.');
  const cut = dot > slash + 1 ? dot : name.length;
  for (let number = 2; ; ++number) {
    const candidate = `${name.slice(0, cut)} (${number})${name.slice(cut)}`;
    if (!taken.has(candidate)) {
      return candidate;
    }
  }
}
