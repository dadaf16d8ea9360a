// The page in a real browser, Debian's Chromium (or Firefox) driven by
// puppeteer-core. It must write byte for byte what the native programs write
// and say what they say, for the shipped example, generated models and the
// bad inputs that a browser can be given; draw its preview; work from the
// keyboard and at 360 px; and ask for nothing beyond its own file, whether
// served from 127.0.0.1 or opened from disk. Each test opens a page of its
// own, so that none depends on what an earlier one left.
//
//   node --test-reporter=spec web/tests/page_test.mjs PAGE NATIVE_BUILD ARTEFACTS
//
// NATIVE_BUILD holds beetle2obj, obj2beetle and make_model; ARTEFACTS gets
// the screenshots. The tests run on node:test; it reports each and exits 1
// on any failure.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { after, test } from 'node:test';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { unzipSync } from 'fflate';
import puppeteer from 'puppeteer-core';

import { decodePng } from './png.mjs';
import { shownText, unusedName, zipEntryName } from '../src/names.js';
import { kEvidence, valueColour } from '../src/value_colours.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const [pageFile, nativeBuild, artefacts] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageFile || !nativeBuild || !artefacts) {
  console.error('usage: node web/tests/page_test.mjs PAGE NATIVE_BUILD ARTEFACTS');
  process.exit(2);
}
const converter = path.join(nativeBuild, 'beetle2obj');
const back = path.join(nativeBuild, 'obj2beetle');
const makeModel = path.join(nativeBuild, 'make_model');
fs.mkdirSync(artefacts, { recursive: true });

function expect(condition, what) {
  if (!condition) {
    throw new Error(what);
  }
}

// --- Names, whoever chose them ---------------------------------------------

// The page shows a name as the programs' messages do: tests/escaped_names.tsv
// holds the cases of that one rule.
// The rows of one of the tables of cases that every front end's tests read
// (tests/*.tsv): each row's fields, comments and empty lines left out.
function tableRows(name) {
  const table = fs.readFileSync(path.join(root, 'tests', name), 'utf8');
  return table
    .split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => line.split('\t'));
}

test('a name is shown with what could disguise it escaped, as the programs show it', () => {
  const rows = tableRows('escaped_names.tsv');
  for (const [hex, shown, what] of rows) {
    const name = Buffer.from(hex, 'hex').toString('utf8');
    expect(shownText(name) === shown, `${what}: shown as ${JSON.stringify(shownText(name))}`);
  }
  expect(rows.length > 10, 'the table was not read');
});

// A value's colour follows from the value alone, by the rule the Blender
// add-on follows too: tests/value_colours.tsv holds its cases.
test("a value's colour is the add-on's, from the value alone", () => {
  const rows = tableRows('value_colours.tsv');
  for (const [value, colour] of rows) {
    const made = `#${valueColour(Number(value)).toString(16).padStart(6, '0')}`;
    expect(made === colour, `${value}: ${made}, not ${colour}`);
  }
  expect(rows.length > 5, 'the table was not read');
});

// The page's policy lets no inline script run but its own, by its hash.
test("the page's policy allows its own script alone", () => {
  const html = fs.readFileSync(pageFile, 'utf8');
  const policy = html.match(/http-equiv="Content-Security-Policy"\s+content="([^"]*)"/)[1];
  const scripts = policy.match(/script-src ([^;]*)/)[1].split(' ');
  const inline = html.match(/<script type="module">([\s\S]*?)<\/script>/)[1];
  const hash = createHash('sha256').update(inline, 'utf8').digest('base64');
  expect(!scripts.includes("'unsafe-inline'"), `script-src ${scripts.join(' ')}`);
  expect(
    scripts.includes(`'sha256-${hash}'`),
    `script-src ${scripts.join(' ')} has not the script's hash`,
  );
});

// Every name the page puts in a zip stays in its folder when unzipped, and
// no two entries share one.
test('zip entries are made of plain names, each once', () => {
  const cases = [
    ['pack/models/car.obj', 'pack/models/car.obj'],
    ['../../../tmp/slip.obj', 'tmp/slip.obj'],
    ['/abs/root.obj', 'abs/root.obj'],
    ['C:/Windows/drv.obj', 'Windows/drv.obj'],
    ['pack/models/../../../../.local/share/x.obj', 'pack/models/.local/share/x.obj'],
    ['pack/./car.obj', 'pack/car.obj'],
    ['a\\b.obj', 'a_b.obj'],
    ['..', 'unnamed'],
    ['C:', 'unnamed'],
  ];
  for (const [given, entry] of cases) {
    expect(zipEntryName(given) === entry, `${given} became ${zipEntryName(given)}`);
  }
  const taken = new Set(['car.obj', 'car (2).obj', 'pack.d/notes']);
  expect(unusedName('car.obj', taken) === 'car (3).obj', 'a third car.obj');
  expect(unusedName('pack.d/notes', taken) === 'pack.d/notes (2)', 'a name without extension');
  expect(unusedName('new.obj', taken) === 'new.obj', 'a name not taken');
});

// --- Fixtures, and what the native programs make of them ------------------

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-'));
function folder(...parts) {
  const dir = path.join(scratch, ...parts);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}
function run(program, args, cwd) {
  const result = spawnSync(program, args, { cwd });
  if (result.error) {
    throw result.error;
  }
  return { status: result.status, out: result.stdout.toString(), err: result.stderr.toString() };
}
function make(dir, ...args) {
  const result = run(makeModel, args, dir);
  expect(result.status === 0, `make_model ${args.join(' ')}: ${result.err}`);
}
function u32(...values) {
  const bytes = Buffer.alloc(4 * values.length);
  values.forEach((value, k) => bytes.writeUInt32LE(value >>> 0, 4 * k));
  return bytes;
}
const companions = ['.ver', '.nor', '.tri'];
function copyModel(fromStem, toStem, extensions = ['.inf', ...companions]) {
  ['.inf', ...companions].forEach((extension, k) =>
    fs.copyFileSync(fromStem + extension, toStem + extensions[k]),
  );
}
// Every file below a folder, as paths relative to it.
function filesBelow(dir) {
  return fs
    .readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(dir, path.join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

// What the converter says and writes for each header below a folder. With
// `from` a folder above, it is run there on the header's path from it, as
// the page runs it on a folder's files; else in the header's own folder.
// The OBJ file is whatever .obj file the run leaves beside the header (the
// folders hold none before), so its name is the program's own.
function nativeConversions(dir, from = null) {
  const objFilesIn = (folderPath) => fs.readdirSync(folderPath).filter((f) => f.endsWith('.obj'));
  return filesBelow(dir)
    .filter((relative) => relative.toLowerCase().endsWith('.inf'))
    .map((relative) => {
      const headerDir = path.join(dir, path.dirname(relative));
      const cwd = from ?? headerDir;
      const argument = from
        ? path.relative(from, path.join(dir, relative))
        : path.basename(relative);
      expect(objFilesIn(headerDir).length === 0, `${headerDir} holds an OBJ file already`);
      const result = run(converter, [argument], cwd);
      const written = objFilesIn(headerDir);
      expect(written.length <= 1, `the converter wrote ${written.join(', ')}`);
      const objName = written.length === 1 ? written[0] : null;
      const obj = objName ? fs.readFileSync(path.join(headerDir, objName)) : null;
      if (objName) {
        fs.rmSync(path.join(headerDir, objName));
      }
      return { name: argument, messages: result.out, obj, objName };
    });
}

// --- The browser -------------------------------------------------------------

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-chromium-'));
// PAGE_BROWSER=firefox runs the tests in Firefox (headful, on the display
// that DISPLAY names, where it draws WebGL), over WebDriver BiDi; the tests
// that need Chromium's own protocol or flags are skipped there.
const inFirefox = process.env.PAGE_BROWSER === 'firefox';
// No browser call waits this long unless something hangs.
const kTestTimeout = 240000;
function pageTest(name, body) {
  test(name, { timeout: kTestTimeout }, body);
}
function chromiumTest(name, body) {
  test(name, { timeout: kTestTimeout, skip: inFirefox && 'it needs Chromium' }, body);
}

// Chromium's flags: a profile of its own, nothing fetched in the background,
// and `extra`.
function chromiumArgs(userDataDir, ...extra) {
  return [
    ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
    '--disable-gpu',
    ...extra,
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${userDataDir}`,
  ];
}

// Firefox keeps its profile where puppeteer puts it; Chromium gets its own.
function launchBrowser() {
  if (inFirefox) {
    return puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
      headless: false,
    });
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // WebGL drawn by the CPU, as on a machine without a graphics card.
    args: chromiumArgs(profile, '--enable-unsafe-swiftshader'),
  });
}
const browser = await launchBrowser();
const cdp = inFirefox ? null : await browser.target().createCDPSession();

// Opens the page and records every request it makes and every error it shows.
async function openPage(url) {
  const page = await browser.newPage();
  const record = { requests: [], errors: [] };
  page.on('request', (request) => record.requests.push(request.url()));
  page.on('pageerror', (error) => record.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      record.errors.push(message.text());
    }
  });
  // Every Blob the page offers at an address, kept by that address, so that
  // a link's bytes can be read without the browser downloading them.
  await page.evaluateOnNewDocument(() => {
    const offered = new Map();
    const create = URL.createObjectURL;
    URL.createObjectURL = (object) => {
      const address = create.call(URL, object);
      offered.set(address, object);
      return address;
    };
    Object.defineProperty(window, 'offeredForTest', { value: offered });
  });
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.busy === 'no', { timeout: 30000 });
  return { page, record };
}

// Runs `give` (which hands the page files) and waits until the page has
// handled them.
async function handled(page, give) {
  const before = await page.evaluate(() => Number(document.body.dataset.handled || 0));
  await give();
  await page.waitForFunction(
    (count) => Number(document.body.dataset.handled || 0) > count,
    { timeout: 120000 },
    before,
  );
}

async function upload(page, selector, paths) {
  const input = await page.$(selector);
  await handled(page, () => input.uploadFile(...paths));
}

// Clicks a download link and returns the file that arrives. Chromium lets a
// tab start only a few downloads in quick succession (the "download multiple
// files" guard; in headless mode nothing answers it, and the download never
// starts), so a test clicks one link per fresh tab and reads the others with
// offeredFile.
async function download(link) {
  const dir = fs.mkdtempSync(path.join(scratch, 'download-'));
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allow',
    downloadPath: dir,
    eventsEnabled: true,
  });
  const arrived = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no download within 60 s')), 60000);
    const listen = (event) => {
      if (event.state === 'completed' || event.state === 'canceled') {
        clearTimeout(timer);
        cdp.off('Browser.downloadProgress', listen);
        event.state === 'completed' ? resolve() : reject(new Error('download canceled'));
      }
    };
    cdp.on('Browser.downloadProgress', listen);
  });
  await link.click();
  await arrived;
  const names = fs.readdirSync(dir);
  expect(names.length === 1, `the download folder holds ${names.join(', ')}`);
  return { name: names[0], bytes: fs.readFileSync(path.join(dir, names[0])) };
}

// The file a download link offers: the name it asks the browser to save it
// under, and the bytes of the Blob at its address.
async function offeredFile(link) {
  const { name, base64 } = await link.evaluate(async (a) => {
    const blob = window.offeredForTest.get(a.href);
    if (!blob) {
      return { name: a.download, base64: null };
    }
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    }
    return { name: a.download, base64: btoa(text) };
  });
  expect(base64 !== null, `the link to ${name} offers no Blob of the page's`);
  return { name, bytes: Buffer.from(base64, 'base64') };
}

async function resultItem(page, list, name) {
  const items = await page.$$(`#${list} li`);
  for (const item of items) {
    if ((await item.evaluate((li) => li.dataset.name)) === name) {
      return item;
    }
  }
  throw new Error(`no result for ${name}`);
}

// What the program said, as the page shows it without the file each line
// concerns: the program's own text.
async function messagesOf(item) {
  return item.evaluate((li) => {
    const shown = li.querySelector('pre.messages');
    if (!shown) {
      return '';
    }
    const copy = shown.cloneNode(true);
    copy.querySelectorAll('.file').forEach((span) => span.remove());
    return copy.textContent;
  });
}

// Every result of a batch against what the native converter did.
async function compareConversions(page, expected) {
  for (const want of expected) {
    const item = await resultItem(page, 'model-results', want.name);
    const messages = await messagesOf(item);
    expect(
      messages === want.messages,
      `${want.name}: the page said ${JSON.stringify(messages)}, the program ${JSON.stringify(want.messages)}`,
    );
    const links = await item.$$('a.download');
    if (!want.obj) {
      expect(links.length === 0, `${want.name}: the page offers a file the program does not write`);
      continue;
    }
    expect(links.length === 1, `${want.name}: the page offers ${links.length} files`);
    const got = await offeredFile(links[0]);
    expect(
      got.name === want.objName,
      `${want.name}: downloaded as ${got.name}, not ${want.objName}`,
    );
    expect(got.bytes.equals(want.obj), `${want.name}: ${got.name} differs from the program's`);
  }
}

// What axe-core, the accessibility checker, finds wrong with the page as it
// stands.
const axeSource = fs.readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);
async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) {
    // As the browser's own tools would, past the page's policy, which lets
    // no script in but its own.
    await page.evaluate(axeSource);
  }
  return page.evaluate(async () =>
    (await window.axe.run(document)).violations.map(
      (v) => `${v.id} (${v.impact}) at ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`,
    ),
  );
}

