// The page's benchmark (a figure, not a test): Lighthouse's four scores on
// mobile and on desktop, and the largest models through the page against the
// native converter: the time until the download is offered, each stage's
// time, the longest gap between frames while the preview is drawn, how long
// the page takes to answer a key pressed meanwhile, and the JS heap
// afterwards; and a game's folder of 500 models: the time until every
// result shows, the longest task on the page's thread from the moment the
// files are given, and the tab's memory.
//
//   node web/bench/page_bench.mjs PAGE NATIVE_BUILD WORK
//
// NATIVE_BUILD holds beetle2obj and make_model.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import * as chromeLauncher from 'chrome-launcher';
import puppeteer from 'puppeteer-core';

const [pageFile, nativeBuild, work] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFile || !nativeBuild || !work) {
  console.error('usage: node web/bench/page_bench.mjs PAGE NATIVE_BUILD WORK');
  process.exit(2);
}
fs.mkdirSync(work, { recursive: true });
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const asRoot = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
const quiet = [
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const html = fs.readFileSync(pageFile);
const server = http.createServer((request, response) => {
  if (request.url !== '/beetle2obj.html') {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  response.end(html);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/beetle2obj.html`;

// --- Lighthouse ------------------------------------------------------------------

const chrome = await chromeLauncher.launch({
  chromePath: chromium,
  chromeFlags: ['--headless=new', '--disable-gpu', ...asRoot, ...quiet],
});
for (const [form, config] of [
  ['mobile', undefined],
  ['desktop', desktopConfig],
]) {
  const { lhr } = await lighthouse(
    url,
    { port: chrome.port, logLevel: 'error', output: 'json' },
    config,
  );
  const scores = Object.values(lhr.categories)
    .map((c) => `${c.title.toLowerCase()} ${Math.round(c.score * 100)}`)
    .join(', ');
  console.log(`bench: Lighthouse ${lhr.lighthouseVersion}, ${form}: ${scores}`);
  const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time'];
  console.log(`bench:   ${metrics.map((m) => `${m} ${lhr.audits[m].displayValue}`).join(', ')}`);
}
await chrome.kill();

// --- The largest models --------------------------------------------------------

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: [
    ...asRoot,
    '--disable-gpu',
    '--enable-unsafe-swiftshader',
    '--enable-precise-memory-info',
    '--js-flags=--expose-gc',
    ...quiet,
    `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'page-bench-'))}`,
  ],
});
for (const [vertices, rings, segments] of [
  ['65,536', 256, 256],
  ['1,000,000', 1000, 1000],
]) {
  const dir = path.join(work, `torus-${rings}`);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  spawnSync(path.join(nativeBuild, 'make_model'), [
    'torus',
    `${rings}`,
    `${segments}`,
    path.join(dir, 'car'),
  ]);
  const start = process.hrtime.bigint();
  spawnSync(path.join(nativeBuild, 'beetle2obj'), ['car.inf'], { cwd: dir });
  const native = Number(process.hrtime.bigint() - start) / 1e9;
  const objSize = fs.statSync(path.join(dir, 'car.obj')).size;
  fs.rmSync(path.join(dir, 'car.obj'));

  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.busy === 'no', { timeout: 60000 });
  // When each stage's progress line shows, when the link shows (the preview
  // is made after it), when the preview's counts show and when its last part
  // is drawn, the frames until a second after that, and how long each key
  // pressed meanwhile waits to be handled.
  await page.evaluate(() => {
    window.bench = { given: 0, link: 0, drawn: 0, whole: 0, stages: {}, frames: [], waits: [] };
    // The files are given when the input says so, as after a file chooser
    // closes (not when the driver starts handing them over).
    document
      .getElementById('model-files')
      .addEventListener('change', () => (window.bench.given = performance.now()), {
        capture: true,
      });
    const list = document.getElementById('model-results');
    new MutationObserver(() => {
      const line = list.querySelector('.progress span');
      const text = line ? line.textContent : '';
      for (const [stage, start] of [
        ['read', 'Reading '],
        ['convert', 'Converting '],
      ]) {
        if (text.startsWith(start) && !window.bench.stages[stage]) {
          window.bench.stages[stage] = performance.now();
        }
      }
      if (!window.bench.link && list.querySelector('a.download')) {
        window.bench.link = performance.now();
      }
      const counts = document.getElementById('preview-counts').textContent;
      if (!window.bench.drawn && counts.includes('triangles')) {
        window.bench.drawn = performance.now();
      }
      if (!window.bench.whole && document.getElementById('preview').dataset.drawn === 'all') {
        window.bench.whole = performance.now();
      }
    }).observe(document.body, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
      attributeFilter: ['data-drawn'],
    });
    const frame = (at) => {
      window.bench.frames.push(at);
      if (!window.bench.whole || at < window.bench.whole + 1000) {
        requestAnimationFrame(frame);
      }
    };
    requestAnimationFrame(frame);
    document.addEventListener('keydown', (event) =>
      window.bench.waits.push(performance.now() - event.timeStamp),
    );
  });
  const input = await page.$('#model-files');
  await input.uploadFile(...['inf', 'ver', 'nor', 'tri'].map((e) => path.join(dir, `car.${e}`)));
  while (
    !(await page.evaluate(
      () => window.bench.whole > 0 && window.bench.frames.at(-1) >= window.bench.whole + 1000,
    ))
  ) {
    await page.keyboard.press('Shift');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const { given, link, drawn, whole, stages, frames, waits, heap } = await page.evaluate(() => ({
    ...window.bench,
    heap: performance.memory ? performance.memory.usedJSHeapSize : 0,
  }));
  const longest = Math.max(0, ...waits);
  // The longest time between two frames from the link's showing until a
  // second after the preview is whole on the screen.
  const after = frames.filter((at) => at >= link);
  const gap = Math.max(0, ...after.slice(1).map((at, k) => at - after[k]));
  const seconds = (from, to) => ((to - from) / 1000).toFixed(3);
  console.log(
    `bench: ${vertices} vertices, by stage: to the worker ${seconds(given, stages.read)} s, ` +
      `reading ${seconds(stages.read, stages.convert)} s, converting and writing, the transfer, ` +
      `the Blob and the link ${seconds(stages.convert, link)} s; then the preview's data ` +
      `${seconds(link, drawn)} s, its drawing, a part per frame, ${seconds(drawn, whole)} s; ` +
      `the longest gap between frames ${gap.toFixed(0)} ms`,
  );
  console.log(
    `bench: ${vertices} vertices (${(objSize / 1e6).toFixed(1)} MB of OBJ): the download offered after ` +
      `${((link - given) / 1000).toFixed(2)} s, the native converter ${native.toFixed(2)} s; ` +
      `${waits.length} keys pressed meanwhile, answered within ${longest.toFixed(0)} ms; ` +
      `JS heap ${(heap / 1e6).toFixed(0)} MB (${(heap / objSize).toFixed(2)} times the OBJ file)`,
  );
  if (vertices === '65,536') {
    await valuesAtEveryTriangle(page);
  }
  await page.close();
}

