// A path as the page shows it: with the separator of the names it was given
// (the programs build theirs with a backslash).
export function shownPath(path) {
  return path.replaceAll('\\', '/');
}