// The share of the canvas's pixels that are not its background.
async function drawnShare(page) {
  const shot = decodePng(await (await page.$('#preview')).screenshot());
  const background = [0x20, 0x24, 0x2c];
  let drawn = 0;
  for (let k = 0; k < shot.width * shot.height; ++k) {
    const p = k * shot.channels;
    const distance = [0, 1, 2].reduce(
      (sum, c) => sum + Math.abs(shot.pixels[p + c] - background[c]),
      0,
    );
    if (distance > 24) {
      ++drawn;
    }
  }
  return { share: drawn / (shot.width * shot.height), shot };
}

// The luminance of the commonest colours the preview shows besides its
// background, most common first.
async function commonestShades(page, count) {
  const { shot } = await drawnShare(page);
  const seen = new Map();
  for (let k = 0; k < shot.width * shot.height; ++k) {
    const p = k * shot.channels;
    const rgb = [0, 1, 2].map((c) => shot.pixels[p + c]);
    if (rgb.join() !== '32,36,44') {
      seen.set(rgb.join(), (seen.get(rgb.join()) || 0) + 1);
    }
  }
  return [...seen.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([rgb]) => rgb.split(',').map(Number))
    .map(([r, g, b]) => 0.2126 * r + 0.7152 * g + 0.0722 * b);
}

function onlyItsOwnFile(record, url) {
  const others = record.requests.filter(
    (request) => request !== url && !request.startsWith('data:') && !request.startsWith('blob:'),
  );
  expect(others.length === 0, `requests beyond the page: ${others.join(', ')}`);
  expect(record.errors.length === 0, `errors: ${record.errors.join(' | ')}`);
}

// Runs `body` on a page of its own opened at `url`, then checks that the page
// asked for nothing beyond its own file and showed no error, and closes it.
async function withPage(url, body) {
  const opened = await openPage(url);
  try {
    const result = await body(opened);
    onlyItsOwnFile(opened.record, url);
    return result;
  } finally {
    await opened.page.close();
  }
}

// --- Served from 127.0.0.1 ---------------------------------------------------

const html = fs.readFileSync(pageFile);
const server = http.createServer((request, response) => {
  if (request.url === '/beetle2obj.html') {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end(html);
  } else {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const servedUrl = `http://127.0.0.1:${server.address().port}/beetle2obj.html`;
const fileUrl = pathToFileURL(pageFile).href;
after(async () => {
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  fs.rmSync(profile, { recursive: true, force: true });
});

const exampleCube = ['.inf', ...companions].map((e) => path.join(root, `example/cube${e}`));
const goldenCube = () => fs.readFileSync(path.join(root, 'tests/golden/cube.obj'));
function givenFolder(dir) {
  return filesBelow(dir).map((f) => path.join(dir, f));
}

pageTest("models converted in one batch are the program's, byte for byte", () =>
  withPage(servedUrl, async ({ page }) => {
    const models = folder('models');
    copyModel(path.join(root, 'example/cube'), path.join(models, 'cube'));
    make(models, 'sphere', '24', '48', 'sphere');
    make(models, 'torus', '40', '30', 'torus');
    make(models, 'scatter', '2000', '5', 'scatter');
    make(models, 'extremes', 'extremes');
    make(models, 'torus', '256', '256', 'large');
    const expected = nativeConversions(models);
    expect(
      expected.find((e) => e.name === 'cube.inf').obj.equals(goldenCube()),
      'the native example is not the golden file',
    );
    await upload(page, '#model-files', givenFolder(models));
    await compareConversions(page, expected);
  }),
);

pageTest(
  'a run says what it works on, files given meanwhile wait their turn, and results stay until cleared',
  () =>
    withPage(servedUrl, async ({ page }) => {
      const first = folder('queue', 'first');
      make(first, 'torus', '200', '200', 'big');
      make(first, 'sphere', '24', '48', 'small');
      const second = folder('queue', 'second');
      make(second, 'cube', 'later');
      // Every progress line the page shows, and whether the list was busy then.
      await page.evaluate(() => {
        window.progress = [];
        const list = document.getElementById('model-results');
        new MutationObserver(() => {
          const line = list.querySelector('.progress');
          const text = line ? line.textContent : '';
          if (text && window.progress.at(-1)?.text !== text) {
            // The bar's accessible name: the text that names it.
            const bar = line.querySelector('progress');
            const name = document.getElementById(bar?.getAttribute('aria-labelledby'))?.textContent;
            window.progress.push({
              text,
              busy: list.getAttribute('aria-busy'),
              named: name === text,
              value: bar?.value,
              max: bar?.max,
            });
          }
        }).observe(list, { subtree: true, childList: true, characterData: true });
      });
      const before = await page.evaluate(() => Number(document.body.dataset.handled || 0));
      const input = await page.$('#model-files');
      await input.uploadFile(...filesBelow(first).map((f) => path.join(first, f)));
      await input.uploadFile(...filesBelow(second).map((f) => path.join(second, f)));
      await page.waitForFunction(
        (count) => Number(document.body.dataset.handled || 0) >= count + 2,
        { timeout: 120000 },
        before,
      );
      const progress = await page.evaluate(() => window.progress);
      const texts = progress.map((p) => p.text);
      for (const want of [
        'Reading 2 models...',
        'Converting big.inf (1 of 2)...',
        'Converting small.inf (2 of 2)...',
        'Converting later.inf (1 of 1)...',
      ]) {
        expect(texts.includes(want), `the page never said "${want}": ${JSON.stringify(texts)}`);
      }
      expect(
        texts.indexOf('Converting later.inf (1 of 1)...') >
          texts.indexOf('Converting small.inf (2 of 2)...'),
        'the second batch did not wait',
      );
      // A single model moves the bar by stage: read, converted, preview.
      const stages = progress
        .slice(texts.lastIndexOf('Reading 1 model...'))
        .map((p) => `${p.text} ${p.value}/${p.max}`);
      expect(
        stages.join() ===
          [
            'Reading 1 model... 0/3',
            'Converting later.inf (1 of 1)... 1/3',
            'Making the preview of later.inf... 2/3',
          ].join(),
        `the stages of later.inf: ${JSON.stringify(stages)}`,
      );
      expect(
        progress.every((p) => p.busy === 'true'),
        'the list was not marked busy while it worked',
      );
      expect(
        progress.every((p) => p.named),
        'the progress bar is not named by its line',
      );
      const shown = await page.evaluate(() => ({
        names: Array.from(document.querySelectorAll('#model-results li'), (li) => li.dataset.name),
        busy: document.getElementById('model-results').getAttribute('aria-busy'),
      }));
      // The first batch's results stay, below the second's (a batch of more
      // than one file with the line that sums it up first).
      expect(
        shown.names.join() === 'later.inf,This batch,big.inf,small.inf' && shown.busy === null,
        `at the end: ${JSON.stringify(shown)}`,
      );
      // "Clear" takes them all away.
      await page.click('button.clear[data-list="model-results"]');
      const cleared = await page.evaluate(() => ({
        items: document.querySelectorAll('#model-results li').length,
        hidden: document.querySelector('button.clear[data-list="model-results"]').hidden,
      }));
      expect(cleared.items === 0 && cleared.hidden, `after Clear: ${JSON.stringify(cleared)}`);
    }),
);

pageTest(
  'a file that cannot be read is named, the rest converts, and what no model needs is never read',
  () =>
    withPage(servedUrl, async ({ page }) => {
      const dir = folder('unreadable', 'batch');
      make(dir, 'cube', 'car');
      make(dir, 'sphere', '6', '8', 'boat');
      const [car] = nativeConversions(dir).filter((e) => e.name === 'car.inf');
      // 2 GiB beside the models (sparse: nothing on the disk), which no model
      // needs.
      const unrelated = path.join(dir, 'unrelated.bin');
      fs.writeFileSync(unrelated, '');
      fs.truncateSync(unrelated, 2 ** 31);
      // The files are taken by an input of the test's own, which nothing
      // reads, then two of them are removed, and only then are they dropped
      // on the page: a read of either fails.
      await page.evaluate(() => {
        const holder = document.createElement('input');
        holder.type = 'file';
        holder.multiple = true;
        holder.id = 'held-for-test';
        holder.hidden = true;
        document.body.append(holder);
      });
      await (await page.$('#held-for-test')).uploadFile(...givenFolder(dir));
      fs.rmSync(path.join(dir, 'boat.tri'));
      fs.rmSync(unrelated);
      await handled(page, () =>
        page.evaluate(() => {
          const transfer = new DataTransfer();
          for (const file of document.getElementById('held-for-test').files) {
            transfer.items.add(file);
          }
          document
            .getElementById('model-drop')
            .dispatchEvent(
              new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }),
            );
        }),
      );
      const notes = await page.evaluate(() =>
        Array.from(document.querySelectorAll('#model-results li'), (li) => li.textContent),
      );
      expect(
        notes.some((text) => text.includes('boat.tri could not be read: ')),
        `no note of boat.tri: ${JSON.stringify(notes)}`,
      );
      expect(
        !notes.some((text) => text.includes('unrelated.bin')),
        `unrelated.bin was read: ${JSON.stringify(notes)}`,
      );
      await compareConversions(page, [car]);
      // The next batch runs as ever.
      await upload(page, '#model-files', exampleCube);
      const golden = goldenCube();
      await compareConversions(page, [
        { name: 'cube.inf', messages: '', obj: golden, objName: 'cube.obj' },
      ]);
    }),
);

// How long the page's longest task takes is a figure, printed here, not a
// limit the test holds: a timed test passes or fails with the machine.
chromiumTest('with the largest model the download comes first, the preview after it', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('largest');
    make(dir, 'torus', '256', '256', 'large');
    const [want] = nativeConversions(dir);
    // Every long task, and when the link and the preview's counts appear.
    await page.evaluate(() => {
      window.seen = { longTasks: [], link: 0, preview: 0 };
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          window.seen.longTasks.push(entry.duration);
        }
      }).observe({ type: 'longtask' });
      const counts = document.getElementById('preview-counts');
      new MutationObserver(() => {
        if (!window.seen.link && document.querySelector('#model-results a.download')) {
          window.seen.link = performance.now();
        }
        if (!window.seen.preview && counts.textContent.includes('65,536 vertices')) {
          window.seen.preview = performance.now();
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await upload(
      page,
      '#model-files',
      filesBelow(dir).map((f) => path.join(dir, f)),
    );
    await page.waitForFunction(() => window.seen.preview > 0, { timeout: 60000 });
    const seen = await page.evaluate(() => window.seen);
    const longest = Math.max(0, ...seen.longTasks);
    console.log(
      `  (the longest task took ${longest.toFixed(0)} ms; the link came ${(seen.preview - seen.link).toFixed(0)} ms before the preview)`,
    );
    expect(seen.link > 0 && seen.link < seen.preview, 'the preview came before the download');
    const got = await offeredFile(
      await (await resultItem(page, 'model-results', 'large.inf')).$('a.download'),
    );
    expect(got.bytes.equals(want.obj), "the OBJ file differs from the program's");
  }),
);

// Gives the page a model's files and shows the model named `name` in the
// preview.
async function showModel(page, files, name) {
  await upload(page, '#model-files', files);
  const item = await resultItem(page, 'model-results', name);
  await (await item.waitForSelector('button.show', { visible: true })).click();
}

pageTest('the preview draws the model with its counts', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('counts');
    make(dir, 'torus', '40', '30', 'torus');
    await showModel(page, givenFolder(dir), 'torus.inf');
    const counts = await page.$eval('#preview-counts', (p) => p.textContent);
    expect(counts === '1,200 vertices, 2,400 triangles', `the counts read "${counts}"`);
    const { share } = await drawnShare(page);
    expect(share > 0.05, `only ${(share * 100).toFixed(1)} % of the canvas is drawn`);
  }),
);