// The look by value of a model with a value per triangle (the torus's
// 131,072): how long the page's tasks take when it is chosen (the legend of
// every value), when a value is typed to find it, and when a triangle is
// picked, each the longest task from the action until the page is idle.
async function valuesAtEveryTriangle(page) {
  await page.evaluate(() => {
    window.tasks = [];
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) {
        window.tasks.push(task.duration);
      }
    }).observe({ type: 'longtask' });
  });
  const longest = async (act) => {
    await page.evaluate(() => (window.tasks = []));
    const start = Date.now();
    await act();
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
    const tasks = await page.evaluate(() => window.tasks);
    return { ms: Date.now() - start - 300, task: Math.max(0, ...tasks) };
  };
  const look = await longest(async () => {
    await page.click('input[name="look"][value="values"]');
    await page.waitForSelector('#preview-legend .values li');
  });
  const values = await page.evaluate(() => document.getElementById('value-filter') !== null);
  const typed = await longest(() => page.type('#value-filter', '1ff'));
  const box = await (await page.$('#preview')).boundingBox();
  // Left of the middle, on the ring (the torus has a hole in the middle).
  const picked = await longest(async () => {
    await page.mouse.click(box.x + box.width * 0.3, box.y + box.height / 2);
    await page.waitForFunction(() =>
      document.getElementById('picked').textContent.includes('Triangle'),
    );
  });
  console.log(
    `bench: the look by value of 131,072 values (a legend with its field: ${values}): shown ` +
      `in ${look.ms} ms (longest task ${look.task.toFixed(0)} ms); a value typed to find: ` +
      `longest task ${typed.task.toFixed(0)} ms; a triangle picked in ${picked.ms} ms ` +
      `(longest task ${picked.task.toFixed(0)} ms)`,
  );
}
// --- A folder of 500 models ------------------------------------------------------

