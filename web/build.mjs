// Builds the page as one self-contained HTML file: its script, its styles,
// and, deflated in the script, the worker's script (with the WebAssembly and
// fflate) and the preview's (with three.js), which it runs from Blobs.
//
//   node build.mjs MODULE_DIR VERSION OUTPUT
//
// MODULE_DIR holds page_module.mjs and page_module.wasm, as the WebAssembly
// build writes them.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateRawSync } from 'node:zlib';
import * as esbuild from 'esbuild';

const here = path.dirname(fileURLToPath(import.meta.url));
const [moduleDir, version, output] = process.argv.slice(2);
if (!moduleDir || !version || !output) {
  console.error('usage: node build.mjs MODULE_DIR VERSION OUTPUT');
  process.exit(2);
}

// The module's factory and its bytes, as modules of their own.
const pageModule = {
  name: 'page-module',
  setup(build) {
    build.onResolve({ filter: /^page-module$/ }, () => ({
      path: path.resolve(moduleDir, 'page_module.mjs'),
    }));
    build.onResolve({ filter: /^page-wasm$/ }, () => ({ path: 'page-wasm', namespace: 'wasm' }));
    // Compressed (raw deflate, which holds no time stamp), a third of its
    // size in the page; the worker inflates it with fflate.
    build.onLoad({ filter: /.*/, namespace: 'wasm' }, () => ({
      contents: `export default ${JSON.stringify(
        deflateRawSync(readFileSync(path.resolve(moduleDir, 'page_module.wasm')), {
          level: 9,
        }).toString('base64'),
      )};`,
      loader: 'js',
    }));
  },
};

// One minified bundle's text.
async function bundled(entry, format, options = {}) {
  const result = await esbuild.build({
    entryPoints: [path.join(here, entry)],
    bundle: true,
    format,
    minify: true,
    legalComments: 'none',
    target: 'es2020',
    write: false,
    logLevel: 'error',
    ...options,
  });
  return result.outputFiles[0].text;
}

// The worker that runs the programs, with the module and its bytes: a
// classic script, which the page starts from a Blob. The module locates its
// .wasm beside its own address; it is handed its bytes instead, so any
// well-formed address will do (none is fetched).
const workerScript = await bundled('src/worker.js', 'iife', {
  define: { 'import.meta.url': '"file:///page_module.mjs"' },
  plugins: [pageModule],
});
// The preview with three.js, parsed only when a model is first drawn.
const previewScript = await bundled('src/preview.js', 'esm');

// Scripts the page runs from a Blob when it needs them, kept deflated (raw
// deflate: no time stamp) and in base64: a quarter of their size in the page.
// Deflated, a path of the machine that built them could not be seen in the
// page: they are checked for one here.
function deflated(name, text) {
  for (const folder of [path.resolve(here, '..'), path.resolve(moduleDir)]) {
    if (text.includes(folder)) {
      throw new Error(`the ${name} holds the build path ${folder}`);
    }
  }
  return {
    name,
    setup(build) {
      build.onResolve({ filter: new RegExp(`^${name}$`) }, () => ({ path: name, namespace: name }));
      build.onLoad({ filter: /.*/, namespace: name }, () => ({
        contents: `export default ${JSON.stringify(
          deflateRawSync(Buffer.from(text), { level: 9 }).toString('base64'),
        )};`,
        loader: 'js',
      }));
    },
  };
}

const script = await bundled('src/main.js', 'esm', {
  plugins: [deflated('worker-source', workerScript), deflated('preview-source', previewScript)],
  logLevel: 'warning',
});
// "</script" would end the inline script early; the bundle has none.
if (/<\/script/i.test(script)) {
  throw new Error('the script holds "</script"');
}
const style = (
  await esbuild.transform(readFileSync(path.join(here, 'src/page.css'), 'utf8'), {
    loader: 'css',
    minify: true,
  })
).code;

const page = readFileSync(path.join(here, 'src/page.html'), 'utf8')
  .replaceAll('@VERSION@', version)
  .replace('/*@STYLE@*/', () => style)
  .replace('/*@SCRIPT@*/', () => script);
// The policy lets only this script run inline: the one whose hash it
// names, made here (an injection, if one ever got in, would not run).
const inline = page.match(/<script type="module">([\s\S]*?)<\/script>/);
if (!inline) {
  throw new Error('the page holds no inline script');
}
const hash = createHash('sha256').update(inline[1], 'utf8').digest('base64');
const html = page.replace('@SCRIPT_HASH@', () => `sha256-${hash}`);
writeFileSync(output, html);
console.log(`web: ${output} (${Math.round(html.length / 1024)} KiB)`);