// A large model is drawn a part per frame, each part over the image of the
// earlier ones: at the end the image must be the one a single drawing of all
// of it makes (0 draws the whole view again at once).
pageTest('a large model drawn a part at a time ends as one drawing of it', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('in-parts');
    make(dir, 'torus', '256', '256', 'large');
    await showModel(page, givenFolder(dir), 'large.inf');
    await page.waitForFunction(() => document.getElementById('preview').dataset.drawn === 'all');
    // Until the last part's frame is on the screen.
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
    );
    const inParts = (await drawnShare(page)).shot;
    await page.focus('#preview');
    await page.keyboard.press('0');
    await page.evaluate(() => document.activeElement.blur());
    const atOnce = (await drawnShare(page)).shot;
    // Edges may blend a little differently with what is below them (Firefox
    // resolves its antialiasing between frames); a part missing, or hidden
    // where it should be seen, changes far more than 1 % of the pixels.
    let differing = 0;
    for (let k = 0; k < inParts.width * inParts.height; ++k) {
      const p = k * inParts.channels;
      const apart = [0, 1, 2].map((c) => Math.abs(inParts.pixels[p + c] - atOnce.pixels[p + c]));
      differing += Math.max(...apart) > 24 ? 1 : 0;
    }
    const share = differing / (inParts.width * inParts.height);
    expect(share <= 0.01, `${(share * 100).toFixed(2)} % of the pixels differ`);
    const drawn = (await drawnShare(page)).share;
    expect(drawn > 0.05, `only ${(drawn * 100).toFixed(1)} % of the canvas is drawn`);
  }),
);

pageTest("in the first view the light gives the cube's three faces three shades", () =>
  withPage(servedUrl, async ({ page }) => {
    await showModel(page, exampleCube, 'cube.inf');
    const shades = await commonestShades(page, 3);
    const apart = Math.min(
      ...[
        [0, 1],
        [0, 2],
        [1, 2],
      ].map(([a, b]) => Math.abs(shades[a] - shades[b])),
    );
    expect(
      shades.length === 3 && apart >= 12,
      `the faces' luminances: ${shades.map((l) => l.toFixed(0)).join(', ')}`,
    );
  }),
);

// Whether doing something to the preview changes what it shows.
async function changesTheView(page, act) {
  const before = (await drawnShare(page)).shot.pixels;
  await act();
  return !(await drawnShare(page)).shot.pixels.equals(before);
}

chromiumTest('the mouse, touch and keys turn and zoom the preview', () =>
  withPage(servedUrl, async ({ page }) => {
    await showModel(page, exampleCube, 'cube.inf');
    const box = await (await page.$('#preview')).boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    expect(
      await changesTheView(page, async () => {
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x + 120, y + 30, { steps: 8 });
        await page.mouse.up();
      }),
      'dragging with the mouse did not turn the model',
    );
    expect(
      await changesTheView(page, () => page.mouse.wheel({ deltaY: -400 })),
      'the wheel did not zoom',
    );
    expect(
      await changesTheView(page, async () => {
        await page.touchscreen.touchStart(x, y);
        await page.touchscreen.touchMove(x - 100, y + 20);
        await page.touchscreen.touchEnd();
      }),
      'dragging a finger did not turn the model',
    );
    await page.focus('#preview');
    expect(
      await changesTheView(page, async () => {
        for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp']) {
          await page.keyboard.press(key);
        }
      }),
      'the arrow keys did not turn the model',
    );
    await page.keyboard.press('0');
    const whole = await drawnShare(page);
    for (let k = 0; k < 4; ++k) {
      await page.keyboard.press('-');
    }
    const far = await drawnShare(page);
    for (let k = 0; k < 8; ++k) {
      await page.keyboard.press('+');
    }
    const near = await drawnShare(page);
    expect(
      far.share < whole.share && whole.share < near.share,
      `- and + do not zoom out and in: ${far.share}, ${whole.share}, ${near.share}`,
    );
  }),
);

// --- The preview as a viewer ---------------------------------------------------

// A model file set written here: `vertices` as [x, y, z, u, v] (normals
// along +z), `triangles` as [a, b, c, value] with a, b, c counter-clockwise
// seen from the front, as an OBJ face has them (a record stores them a, c,
// b).
function writeSet(dir, stem, vertices, triangles) {
  const stemPath = path.join(dir, stem);
  fs.writeFileSync(`${stemPath}.inf`, u32(vertices.length, triangles.length));
  const ver = Buffer.alloc(20 * vertices.length);
  const nor = Buffer.alloc(12 * vertices.length);
  vertices.forEach((v, k) => {
    v.forEach((f, c) => ver.writeFloatLE(f, 20 * k + 4 * c));
    nor.writeFloatLE(1, 12 * k + 8);
  });
  const tri = Buffer.alloc(16 * triangles.length);
  triangles.forEach(([a, b, c, value], k) => {
    [a, c, b].forEach((corner, m) => {
      tri.writeUInt16LE(corner, 16 * k + 4 * m);
      tri.writeUInt16LE(corner, 16 * k + 4 * m + 2);
    });
    tri.writeUInt32LE(value >>> 0, 16 * k + 12);
  });
  fs.writeFileSync(`${stemPath}.ver`, ver);
  fs.writeFileSync(`${stemPath}.nor`, nor);
  fs.writeFileSync(`${stemPath}.tri`, tri);
  return ['.inf', ...companions].map((e) => `${stemPath}${e}`);
}

// A flat grid of `across` x `across` squares in the plane z = 0, facing +z,
// each square's two triangles with the value `valueOf(square)`, its texture
// coordinates the unit square's.
function flatGrid(dir, stem, across, valueOf) {
  const vertices = [];
  for (let y = 0; y <= across; ++y) {
    for (let x = 0; x <= across; ++x) {
      vertices.push([x - across / 2, y - across / 2, 0, x / across, y / across]);
    }
  }
  const triangles = [];
  for (let y = 0; y < across; ++y) {
    for (let x = 0; x < across; ++x) {
      const corner = y * (across + 1) + x;
      const value = valueOf(y * across + x);
      triangles.push([corner, corner + 1, corner + across + 2, value]);
      triangles.push([corner, corner + across + 2, corner + across + 1, value]);
    }
  }
  return writeSet(dir, stem, vertices, triangles);
}

// Sets a choice of the preview: a look's radio button or a switch.
async function choose(page, selector, checked = true) {
  await page.$eval(
    selector,
    (input, on) => {
      if (input.checked !== on) {
        input.click();
      }
    },
    checked,
  );
}