// The memory of the browser's renderer processes (the tab, and the worker in
// it): their proportional set size, their shared pages divided among the
// processes that map them, in bytes.
function renderersMemory() {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (cmdline.includes('--type=renderer') && cmdline.includes('page-bench-')) {
        const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
        const pss = rollup.match(/^Pss:\s+(\d+) kB/m);
        total += pss ? Number(pss[1]) * 1024 : 0;
      }
    } catch {
      // a process that ended meanwhile
    }
  }
  return total;
}

{
  const count = 500;
  const dir = path.join(work, 'folder-500');
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  spawnSync(path.join(nativeBuild, 'make_model'), ['sphere', '24', '32', path.join(dir, 'm1')]);
  for (let k = 2; k <= count; ++k) {
    for (const e of ['inf', 'ver', 'nor', 'tri']) {
      fs.copyFileSync(path.join(dir, `m1.${e}`), path.join(dir, `m${k}.${e}`));
    }
  }
  const start = process.hrtime.bigint();
  for (let k = 1; k <= count; ++k) {
    spawnSync(path.join(nativeBuild, 'beetle2obj'), [`m${k}.inf`], { cwd: dir });
  }
  const native = Number(process.hrtime.bigint() - start) / 1e9;
  const objBytes = fs.statSync(path.join(dir, 'm1.obj')).size * count;
  for (let k = 1; k <= count; ++k) {
    fs.rmSync(path.join(dir, `m${k}.obj`));
  }
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.busy === 'no', { timeout: 60000 });
  const before = renderersMemory();
  await page.evaluate(() => {
    window.bench = { given: 0, tasks: [] };
    document
      .getElementById('model-files')
      .addEventListener('change', () => (window.bench.given = performance.now()), {
        capture: true,
      });
    new PerformanceObserver((list) => {
      for (const task of list.getEntries()) {
        window.bench.tasks.push([task.startTime, task.duration]);
      }
    }).observe({ type: 'longtask', buffered: true });
  });
  const input = await page.$('#model-files');
  const files = fs.readdirSync(dir).map((name) => path.join(dir, name));
  await input.uploadFile(...files);
  await page.waitForFunction(
    (n) =>
      document.querySelectorAll('#model-results > li:not(.progress):not(.summary)').length === n &&
      !document.querySelector('#model-results .progress'),
    { timeout: 600000, polling: 100 },
    count,
  );
  const { given, tasks, done } = await page.evaluate(() => ({
    ...window.bench,
    done: performance.now(),
  }));
  // The task that takes the files in began before they were given.
  const overlapping = tasks.filter(([at, duration]) => at + duration >= given);
  const longest = Math.max(0, ...overlapping.map(([, duration]) => duration));
  for (const [at, duration] of overlapping.filter(([, duration]) => duration > 200)) {
    console.log(`bench:   a task of ${duration.toFixed(0)} ms from ${(at - given).toFixed(0)} ms`);
  }
  // The page's own heap and the bytes of its ArrayBuffers (the previews'
  // data among them), after a collection.
  await page.evaluate(() => window.gc?.());
  const session = await page.target().createCDPSession();
  const usage = await session.send('Runtime.getHeapUsage');
  const heap = usage.usedSize;
  const buffers = usage.backingStorageSize ?? 0;
  const memory = renderersMemory();
  console.log(
    `bench: a folder of ${count} models (${files.length} files, ${(objBytes / 1e6).toFixed(0)} MB ` +
      `of OBJ): every result after ${((done - given) / 1000).toFixed(2)} s, the native converter ` +
      `run per model ${native.toFixed(2)} s; the longest task on the page's thread from the ` +
      `files' giving ${longest.toFixed(0)} ms; the page's JS heap ${(heap / 1e6).toFixed(0)} MB ` +
      `and its ArrayBuffers ${(buffers / 1e6).toFixed(0)} MB, ` +
      `the tab's memory ${(memory / 1e6).toFixed(0)} MB (${(before / 1e6).toFixed(0)} MB before)`,
  );
  await page.close();
}

await browser.close();
server.close();
