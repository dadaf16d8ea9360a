// Making the page's elements. Their text and labels are shown by the rule
// of names.js, so that no name a file came with can disguise itself.
import { shownText } from './names.js';

// An element `tag` with `attributes` and, when given, `text`.
export function element(tag, attributes = {}, text = '') {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    node.setAttribute(key, key === 'aria-label' ? shownText(value) : value);
  }
  if (text) {
    node.textContent = shownText(text);
  }
  return node;
}