// The colours the preview shows besides its background, each with its share
// of the canvas, the commonest first; `least` leaves out the rarer ones (the
// blends at edges).
async function coloursShown(page, least = 0.002) {
  const { shot } = await drawnShare(page);
  const seen = new Map();
  for (let k = 0; k < shot.width * shot.height; ++k) {
    const p = k * shot.channels;
    const rgb = [0, 1, 2].map((c) => shot.pixels[p + c]).join();
    if (rgb !== '32,36,44') {
      seen.set(rgb, (seen.get(rgb) || 0) + 1);
    }
  }
  const total = shot.width * shot.height;
  return [...seen.entries()]
    .map(([rgb, count]) => ({ rgb: rgb.split(',').map(Number), share: count / total }))
    .filter(({ share }) => share >= least)
    .sort((a, b) => b.share - a.share);
}

// Whether the colours shown (coloursShown) hold `colour` (0xRRGGBB), to
// within the blending of two steps.
function showsColour(colours, colour) {
  const want = [16, 8, 0].map((shift) => (colour >> shift) & 255);
  return colours.some(({ rgb }) => rgb.every((c, k) => Math.abs(c - want[k]) <= 2));
}

async function showWithoutGuides(page, files, name) {
  await choose(page, '#show-grid', false);
  await choose(page, '#show-axes', false);
  await showModel(page, files, name);
  await page.waitForFunction(() => document.getElementById('preview').dataset.drawn === 'all');
}

pageTest('edges change the picture and leave the downloads as they were', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('edges');
    make(dir, 'sphere', '12', '16', 'ball');
    await showWithoutGuides(page, givenFolder(dir), 'ball.inf');
    const item = await resultItem(page, 'model-results', 'ball.inf');
    const before = await offeredFile(await item.$('a.download'));
    const plain = (await drawnShare(page)).shot.pixels;
    await choose(page, '#show-edges');
    const edged = (await drawnShare(page)).shot.pixels;
    expect(!edged.equals(plain), 'the edges changed nothing');
    await choose(page, '#show-edges', false);
    const again = (await drawnShare(page)).shot.pixels;
    expect(again.equals(plain), 'without the edges the picture is not as it was');
    const after = await offeredFile(await item.$('a.download'));
    expect(after.name === before.name && after.bytes.equals(before.bytes), 'the download changed');
  }),
);

pageTest('a triangle that faces away shows the back faces’ colour, and a closed model none', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('back-face');
    // Two triangles of a square facing the first view, the second reversed.
    const square = [
      [-1, -1, 0, 0, 0],
      [1, -1, 0, 1, 0],
      [1, 1, 0, 1, 1],
      [-1, 1, 0, 0, 1],
    ];
    const files = writeSet(dir, 'flipped', square, [
      [0, 1, 2, 1],
      [0, 3, 2, 1],
    ]);
    // A closed model shows no back face, not even along its outline.
    await showWithoutGuides(page, exampleCube, 'cube.inf');
    const { shot } = await drawnShare(page);
    let magenta = 0;
    for (let k = 0; k < shot.width * shot.height; ++k) {
      const [r, g, b] = [0, 1, 2].map((c) => shot.pixels[k * shot.channels + c]);
      magenta += r > 120 && b > 120 && g < 90 ? 1 : 0;
    }
    expect(magenta === 0, `the cube shows ${magenta} pixels of the back faces' colour`);
    await upload(page, '#model-files', files);
    await (await (await resultItem(page, 'model-results', 'flipped.inf')).$('button.show')).click();
    await page.waitForFunction(
      () =>
        document.getElementById('preview-name').textContent === 'of flipped.inf' &&
        document.getElementById('preview').dataset.drawn === 'all',
    );
    const back = [0xe0, 0x00, 0xe0];
    const colours = await coloursShown(page);
    const flipped = colours.find(({ rgb }) => rgb.every((c, k) => Math.abs(c - back[k]) <= 2));
    expect(
      flipped && flipped.share > 0.05,
      `the back faces' colour is not shown: ${JSON.stringify(colours.slice(0, 4))}`,
    );
    const legend = await page.$eval('#preview-legend', (div) => div.textContent);
    expect(legend.includes('Back faces'), `the legend reads ${JSON.stringify(legend)}`);
  }),
);

pageTest("colour by value gives each value a colour, and the legend the model's counts", () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('values');
    // Nine squares: values 0x10, 0x20 and 0x30 on one, two and six of them.
    const valueOf = (square) => (square === 0 ? 0x10 : square <= 2 ? 0x20 : 0xffffff30);
    const files = flatGrid(dir, 'tiles', 3, valueOf);
    await choose(page, 'input[name="look"][value="values"]');
    await showWithoutGuides(page, files, 'tiles.inf');
    const colours = await coloursShown(page, 0.01);
    expect(colours.length === 3, `${colours.length} colours: ${JSON.stringify(colours)}`);
    // Each in its value's own colour, the same in every model and in Blender.
    for (const value of [0x10, 0x20, 0xffffff30]) {
      expect(
        showsColour(colours, valueColour(value)),
        `0x${value.toString(16)} is not shown in its colour: ${JSON.stringify(colours)}`,
      );
    }
    const legend = await page.$$eval('#preview-legend .values button', (buttons) =>
      buttons.map((b) => b.textContent.replace(/\s+/g, ' ').trim()),
    );
    expect(
      JSON.stringify(legend) ===
        JSON.stringify([
          '0xFFFFFF30 (4294967088) 12 triangles',
          '0x00000020 (32) 4 triangles',
          '0x00000010 (16) 2 triangles',
        ]),
      `the legend lists ${JSON.stringify(legend)}`,
    );
    // Picking a value leaves its triangles in its colour and greys the rest.
    await (await page.$('#preview-legend button[data-value="16"]')).click();
    const picked = await coloursShown(page, 0.01);
    expect(
      picked.length === 2 &&
        picked.some(({ rgb }) => colours.some((c) => c.rgb.join() === rgb.join())),
      `picked, the preview shows ${JSON.stringify(picked)}`,
    );
    const pressed = await page.$eval('#preview-legend button[aria-pressed="true"]', (b) =>
      b.getAttribute('data-value'),
    );
    expect(pressed === '16', `the legend marks ${pressed} as picked`);
  }),
);

// Every value is in the legend, with its decimal beside it; typed text finds
// one among them; a picked value's part shows through a part in front of it.
pageTest('the legend lists every value, finds one, and a picked part shows through', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('forty');
    const files = flatGrid(dir, 'tiles', 7, (square) => 0x100 + (square % 40));
    await choose(page, 'input[name="look"][value="values"]');
    await showWithoutGuides(page, files, 'tiles.inf');
    const listed = () =>
      page.$$eval('#preview-legend .values button', (buttons) =>
        buttons.map((b) => b.dataset.value),
      );
    const all = await listed();
    expect(all.length === 40, `the legend lists ${all.length} values, not 40`);
    const entry = await page.$eval('#preview-legend button[data-value="295"]', (b) =>
      b.textContent.replace(/\s+/g, ' ').trim(),
    );
    expect(entry === '0x00000127 (295) 2 triangles', `the entry reads "${entry}"`);
    await page.type('#value-filter', '127');
    const foundNow = await listed();
    expect(
      JSON.stringify(foundNow) === JSON.stringify(['295']),
      `typing 127 finds ${foundNow.join(', ')}`,
    );

    // A small square behind a large one, seen from the front.
    const behind = folder('behind');
    const square = (z, half) => [
      [-half, -half, z, 0, 0],
      [half, -half, z, 1, 0],
      [half, half, z, 1, 1],
      [-half, half, z, 0, 1],
    ];
    const parts = writeSet(
      behind,
      'parts',
      [...square(1, 2), ...square(0, 0.5)],
      [
        [0, 1, 2, 0x10],
        [0, 2, 3, 0x10],
        [4, 5, 6, 0x20],
        [4, 6, 7, 0x20],
      ],
    );
    await showWithoutGuides(page, parts, 'parts.inf');
    await page.click('button[data-view="front"]');
    await (await page.$('#preview-legend button[data-value="32"]')).click();
    const shown = await coloursShown(page, 0.005);
    expect(
      showsColour(shown, valueColour(0x20)),
      `the picked part behind does not show: ${JSON.stringify(shown)}`,
    );
  }),
);

// A model written back is shown by what decided each value: the cube's
// own triangles as in the template, a second copy of them (the same
// texture coordinates) in doubt, in doubt's colour and counted first.
pageTest('the look by evidence shows how each written-back value was found', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('evidence');
    make(dir, 'cube', 'cube');
    run(converter, ['cube.inf'], dir);
    const lines = fs.readFileSync(path.join(dir, 'cube.obj'), 'utf8').split('\n');
    const positions = lines.filter((l) => l.startsWith('v '));
    const moved = positions.map((l) => {
      const [, x, y, z] = l.split(' ');
      return `v ${(Number(x) + 5).toFixed(6)} ${y} ${z}`;
    });
    const faces = lines
      .filter((l) => l.startsWith('f '))
      .map((l) => l.replace(/ (\d+)\//g, (corner, p) => ` ${Number(p) + positions.length}/`));
    fs.writeFileSync(path.join(dir, 'twice.obj'), [...lines, ...moved, ...faces].join('\n') + '\n');
    fs.rmSync(path.join(dir, 'cube.obj'));
    await upload(page, '#obj-files', givenFolder(dir));
    await page.waitForFunction(() => document.getElementById('preview').dataset.drawn === 'all');
    await choose(page, 'input[name="look"][value="evidence"]');
    const legend = await page.$$eval('#preview-legend .evidence li', (items) =>
      items.map((li) => li.textContent.trim()),
    );
    expect(
      JSON.stringify(legend) ===
        JSON.stringify(['12 triangles in doubt: check them', '12 triangles as in the template']),
      `the legend reads ${JSON.stringify(legend)}`,
    );
    const shown = await coloursShown(page, 0.005);
    expect(
      showsColour(shown, kEvidence[5].colour),
      `the triangles in doubt do not show: ${JSON.stringify(shown)}`,
    );
  }),
);

