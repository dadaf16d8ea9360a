// Scripts the page holds deflated (see build.mjs) and runs from a Blob.
import { inflateSync } from 'fflate';

// The text of a deflated script, at an address of its own.
export function scriptAddress(base64) {
  const bytes = inflateSync(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
  return URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
}
