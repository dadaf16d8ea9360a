// Builds the page as one self-contained HTML file: the script (with three.js
// bundled), the styles, and the worker's script (with the WebAssembly and
// fflate) in it.
//
//   node build.mjs MODULE_DIR VERSION OUTPUT
//
// MODULE_DIR holds page_module.mjs and page_module.wasm, as the WebAssembly
// build writes them.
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

// The worker that runs the programs, with the module and its bytes: a
// classic script, which the page starts from a Blob.
const workerBundle = await esbuild.build({
  entryPoints: [path.join(here, 'src/worker.js')],
  bundle: true,
  format: 'iife',
  // The module locates its .wasm beside its own address; it is handed its
  // bytes instead, so any well-formed address will do (none is fetched).
  define: { 'import.meta.url': '"file:///page_module.mjs"' },
  minify: true,
  legalComments: 'none',
  target: 'es2020',
  write: false,
  plugins: [pageModule],
  logLevel: 'error',
});
const workerSource = {
  name: 'worker-source',
  setup(build) {
    build.onResolve({ filter: /^worker-source$/ }, () => ({ path: 'worker', namespace: 'worker' }));
    build.onLoad({ filter: /.*/, namespace: 'worker' }, () => ({
      contents: `export default ${JSON.stringify(workerBundle.outputFiles[0].text)};`,
      loader: 'js',
    }));
  },
};

const bundle = await esbuild.build({
  entryPoints: [path.join(here, 'src/main.js')],
  bundle: true,
  format: 'esm',
  minify: true,
  legalComments: 'none',
  target: 'es2020',
  write: false,
  plugins: [workerSource],
  logLevel: 'warning',
});
// "</script" would end the inline script early; the bundle has none.
const script = bundle.outputFiles[0].text;
if (/<\/script/i.test(script)) {
  throw new Error('the script holds "</script"');
}
const style = (
  await esbuild.transform(readFileSync(path.join(here, 'src/page.css'), 'utf8'), {
    loader: 'css',
    minify: true,
  })
).code;

const html = readFileSync(path.join(here, 'src/page.html'), 'utf8')
  .replaceAll('@VERSION@', version)
  .replace('/*@STYLE@*/', () => style)
  .replace('/*@SCRIPT@*/', () => script);
writeFileSync(output, html);
console.log(`web: ${output} (${Math.round(html.length / 1024)} KiB)`);