// A click on a triangle picks it; a value set on it, and on a legend
// entry's triangles, undone and redone, comes down in a set whose .tri
// differs from the given one in exactly those value fields, its other files
// the given ones byte for byte; a bad value changes nothing.
pageTest('a picked triangle and a value set on a selection come down in the edited set', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('edit-values');
    // Nine squares, the middle one of value 0x400, the rest of value 7.
    const files = flatGrid(dir, 'tiles', 3, (square) => (square === 4 ? 0x400 : 7));
    await showWithoutGuides(page, files, 'tiles.inf');
    await page.click('button[data-view="front"]');
    // Right of and below the middle: the middle square's first triangle,
    // its lower right half (triangle 9 of the .tri, from 1).
    const box = await (await page.$('#preview')).boundingBox();
    await page.mouse.click(box.x + box.width * 0.53, box.y + box.height * 0.53);
    await page.waitForFunction(() =>
      document.getElementById('picked').textContent.includes('corners'),
    );
    const text = (id) => page.$eval(`#${id}`, (p) => p.textContent);
    const picked = await text('picked');
    expect(
      picked ===
        'Triangle 9 of 18: 0x00000400 (1024); corners (-0.500000, -0.500000, 0.000000), ' +
          '(0.500000, -0.500000, 0.000000), (0.500000, 0.500000, 0.000000)',
      `the pick says "${picked}"`,
    );
    const setValue = async (written) => {
      await page.$eval('#value-field', (field, value) => (field.value = value), written);
      await page.click('#set-value');
    };
    await setValue('0x1g');
    const refused = await text('value-message');
    expect(refused.includes('is not a triangle value'), `a bad value says "${refused}"`);
    expect((await text('picked')) === picked, 'a bad value changed the picked triangle');
    await setValue('2147483649');
    expect(
      (await text('picked')).includes('0x80000001 (2147483649)'),
      `after the set: "${await text('picked')}"`,
    );
    // The legend's entry of value 7 selects its sixteen triangles.
    await choose(page, 'input[name="look"][value="values"]');
    await (await page.$('#preview-legend button[data-value="7"]')).click();
    const selected = await text('selection');
    expect(
      selected === '16 triangles selected: 0x00000007 (7)',
      `the selection says "${selected}"`,
    );
    await setValue('0xFFFFFFFF');
    await page.click('#undo-value');
    expect((await text('selection')).endsWith('0x00000007 (7)'), 'undo left the values set');
    await page.click('#redo-value');
    expect((await text('selection')).endsWith('0xFFFFFFFF (4294967295)'), 'redo did not set');
    // Each value in its own colour after the edits, the one kept among them.
    const colours = await coloursShown(page, 0.005);
    for (const value of [0xffffffff, 0x80000001, 0x400]) {
      expect(
        showsColour(colours, valueColour(value)),
        `0x${value.toString(16)} is not in its colour: ${JSON.stringify(colours)}`,
      );
    }
    await page.click('#download-edited');
    await page.waitForSelector('#edited-downloads a[download="tiles.zip"]');
    const given = Object.fromEntries(files.map((f) => [path.extname(f), fs.readFileSync(f)]));
    for (const extension of ['.inf', '.ver', '.nor']) {
      const got = await offeredFile(
        await page.$(`#edited-downloads a[download="tiles${extension}"]`),
      );
      expect(got.bytes.equals(given[extension]), `the edited set's ${extension} differs`);
    }
    const tri = (await offeredFile(await page.$('#edited-downloads a[download="tiles.tri"]')))
      .bytes;
    const want = Buffer.from(given['.tri']);
    for (let t = 0; t < 18; ++t) {
      want.writeUInt32LE(t === 8 ? 0x80000001 : t === 9 ? 0x400 : 0xffffffff, 16 * t + 12);
    }
    expect(tri.equals(want), 'the edited .tri differs from the given one but in its values');
    // With an edit not downloaded, Clear asks first, and a No keeps the
    // results.
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push(dialog.message());
      dialog.dismiss();
    });
    await setValue('5');
    await page.click('button.clear[data-list="model-results"]');
    expect(asked.length === 1, `Clear asked ${JSON.stringify(asked)}`);
    const kept = await page.$$eval('#model-results > li', (items) => items.length);
    expect(kept === 1, `after a No, ${kept} results are left`);
  }),
);

pageTest('the texture mapping shows a checker where the model has texture coordinates', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('checker');
    const files = flatGrid(dir, 'sheet', 2, () => 0);
    await showWithoutGuides(page, files, 'sheet.inf');
    const plain = await coloursShown(page, 0.01);
    await choose(page, 'input[name="look"][value="texture"]');
    const checked = await coloursShown(page, 0.01);
    expect(plain.length === 1, `lit, the sheet shows ${JSON.stringify(plain)}`);
    expect(checked.length === 2, `with its texture mapping, it shows ${JSON.stringify(checked)}`);
    // The buggy's texture islands are 1/48 wide: the checker follows them,
    // in two shades on each lit side.
    const buggy = folder('checker-buggy');
    make(buggy, 'buggy', 'buggy');
    await showWithoutGuides(page, givenFolder(buggy), 'buggy.inf');
    const islands = await coloursShown(page, 0.005);
    expect(islands.length >= 4, `the buggy's checker shows ${JSON.stringify(islands)}`);
  }),
);

pageTest("the size is the model's extent along X, Y and Z", () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('size');
    make(dir, 'torus', '20', '14', 'ring');
    const [want] = nativeConversions(dir);
    const lines = want.obj.toString().split('\n');
    const axes = [0, 1, 2].map((axis) =>
      lines.filter((l) => l.startsWith('v ')).map((l) => Number(l.split(' ')[1 + axis])),
    );
    const extent = axes.map((values) => Math.max(...values) - Math.min(...values));
    await showModel(page, givenFolder(dir), 'ring.inf');
    const size = await page.$eval('#preview-size', (p) => p.textContent);
    const shown = size.match(/^Size: (\S+) × (\S+) × (\S+) \(X × Y × Z\)$/);
    expect(shown, `the size reads ${JSON.stringify(size)}`);
    expect(
      shown.slice(1).every((text, axis) => Math.abs(Number(text) - extent[axis]) <= 2e-6),
      `the size reads ${size}, the OBJ file spans ${extent.join(', ')}`,
    );
    // Each axis as the OBJ writer writes a coordinate: 0.0078125 (2^-7), an
    // exact tie, goes to the even digit, and 2 keeps its six decimals.
    const tie = folder('size-tie');
    const sliver = writeSet(
      tie,
      'sliver',
      [
        [0, 0, 0, 0, 0],
        [0.0078125, 0, 0, 1, 0],
        [0, 2, 1, 0, 1],
      ],
      [[0, 1, 2, 0]],
    );
    await showModel(page, sliver, 'sliver.inf');
    await page.waitForFunction(
      () => document.getElementById('preview-name').textContent === 'of sliver.inf',
    );
    const tied = await page.$eval('#preview-size', (p) => p.textContent);
    expect(tied === 'Size: 0.007812 × 2.000000 × 1.000000 (X × Y × Z)', `the size reads ${tied}`);
  }),
);

// Presses a list's "Download all" and returns the files of the zip it
// offers, by their paths in it.
async function downloadAll(page, list) {
  const offeredBefore = await page.evaluate(() => window.offeredForTest.size);
  await page.click(`button.download-all[data-list="${list}"]`);
  await page.waitForFunction(
    (count) =>
      window.offeredForTest.size > count &&
      [...window.offeredForTest.values()].at(-1).type === 'application/zip',
    { timeout: 30000 },
    offeredBefore,
  );
  const base64 = await page.evaluate(async () => {
    const bytes = new Uint8Array(await [...window.offeredForTest.values()].at(-1).arrayBuffer());
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    }
    return btoa(text);
  });
  return unzipSync(new Uint8Array(Buffer.from(base64, 'base64')));
}

pageTest('a folder of 25 models is listed in natural order, and Download all zips them', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('twenty-five');
    for (let k = 1; k <= 25; ++k) {
      copyModel(path.join(root, 'example/cube'), path.join(dir, `m${k}`));
    }
    const shownButtons = await page.$$eval('button.clear, button.download-all', (buttons) =>
      buttons
        .filter((b) => getComputedStyle(b).display !== 'none')
        .map((b) => b.textContent.trim()),
    );
    expect(shownButtons.length === 0, `an empty page shows ${shownButtons.join(', ')}`);
    const expected = nativeConversions(dir);
    await upload(page, '#model-files', givenFolder(dir));
    const names = await page.$$eval('#model-results > li', (items) =>
      items.map((li) => li.dataset.name),
    );
    // A line that sums the batch up, then the models.
    const natural = Array.from({ length: 25 }, (_, k) => `m${k + 1}.inf`);
    expect(
      JSON.stringify(names) === JSON.stringify(['This batch', ...natural]),
      `listed as ${names.join(', ')}`,
    );
    const summary = await page.$eval('#model-results > li', (li) => li.textContent);
    expect(summary.includes('Converted 25 of 25 models.'), `the batch's line: ${summary}`);
    // The preview stays in view when a model far down the list is shown.
    const last = await resultItem(page, 'model-results', 'm25.inf');
    await (await last.$('button.show')).click();
    await page.waitForFunction(
      () => document.getElementById('preview-name').textContent === 'of m25.inf',
    );
    const inView = await page.$eval('#preview', (canvas) => {
      const box = canvas.getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    });
    expect(inView, 'the preview was scrolled away');
    const inZip = await downloadAll(page, 'model-results');
    expect(Object.keys(inZip).length === 25, `the zip holds ${Object.keys(inZip).length} files`);
    for (const want of expected) {
      expect(
        inZip[want.objName] && Buffer.from(inZip[want.objName]).equals(want.obj),
        `${want.objName} in the zip differs from the program's`,
      );
    }
  }),
);

pageTest('the views along the axes, the orthographic camera and fit, by button and by key', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('views');
    make(dir, 'buggy', 'buggy');
    await showWithoutGuides(page, givenFolder(dir), 'buggy.inf');
    const picture = async () => (await drawnShare(page)).shot.pixels;
    const first = await picture();
    const byButton = {};
    for (const view of ['front', 'side', 'top']) {
      await page.click(`button[data-view="${view}"]`);
      byButton[view] = await picture();
    }
    expect(
      !byButton.front.equals(first) &&
        !byButton.side.equals(byButton.front) &&
        !byButton.top.equals(byButton.side),
      'the views along the axes do not differ',
    );
    for (const [key, view] of [
      ['1', 'front'],
      ['3', 'side'],
      ['7', 'top'],
    ]) {
      await page.focus('#preview');
      await page.keyboard.press(key);
      // Without the focus ring, which a button pressed has not.
      await page.evaluate(() => document.activeElement.blur());
      expect((await picture()).equals(byButton[view]), `the key ${key} does not show the ${view}`);
    }
    await page.focus('#preview');
    await page.keyboard.press('5');
    await page.evaluate(() => document.activeElement.blur());
    const orthographic = await picture();
    expect(!orthographic.equals(byButton.top), 'the orthographic camera shows the same');
    expect(
      await page.$eval('#orthographic', (box) => box.checked),
      'the key 5 did not tick "Orthographic"',
    );
    await page.focus('#preview');
    await page.keyboard.press('-');
    await page.click('button[data-view="fit"]');
    await page.evaluate(() => document.activeElement.blur());
    expect((await picture()).equals(orthographic), 'Fit does not show the model whole again');
  }),
);

// The README's picture of the page: a buggy with its edges, each part in the
// colour of its value.
chromiumTest(
  "the README's picture: a buggy's values, a triangle picked, all in view at 1280 x 800",
  () =>
    withPage(servedUrl, async ({ page }) => {
      const dir = folder('picture');
      make(dir, 'buggy', 'buggy');
      // A value per part (twelve triangles each) instead of one per triangle.
      const tri = fs.readFileSync(path.join(dir, 'buggy.tri'));
      for (let k = 0; k < tri.length / 16; ++k) {
        tri.writeUInt32LE(0x100 * (Math.floor(k / 12) + 1), 16 * k + 12);
      }
      fs.writeFileSync(path.join(dir, 'buggy.tri'), tri);
      await choose(page, '#show-edges');
      await choose(page, 'input[name="look"][value="values"]');
      await page.setViewport({ width: 1280, height: 800 });
      await showModel(page, givenFolder(dir), 'buggy.inf');
      await page.waitForFunction(() => document.getElementById('preview').dataset.drawn === 'all');
      const colours = await coloursShown(page, 0.002);
      expect(colours.length >= 4, `the buggy shows ${colours.length} colours`);
      // A triangle of the body picked, in the middle of the preview.
      const box = await (await page.$('#preview')).boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() =>
        document.getElementById('picked').textContent.includes('corners'),
      );
      // The counts, the size, the legend and what was picked beside the
      // preview, in the window.
      const outOfView = await page.evaluate(() =>
        [
          '#preview',
          '#preview-counts',
          '#preview-size',
          '#preview-legend .values li',
          '#picked',
        ].filter((selector) => {
          const shown = document.querySelector(selector).getBoundingClientRect();
          return shown.top < 0 || shown.bottom > window.innerHeight;
        }),
      );
      await page.screenshot({ path: path.join(artefacts, 'web-page.png') });
      expect(outOfView.length === 0, `out of view at 1280 x 800: ${outOfView.join(', ')}`);
    }),
);

// On a touch screen the help line speaks of fingers, not of a mouse and
// keys.
chromiumTest('a touch screen gets a touch help line', () =>
  withPage(servedUrl, async ({ page }) => {
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    const help = await page.evaluate(() =>
      Array.from(document.querySelectorAll('#preview-section .hint'))
        .filter((hint) => hint.getClientRects().length > 0)
        .map((hint) => hint.textContent.trim().split(/\s+/).slice(0, 4).join(' ')),
    );
    expect(
      JSON.stringify(help) === JSON.stringify(['Drag a finger to']),
      `the help reads ${JSON.stringify(help)}`,
    );
  }),
);

pageTest("bad inputs give the program's messages and output", () =>
  withPage(servedUrl, async ({ page }) => {
    const bad = folder('bad');
    copyModel(path.join(root, 'example/cube'), path.join(bad, 'largest'));
    fs.writeFileSync(path.join(bad, 'largest.inf'), u32(0xffffffff, 0xffffffff));
    copyModel(path.join(root, 'example/cube'), path.join(bad, 'short'));
    for (const extension of companions) {
      const file = path.join(bad, `short${extension}`);
      fs.truncateSync(file, fs.statSync(file).size - 1);
    }
    fs.writeFileSync(path.join(bad, 'empty.inf'), '');
    fs.writeFileSync(path.join(bad, 'seven.inf'), '1234567');
    fs.writeFileSync(path.join(bad, 'missing.inf'), u32(3, 1));
    fs.writeFileSync(path.join(bad, 'hollow.inf'), u32(3, 1));
    for (const extension of companions) {
      fs.writeFileSync(path.join(bad, `hollow${extension}`), '');
    }
    const expected = nativeConversions(bad);
    expect(expected.length === 6, `${expected.length} headers`);
    await upload(
      page,
      '#model-files',
      filesBelow(bad).map((f) => path.join(bad, f)),
    );
    await compareConversions(page, expected);
  }),
);

pageTest('a message names its file, and missing companions are asked for in plain words', () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('plain-words');
    fs.writeFileSync(path.join(dir, 'lonely.inf'), u32(3, 1));
    fs.writeFileSync(path.join(dir, 'half.inf'), u32(3, 1));
    fs.writeFileSync(path.join(dir, 'half.ver'), Buffer.alloc(60));
    fs.writeFileSync(path.join(dir, 'notes.inf'), 'a text, not a header\n');
    const opened = 'Failed to Open File\n';
    const want = {
      'lonely.inf': {
        notice: 'Add lonely.ver, lonely.nor and lonely.tri to convert lonely.inf.',
        said: `lonely.ver: ${opened}lonely.nor: ${opened}lonely.tri: ${opened}`,
        link: 'lonely.obj: counts only, no vertices',
      },
      'half.inf': {
        notice: 'Add half.nor and half.tri to convert half.inf.',
        said: `half.nor: ${opened}half.tri: ${opened}`,
        link: 'half.obj: without normals and faces',
      },
      'notes.inf': {
        notice: 'Add notes.ver, notes.nor and notes.tri to convert notes.inf.',
        said: `notes.ver: ${opened}notes.nor: ${opened}notes.tri: ${opened}`,
        link: 'notes.obj: counts only, no vertices',
      },
    };
    await upload(
      page,
      '#model-files',
      filesBelow(dir).map((f) => path.join(dir, f)),
    );
    for (const [name, { notice, said, link }] of Object.entries(want)) {
      const shown = await (
        await resultItem(page, 'model-results', name)
      ).evaluate((li) => ({
        notice: li.querySelector('.notice')?.textContent,
        said: li.querySelector('pre.messages')?.textContent,
        links: Array.from(li.querySelectorAll('a.download'), (a) => [a.textContent, a.className]),
      }));
      expect(shown.notice === notice, `${name}: the notice reads ${JSON.stringify(shown.notice)}`);
      expect(shown.said === said, `${name}: the messages read ${JSON.stringify(shown.said)}`);
      expect(
        shown.links.length === 1 &&
          shown.links[0][0] === link &&
          shown.links[0][1].includes('secondary'),
        `${name}: the links are ${JSON.stringify(shown.links)}`,
      );
    }
  }),
);

pageTest('companions are found in any case, as on Windows', () =>
  withPage(servedUrl, async ({ page }) => {
    const lower = folder('case', 'lower');
    const upper = folder('case', 'upper');
    make(lower, 'sphere', '6', '8', 'car');
    copyModel(path.join(lower, 'car'), path.join(upper, 'CAR'), ['.INF', '.Ver', '.NOR', '.tri']);
    const [want] = nativeConversions(lower);
    await upload(
      page,
      '#model-files',
      filesBelow(upper).map((f) => path.join(upper, f)),
    );
    await compareConversions(page, [{ ...want, name: 'CAR.INF', objName: 'CAR.obj' }]);
  }),
);

chromiumTest('a whole folder converts every model in it, names in any script', () =>
  withPage(servedUrl, async ({ page }) => {
    const tree = folder('tree');
    make(folder('tree', 'a'), 'sphere', '12', '16', 'car');
    make(folder('tree', 'Käfer 甲虫'), 'torus', '12', '10', '車');
    // After a folder the name ends at its first full stop: old.hi.inf looks
    // for old.ver, as the program does when given this path.
    make(folder('tree', 'b'), 'cube', 'old.hi');
    const expected = nativeConversions(tree, scratch);
    expect(expected.length === 3, `${expected.length} headers`);
    expect(
      expected.filter((e) => e.messages === '').length === 2,
      'the native program did not convert two',
    );
    await upload(page, '#model-folder', [tree]);
    await compareConversions(page, expected);
  }),
);

pageTest('files without a header or without an OBJ file are named as such', () =>
  withPage(servedUrl, async ({ page }) => {
    await upload(page, '#model-files', [path.join(root, 'example/cube.ver')]);
    const note = await (
      await resultItem(page, 'model-results', 'No header')
    ).evaluate((li) => li.textContent);
    expect(note.includes('None of these files is a .inf file'), `the page said "${note}"`);
    await upload(page, '#obj-files', [path.join(root, 'example/cube.inf')]);
    const other = await (
      await resultItem(page, 'obj-results', 'No OBJ file')
    ).evaluate((li) => li.textContent);
    expect(other.includes('None of these files is a .obj file'), `the page said "${other}"`);
  }),
);

pageTest('files dropped on the zone convert', () =>
  withPage(servedUrl, async ({ page }) => {
    const files = ['.inf', ...companions].map((extension) => ({
      name: `cube${extension}`,
      base64: fs.readFileSync(path.join(root, 'example/cube' + extension)).toString('base64'),
    }));
    await handled(page, () =>
      page.evaluate((given) => {
        const transfer = new DataTransfer();
        for (const { name, base64 } of given) {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          transfer.items.add(new File([bytes], name));
        }
        const zone = document.getElementById('model-drop');
        zone.dispatchEvent(
          new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }),
        );
      }, files),
    );
    const golden = goldenCube();
    await compareConversions(page, [
      { name: 'cube.inf', messages: '', obj: golden, objName: 'cube.obj' },
    ]);
  }),
);

// What obj2beetle says and writes, run as `obj2beetle NAME.obj out/NAME.inf
// [TEMPLATE]` in the folder.
function nativeWriteBack(dir, obj, template) {
  const base = obj.slice(0, obj.indexOf('.'));
  const out = folder(path.relative(scratch, dir), `out-${base}`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out);
  const result = run(
    back,
    [obj, path.join(path.basename(out), `${base}.inf`), ...(template ? [template] : [])],
    dir,
  );
  const files = ['.inf', ...companions]
    .map((extension) => [`${base}${extension}`, path.join(out, base + extension)])
    .filter(([, file]) => fs.existsSync(file))
    .map(([name, file]) => [name, fs.readFileSync(file)]);
  return { name: obj, messages: result.err, status: result.status, files };
}

// The page's own words for a model header given as the OBJ file: they name
// the box instead of the argument order (after the file's name).
const headerGivenAsObj =
  'holds binary bytes, not OBJ text: is it a model\'s file? A model\'s files go in the box "Model file set to OBJ".\n';

// The page says what obj2beetle says in its own words: a line for each of
// obj2beetle's, none naming the program (or the file, which the page shows
// apart), each with the line numbers and counts of obj2beetle's (but for
// the counts of 0, which the page's sentences leave out).
function expectTheSameFacts(name, shown, native) {
  const shownLines = shown.split('\n').filter(Boolean);
  const nativeLines = native.split('\n').filter(Boolean);
  expect(
    shownLines.length === nativeLines.length,
    `${name}: the page said ${JSON.stringify(shown)}, obj2beetle ${JSON.stringify(native)}`,
  );
  shownLines.forEach((line, k) => {
    expect(!line.startsWith('obj2beetle'), `${name}: the page shows "${line}"`);
    const facts = nativeLines[k].replace(/^obj2beetle: [^:]*:/, '').match(/\d+/g) || [];
    for (const fact of facts.filter((number) => number !== '0')) {
      expect(
        line.includes(fact),
        `${name}: the page's "${line}" lacks the ${fact} of "${nativeLines[k]}"`,
      );
    }
  });
}

async function compareWriteBacks(page, expected) {
  for (const want of expected) {
    const item = await resultItem(page, 'obj-results', want.name);
    const messages = await messagesOf(item);
    if (want.inPageWords) {
      expect(
        messages === want.inPageWords,
        `${want.name}: the page said ${JSON.stringify(messages)}, not ${JSON.stringify(want.inPageWords)}`,
      );
    } else {
      expectTheSameFacts(want.name, messages, want.messages);
    }
    const links = await item.$$('a.download');
    if (want.status !== 0) {
      expect(links.length === 0, `${want.name}: the page offers files after a failure`);
      continue;
    }
    expect(links.length === 5, `${want.name}: the page offers ${links.length} files`);
    const zip = await offeredFile(links[0]);
    const base = want.name.slice(0, want.name.indexOf('.'));
    expect(zip.name === `${base}.zip`, `the zip is named ${zip.name}`);
    const inZip = unzipSync(new Uint8Array(zip.bytes));
    expect(
      Object.keys(inZip).sort().join() ===
        want.files
          .map(([n]) => n)
          .sort()
          .join(),
      `the zip holds ${Object.keys(inZip)}`,
    );
    for (const [k, [name, bytes]] of want.files.entries()) {
      expect(
        Buffer.from(inZip[name]).equals(bytes),
        `${name} in the zip differs from obj2beetle's`,
      );
      const single = await offeredFile(links[k + 1]);
      expect(
        single.name === name && single.bytes.equals(bytes),
        `${name} alone: ${single.name} differs`,
      );
    }
  }
}

// Makes edited.obj in `dir`: the converter's OBJ file of a torus whose model
// files are gone, as if edited elsewhere.
function editedObj(dir) {
  make(dir, 'torus', '20', '12', 'torus');
  expect(run(converter, ['torus.inf'], dir).out === '', 'the torus does not convert');
  fs.renameSync(path.join(dir, 'torus.obj'), path.join(dir, 'edited.obj'));
  for (const extension of ['.inf', ...companions]) {
    fs.rmSync(path.join(dir, `torus${extension}`));
  }
}

pageTest("OBJ files written back are obj2beetle's, with and without a template", () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('back');
    make(dir, 'sphere', '24', '48', 'sphere');
    // Bytes the converter does not read, which the template lends.
    fs.appendFileSync(path.join(dir, 'sphere.inf'), Buffer.from('unknown header bytes'));
    expect(run(converter, ['sphere.inf'], dir).out === '', 'the sphere does not convert');
    editedObj(dir);
    // Lines that end in a lone CR, as old Mac programs write them.
    const edited = fs.readFileSync(path.join(dir, 'edited.obj'), 'latin1');
    fs.writeFileSync(path.join(dir, 'mac.obj'), edited.replaceAll('\r\n', '\r'), 'latin1');
    // A face continued on the next line by a backslash.
    fs.writeFileSync(
      path.join(dir, 'continued.obj'),
      edited.replace(/\r\nf (\S+) /, '\r\nf $1 \\\r\n'),
      'latin1',
    );
    // A ball edited as in any editor: its faces in reverse order, the last
    // deleted, the first split at its centre, a concave quad, a bow-tie and a
    // corner without a normal added; its template lends the values.
    make(dir, 'sphere', '4', '6', 'ball');
    expect(run(converter, ['ball.inf'], dir).out === '', 'the ball does not convert');
    const lines = fs.readFileSync(path.join(dir, 'ball.obj'), 'latin1').split('\r\n');
    const vertices = lines.filter((l) => l.startsWith('v '));
    const faces = lines
      .filter((l) => l.startsWith('f '))
      .reverse()
      .slice(0, -1);
    const [a, b, c] = faces[0].split(' ').slice(1);
    const centre = [0, 1, 2].map((axis) =>
      (
        [a, b, c]
          .map((corner) => Number(vertices[parseInt(corner, 10) - 1].split(' ')[axis + 1]))
          .reduce((x, y) => x + y) / 3
      ).toFixed(6),
    );
    const n = vertices.length;
    const more = [`v ${centre.join(' ')}`, 'v 0 0 3', 'v 2 1 3', 'v 0 2 3', 'v 0.5 1 3', 'v 2 2 3'];
    const split = [
      `f ${a} ${b} ${n + 1}/1/1`,
      `f ${b} ${c} ${n + 1}/1/1`,
      `f ${c} ${a} ${n + 1}/1/`,
    ];
    const added = [
      `f ${n + 2} ${n + 3} ${n + 4} ${n + 5}`,
      `f ${n + 2} ${n + 6} ${n + 3} ${n + 4}`,
    ];
    fs.writeFileSync(
      path.join(dir, 'ball.obj'),
      [
        ...vertices,
        ...more,
        ...lines.filter((l) => l.startsWith('vt ') || l.startsWith('vn ')),
        ...split,
        ...faces.slice(1),
        ...added,
        '',
      ].join('\n'),
    );
    // The ball scaled by 1.1 along x, its template a copy of the ball's set:
    // its values go by the texture coordinates.
    for (const extension of ['.inf', ...companions]) {
      fs.copyFileSync(path.join(dir, `ball${extension}`), path.join(dir, `scaled${extension}`));
    }
    fs.writeFileSync(
      path.join(dir, 'scaled.obj'),
      lines
        .map((l) => {
          if (!l.startsWith('v ')) {
            return l;
          }
          const [, x, y, z] = l.split(' ');
          return `v ${(1.1 * Number(x)).toFixed(6)} ${y} ${z}`;
        })
        .join('\r\n'),
    );
    const expected = [
      nativeWriteBack(dir, 'edited.obj'),
      nativeWriteBack(dir, 'mac.obj'),
      nativeWriteBack(dir, 'sphere.obj', 'sphere.inf'),
      nativeWriteBack(dir, 'ball.obj', 'ball.inf'),
      nativeWriteBack(dir, 'continued.obj'),
      nativeWriteBack(dir, 'scaled.obj', 'scaled.inf'),
    ];
    expect(
      expected[5].messages.includes(' by their texture coordinates, ') &&
        expected[5].messages.includes(', 0 in doubt\n'),
      `obj2beetle said ${JSON.stringify(expected[5].messages)} of the scaled ball`,
    );
    expect(
      expected[1].status === 0 && expected[1].files.length === 4,
      'obj2beetle did not write the CR-only file back',
    );
    expect(
      expected[3].messages.includes('warning: 1 face crosses itself') &&
        expected[3].messages.includes(': values: '),
      `obj2beetle said ${JSON.stringify(expected[3].messages)} of the edited ball`,
    );
    expect(
      expected[4].status === 0 && expected[4].files[0][1].equals(expected[0].files[0][1]),
      'obj2beetle did not write the continued face back',
    );
    for (const folderName of [
      'out-edited',
      'out-mac',
      'out-sphere',
      'out-ball',
      'out-continued',
      'out-scaled',
    ]) {
      fs.rmSync(path.join(dir, folderName), { recursive: true });
    }
    await upload(
      page,
      '#obj-files',
      filesBelow(dir).map((f) => path.join(dir, f)),
    );
    await compareWriteBacks(page, expected);
    // How the values were found, in a sentence of the page's.
    const byTexture = expected[5].messages.match(/ (\d+) by their texture coordinates, /)[1];
    const scaledSaid = await messagesOf(await resultItem(page, 'obj-results', 'scaled.obj'));
    expect(
      scaledSaid ===
        `${byTexture} triangles kept their values by their texture coordinates; none is in doubt.\n`,
      `the page says ${JSON.stringify(scaledSaid)} of the scaled ball`,
    );
    const quiet = await (
      await resultItem(page, 'obj-results', 'sphere.obj')
    ).evaluate((li) => li.textContent);
    expect(
      quiet.includes('with sphere.inf as the template'),
      'the page does not name the template',
    );
    const notice = await (
      await resultItem(page, 'obj-results', 'edited.obj')
    ).$eval('.notice', (p) => p.textContent);
    expect(
      notice ===
        "Written without a template: every triangle's value is 0 and the header holds only its " +
          'counts. Add the four files of the model it was made from to keep them.',
      `without a template the page says ${JSON.stringify(notice)}`,
    );
    // The preview shows what was written, read as the converter reads it,
    // whatever line ends and continuations the OBJ file has.
    for (const want of expected) {
      const header = want.files[0][1];
      const counted = `${header.readUInt32LE(0).toLocaleString('en')} vertices, ${header.readUInt32LE(4).toLocaleString('en')} triangles`;
      const shown = await (
        await resultItem(page, 'obj-results', want.name)
      ).$eval('.count', (span) => span.textContent);
      expect(
        shown === counted,
        `${want.name}: the preview counts ${shown}, the model written ${counted}`,
      );
    }
    // A model other than the first is drawn again, from the files written.
    const scaled = expected[5];
    await (await (await resultItem(page, 'obj-results', 'scaled.obj')).$('button.show')).click();
    await page.waitForFunction(
      () => document.getElementById('preview-name').textContent === 'of scaled.obj',
    );
    const header = scaled.files[0][1];
    const drawn = await page.$eval('#preview-counts', (p) => p.textContent);
    expect(
      drawn.startsWith(`${header.readUInt32LE(0).toLocaleString('en')} vertices`),
      `the preview of scaled.obj counts ${drawn}`,
    );
    // Download all: every set written, each file as obj2beetle wrote it.
    const inZip = await downloadAll(page, 'obj-results');
    const written = expected.filter((want) => want.status === 0);
    expect(
      Object.keys(inZip).length === 4 * written.length,
      `the zip holds ${Object.keys(inZip).join(', ')}`,
    );
    for (const want of written) {
      for (const [name, bytes] of want.files) {
        expect(
          inZip[name] && Buffer.from(inZip[name]).equals(bytes),
          `${name} in the zip of every set differs from obj2beetle's`,
        );
      }
    }
  }),
);

// Gives a fresh tab of the served page files, clicks one of the links of
// a result, the tab's first download, and returns the file that arrives
// after checking it against what the link offers.
function downloadInFreshTab(input, files, list, name, linkIndex) {
  return withPage(servedUrl, async ({ page }) => {
    await upload(page, input, files);
    const links = await (await resultItem(page, list, name)).$$('a.download');
    expect(links.length > linkIndex, `${name}: the page offers ${links.length} files`);
    const offered = await offeredFile(links[linkIndex]);
    const got = await download(links[linkIndex]);
    expect(
      got.name === offered.name,
      `${name}: downloaded as ${got.name}, offered as ${offered.name}`,
    );
    expect(
      got.bytes.equals(offered.bytes),
      `${name}: ${got.name} differs from what the link offers`,
    );
    return got;
  });
}

chromiumTest('a click downloads each kind of file under its name', async () => {
  const obj = await downloadInFreshTab('#model-files', exampleCube, 'model-results', 'cube.inf', 0);
  expect(
    obj.name === 'cube.obj' && obj.bytes.equals(goldenCube()),
    `${obj.name} is not the golden file`,
  );
  const dir = folder('downloads');
  editedObj(dir);
  const want = nativeWriteBack(dir, 'edited.obj');
  fs.rmSync(path.join(dir, 'out-edited'), { recursive: true });
  const given = [path.join(dir, 'edited.obj')];
  const zip = await downloadInFreshTab('#obj-files', given, 'obj-results', 'edited.obj', 0);
  const inZip = unzipSync(new Uint8Array(zip.bytes));
  expect(zip.name === 'edited.zip', `the zip is named ${zip.name}`);
  for (const [name, bytes] of want.files) {
    expect(
      inZip[name] && Buffer.from(inZip[name]).equals(bytes),
      `${name} in the zip differs from obj2beetle's`,
    );
  }
  const [name, bytes] = want.files[1];
  const single = await downloadInFreshTab('#obj-files', given, 'obj-results', 'edited.obj', 2);
  expect(
    single.name === name && single.bytes.equals(bytes),
    `${name} alone: ${single.name} differs`,
  );
});

pageTest("bad OBJ files give obj2beetle's messages and no files", () =>
  withPage(servedUrl, async ({ page }) => {
    const dir = folder('bad-obj');
    const triangle = 'v 0 0 0\nv 1 0 0\nv 0 1 0\n';
    fs.writeFileSync(path.join(dir, 'zero.obj'), `${triangle}f 0 1 2\n`);
    fs.writeFileSync(path.join(dir, 'beyond.obj'), `${triangle}f 1 2 4\n`);
    fs.writeFileSync(path.join(dir, 'malformed.obj'), 'v 1 2 x3\n');
    fs.writeFileSync(path.join(dir, 'comma.obj'), 'v 1 2 3\nv 1,5 2 3\n');
    fs.writeFileSync(path.join(dir, 'empty.obj'), '');
    fs.writeFileSync(path.join(dir, 'two.obj'), `${triangle}f 1 2\n`);
    fs.writeFileSync(path.join(dir, 'many.obj'), 'v 0 0 0\n'.repeat(65537) + 'f 1 2 65537\n');
    // A model header given where the OBJ file belongs.
    fs.writeFileSync(path.join(dir, 'header.obj'), u32(3, 1));
    const expected = filesBelow(dir).map((obj) => nativeWriteBack(dir, obj));
    for (const want of expected) {
      expect(want.status === 1 && want.messages !== '', `${want.name}: obj2beetle did not fail`);
      if (want.name === 'header.obj') {
        want.inPageWords = headerGivenAsObj;
      }
    }
    await upload(
      page,
      '#obj-files',
      filesBelow(dir)
        .filter((f) => f.endsWith('.obj'))
        .map((f) => path.join(dir, f)),
    );
    await compareWriteBacks(page, expected);
    // Each message knows the file it concerns: here the OBJ file.
    for (const want of expected) {
      const files = await (
        await resultItem(page, 'obj-results', want.name)
      ).$$eval('pre.messages .said', (lines) => lines.map((line) => line.dataset.file));
      expect(
        files.length > 0 && files.every((file) => file === want.name),
        `${want.name}: the messages concern ${JSON.stringify(files)}`,
      );
    }
  }),
);

pageTest('the empty preview is no Tab stop, and each "Show in the preview" names its model', () =>
  withPage(servedUrl, async ({ page }) => {
    const reached = new Set();
    for (let k = 0; k < 20; ++k) {
      await page.keyboard.press('Tab');
      reached.add(await page.evaluate(() => document.activeElement.id));
    }
    expect(!reached.has('preview'), 'Tab reaches the empty preview');
    const dir = folder('named-buttons');
    make(dir, 'cube', 'box');
    make(dir, 'sphere', '6', '8', 'ball');
    await upload(page, '#model-files', givenFolder(dir));
    const names = await page.$$eval('#model-results button.show', (buttons) =>
      buttons.map((b) => [b.getAttribute('aria-label'), b.closest('li').dataset.name]),
    );
    expect(
      names.length === 2 &&
        names.every(([label, name]) => label === `Show in the preview: ${name}`),
      `the buttons are named ${JSON.stringify(names)}`,
    );
  }),
);

chromiumTest(
  'every control is reached with the Tab key, and Enter on a picker opens the file chooser',
  () =>
    withPage(servedUrl, async ({ page }) => {
      await showModel(page, exampleCube, 'cube.inf');
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      const reached = new Set();
      for (let k = 0; k < 80; ++k) {
        await page.keyboard.press('Tab');
        reached.add(
          await page.evaluate(() => document.activeElement.id || document.activeElement.className),
        );
      }
      for (const id of [
        'model-files',
        'model-folder',
        'download',
        'show',
        'preview',
        'obj-files',
      ]) {
        expect(reached.has(id), `Tab never reaches ${id}`);
      }
      // The chooser is intercepted through a session of its own, switched on
      // (and answered) before the key is pressed: puppeteer's waitForFileChooser
      // switches interception on while the key press is already on its way, and
      // a chooser that opens before it is lost.
      const session = await page.createCDPSession();
      await session.send('Page.enable');
      await session.send('Page.setInterceptFileChooserDialog', { enabled: true });
      const opened = new Promise((resolve) => {
        const timer = setTimeout(() => resolve(null), 10000);
        session.once('Page.fileChooserOpened', (event) => {
          clearTimeout(timer);
          resolve(event);
        });
      });
      await page.focus('#model-files');
      await page.keyboard.press('Enter');
      const chooser = await opened;
      await session.detach();
      expect(chooser, 'Enter on the picker opens no file chooser');
      expect(chooser.mode === 'selectMultiple', 'the chooser takes one file only');
    }),
);

chromiumTest(
  'axe-core finds nothing, before and after a conversion, light and dark, narrow and wide',
  () =>
    withPage(servedUrl, async ({ page }) => {
      for (const stage of ['before', 'after']) {
        if (stage === 'after') {
          await upload(page, '#model-files', exampleCube);
          await upload(page, '#obj-files', [path.join(root, 'tests/golden/cube.obj')]);
        }
        for (const scheme of ['light', 'dark']) {
          await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
          for (const width of [360, 1000]) {
            await page.setViewport({ width, height: 800 });
            const found = await axeViolations(page);
            expect(found.length === 0, `${stage}, ${scheme}, ${width} px: ${found.join('; ')}`);
          }
        }
      }
    }),
);

pageTest('at 360 px wide nothing needs scrolling sideways', () =>
  withPage(servedUrl, async ({ page }) => {
    await showModel(page, exampleCube, 'cube.inf');
    await page.setViewport({ width: 360, height: 740 });
    await page.evaluate(() => window.scrollTo(0, 0));
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    expect(width <= 360, `the page is ${width} px wide`);
    await page.screenshot({ path: path.join(artefacts, 'page-360.png') });
    const { share } = await drawnShare(page);
    expect(share > 0.05, 'the narrow preview is empty');
  }),
);

// --- Opened from disk ----------------------------------------------------------

pageTest('opened from disk, the page converts and draws', () =>
  withPage(fileUrl, async ({ page }) => {
    const dir = folder('from-disk');
    make(dir, 'torus', '48', '32', 'torus');
    const expected = nativeConversions(dir);
    await page.setViewport({ width: 900, height: 900 });
    await upload(page, '#model-files', givenFolder(dir));
    const item = await resultItem(page, 'model-results', 'torus.inf');
    const link = await item.$('a.download');
    const got = inFirefox ? await offeredFile(link) : await download(link);
    expect(got.bytes.equals(expected[0].obj), "the OBJ file differs from the program's");
    const { share } = await drawnShare(page);
    expect(share > 0.05, 'the preview is empty');
    await page.screenshot({ path: path.join(artefacts, 'page.png'), fullPage: true });
  }),
);

// --- Without WebGL -------------------------------------------------------------

chromiumTest(
  'without WebGL the preview is its note alone, and the page still converts',
  async () => {
    const plainProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'page-test-chromium-'));
    const plain = await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: chromiumArgs(plainProfile, '--disable-webgl'),
    });
    try {
      const page = await plain.newPage();
      await page.goto(fileUrl);
      await page.waitForFunction(() => document.body.dataset.busy === 'no', { timeout: 30000 });
      const dir = folder('no-webgl');
      make(dir, 'cube', 'cube');
      await upload(page, '#model-files', givenFolder(dir));
      const shown = await page.evaluate(() => {
        const visible = (e) => e && e.getClientRects().length > 0;
        return {
          note: document.getElementById('preview-counts').textContent,
          canvas: visible(document.getElementById('preview')),
          hint: visible(document.querySelector('#preview-section .hint')),
          buttons: Array.from(document.querySelectorAll('button.show')).filter(visible).length,
          links: document.querySelectorAll('#model-results a.download').length,
        };
      });
      expect(shown.note.includes('cannot draw the preview'), `the note reads "${shown.note}"`);
      expect(
        !shown.canvas && !shown.hint && shown.buttons === 0,
        `still shown: ${JSON.stringify(shown)}`,
      );
      expect(shown.links === 1, 'the model was not converted');
    } finally {
      await plain.close();
      fs.rmSync(plainProfile, { recursive: true, force: true });
    }
  },
);
