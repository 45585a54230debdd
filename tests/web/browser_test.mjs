// The web page in Debian's Chromium, headless, over the DevTools protocol:
//   node tests/web/browser_test.mjs WEB_DIR VORPEL_CLI EXAMPLES_DIR SHOTS_DIR
// - ?selftest=1: every conformance digest equal;
// - each example drawn by the page (bare=1) at 640 x 480, in the default
//   view and a turned one, against `vorpel-cli render` of the same view: at
//   least 98 % of the pixels within 8/255 on every channel (figures printed);
// - bad files through the file picker: a message, no exception, the
//   previous object still shown;
// - a picture of the page with each example, into SHOTS_DIR.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { Browser } from './cdp_pipe.mjs';
import { serve } from '../../web/serve.mjs';

const [webDir, cli, examplesDir, shotsDir] = process.argv.slice(2).map((p) => resolve(p));
const kWidth = 640;
const kHeight = 480;
const kTolerance = 8;
const kRequiredShare = 0.98;
const kViews = [
    { name: 'default', turn: null, distance: null },
    { name: 'turned', turn: [35, 25, 10], distance: 3.5 },
];

let failures = 0;
function check(ok, what) {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) failures += 1;
}

// The RGB pixels of an uncompressed 24-bit TGA, bottom row first.
function readTga(bytes) {
    const idLength = bytes[0];
    const width = bytes[12] | (bytes[13] << 8);
    const height = bytes[14] | (bytes[15] << 8);
    const topFirst = (bytes[17] & 0x20) !== 0;
    const rgb = new Uint8Array(width * height * 3);
    const start = 18 + idLength;
    for (let y = 0; y < height; ++y) {
        const row = topFirst ? height - 1 - y : y;
        for (let x = 0; x < width; ++x) {
            const from = start + (row * width + x) * 3;
            const to = (y * width + x) * 3;
            rgb[to] = bytes[from + 2];
            rgb[to + 1] = bytes[from + 1];
            rgb[to + 2] = bytes[from];
        }
    }
    return { width, height, rgb };
}

function cliPicture(example, view, dir, extra = []) {
    const out = join(dir, `${basename(example, '.qdo')}-${view.name}.tga`);
    const args = ['render', example, '--out', out, '--size', `${kWidth}x${kHeight}`, ...extra];
    if (view.turn) args.push('--turn', view.turn.join(','));
    if (view.distance) args.push('--distance', String(view.distance));
    execFileSync(cli, args, { stdio: ['ignore', 'ignore', 'inherit'] });
    return readTga(readFileSync(out));
}

// The page's last frame, RGBA bottom row first, as base64.
const kReadFrame = `(() => {
    const pixels = window.vorpel.pass.readPixels();
    let text = '';
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return btoa(text);
})()`;

function agreement(page, reference) {
    let within = 0;
    const count = reference.width * reference.height;
    for (let i = 0; i < count; ++i) {
        if (Math.abs(page[i * 4] - reference.rgb[i * 3]) <= kTolerance &&
            Math.abs(page[i * 4 + 1] - reference.rgb[i * 3 + 1]) <= kTolerance &&
            Math.abs(page[i * 4 + 2] - reference.rgb[i * 3 + 2]) <= kTolerance) within += 1;
    }
    return within / count;
}

async function openAndWait(page, url) {
    await page.goto(url);
    await page.waitFor('document.body.dataset.ready === "1" && (document.body.dataset.shown || document.body.dataset.error || "")');
}

async function testSelftest(browser, base) {
    const page = await browser.newPage(kWidth, kHeight);
    await page.goto(`${base}/index.html?selftest=1`);
    const title = await page.waitFor('document.title.startsWith("conformance:") && document.title', 60000);
    const [, passed, failed] = /conformance: (\d+) passed, (\d+) failed/.exec(title) || [];
    if (passed === '0' && failed === '0' && !(await page.evaluate('window.VORPEL_CONFORMANCE.length'))) {
        console.log('skip selftest: this build has no conformance vectors (a vorpel-cli without "conformance")');
        return;
    }
    const skipped = await page.evaluate('window.vorpelSelftest.skipped');
    check(Number(passed) > 0 && Number(failed) === 0,
          `selftest: ${title} (${skipped} textures drawn through the host's fonts not checked)`);
    if (Number(failed) > 0) {
        console.log(await page.evaluate('window.vorpelSelftest.failures.slice(0, 20).join("\\n")'));
    }
    check(page.exceptions.length === 0, `selftest: no exception (${page.exceptions.join('; ')})`);
}

// objects: [{path, url, views}]; url relative to the page.
async function testPictures(browser, base, objects, dir) {
    for (const object of objects) {
        for (const view of object.views) {
            const page = await browser.newPage(kWidth, kHeight);
            let url = `${base}/index.html?file=${encodeURIComponent(object.url)}&bare=1`;
            if (view.turn) url += `&turn=${view.turn.join(',')}&distance=${view.distance}`;
            await openAndWait(page, url);
            const size = await page.evaluate('[window.vorpel.pass.width, window.vorpel.pass.height]');
            const pixels = Buffer.from(await page.evaluate(kReadFrame), 'base64');
            const reference = cliPicture(object.path, view, dir);
            const share = agreement(pixels, reference);
            const name = basename(object.path);
            check(size[0] === kWidth && size[1] === kHeight && share >= kRequiredShare,
                  `picture ${name} ${view.name}: ${(share * 100).toFixed(2)} % of pixels within ` +
                  `${kTolerance}/255 of vorpel-cli render (${size[0]} x ${size[1]})`);
            check(page.exceptions.length === 0, `picture ${name} ${view.name}: no exception`);
            await page.send('Page.close');
        }
    }
}

// The page after a gesture against `vorpel-cli render` of the view it should give.
async function testInteraction(browser, base, examplesDir, dir) {
    const mouse = async (page, type, x, y, button, buttons) => page.send('Input.dispatchMouseEvent',
        { type, x, y, button, buttons, clickCount: 1 });
    const drag = async (page, button, buttons, from, to) => {
        await mouse(page, 'mouseMoved', from[0], from[1], 'none', 0);
        await mouse(page, 'mousePressed', from[0], from[1], button, buttons);
        await mouse(page, 'mouseMoved', (from[0] + to[0]) / 2, (from[1] + to[1]) / 2, button, buttons);
        await mouse(page, 'mouseMoved', to[0], to[1], button, buttons);
        await mouse(page, 'mouseReleased', to[0], to[1], button, 0);
    };
    const cases = [
        { name: 'left drag turns', example: 'rock.qdo', cli: ['--turn', '35,25,0'],
          act: (page) => drag(page, 'left', 1, [300, 200], [335, 225]) },
        { name: 'right drag pans', example: 'rock.qdo', cli: ['--pan', '1.5,-0.3'],
          act: (page) => drag(page, 'right', 2, [200, 300], [300, 280]) },
        { name: 'middle drag zooms', example: 'planet.qdo', cli: ['--distance', '4'],
          act: (page) => drag(page, 'middle', 4, [200, 200], [200, 210]) },
        { name: 'stage slider at 5000', example: 'morph.qdo', cli: ['--morph', '0.5'],
          act: (page) => page.evaluate(`(() => { const s = document.getElementById('stage');
              s.value = '5000'; s.dispatchEvent(new Event('input')); return true; })()`) },
        { name: 'stage slider at 2500', example: 'morph.qdo', cli: ['--morph', '0.25'],
          act: (page) => page.evaluate(`(() => { const s = document.getElementById('stage');
              s.value = '2500'; s.dispatchEvent(new Event('input')); return true; })()`) },
    ];
    for (const c of cases) {
        const page = await browser.newPage(kWidth, kHeight);
        await openAndWait(page, `${base}/index.html?file=examples/${c.example}&bare=1`);
        await c.act(page);
        await page.evaluate('window.vorpel.drawNow(), true');
        const pixels = Buffer.from(await page.evaluate(kReadFrame), 'base64');
        const reference = cliPicture(join(examplesDir, c.example), { name: 'gesture' }, dir, c.cli);
        const share = agreement(pixels, reference);
        check(share >= kRequiredShare, `${c.name} (${c.example}) as render ${c.cli.join(' ')}: ` +
              `${(share * 100).toFixed(2)} % of pixels within ${kTolerance}/255`);
        await page.send('Page.close');
    }
    // Every layer switched off leaves only the light marker (outside the
    // default view) on black.
    const litPixels = (pixels) => {
        let lit = 0;
        for (let i = 0; i < pixels.length; i += 4) if (pixels[i] || pixels[i + 1] || pixels[i + 2]) lit += 1;
        return lit;
    };
    const page = await browser.newPage(kWidth, kHeight);
    await openAndWait(page, `${base}/index.html?file=examples/rock.qdo`);
    const before = litPixels(Buffer.from(await page.evaluate(kReadFrame), 'base64'));
    await page.evaluate(`(() => { for (const box of document.querySelectorAll('#layers input')) box.click(); return true; })()`);
    await page.evaluate('window.vorpel.drawNow(), true');
    const lit = litPixels(Buffer.from(await page.evaluate(kReadFrame), 'base64'));
    check(before > 10000 && lit < 200, `layer switches: ${before} lit pixels with every layer, ${lit} with none`);
    await page.send('Page.close');
}

async function screenshots(browser, base, examples) {
    mkdirSync(shotsDir, { recursive: true });
    for (const example of examples) {
        const page = await browser.newPage(960, 640);
        await openAndWait(page, `${base}/index.html?file=${encodeURIComponent(`examples/${basename(example)}`)}`);
        await new Promise((r) => setTimeout(r, 200));
        const out = join(shotsDir, `${basename(example, '.qdo')}.png`);
        writeFileSync(out, await page.screenshot());
        check(page.exceptions.length === 0, `screenshot ${out}`);
        await page.send('Page.close');
    }
}

// A repeatable byte stream (xorshift32) for the large file.
function pseudoRandomBytes(count, seed) {
    const bytes = new Uint8Array(count);
    let x = seed >>> 0;
    for (let i = 0; i < count; ++i) {
        x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
        bytes[i] = x & 0xff;
    }
    return bytes;
}

async function testBadInput(browser, base, examplesDir, dir) {
    const rock = readFileSync(join(examplesDir, 'rock.qdo'));
    const large = pseudoRandomBytes(10 * 1024 * 1024, 20);
    large[0] = 0x4f;  // 'O', 2: a QDO header over noise
    large[1] = 2;
    const cases = [
        { name: 'truncated.qdo', bytes: rock.subarray(0, Math.floor(rock.length / 2)) },
        { name: 'library.qdo', bytes: readFileSync(join(examplesDir, 'showcase.qdl')) },
        { name: 'empty.qdo', bytes: new Uint8Array(0) },
        { name: 'large.qdo', bytes: large },
    ];
    const page = await browser.newPage(kWidth, kHeight);
    await openAndWait(page, `${base}/index.html?file=examples/rock.qdo`);
    const before = Buffer.from(await page.evaluate(kReadFrame), 'base64');
    await page.send('DOM.enable');
    for (const bad of cases) {
        const path = join(dir, bad.name);
        writeFileSync(path, bad.bytes);
        await page.evaluate('delete document.body.dataset.error; true');
        const { root } = await page.send('DOM.getDocument');
        const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#open' });
        await page.send('DOM.setFileInputFiles', { nodeId, files: [path] });
        const message = await page.waitFor('document.body.dataset.error', 30000);
        const visible = await page.evaluate('!document.getElementById("message").hidden && document.getElementById("message").textContent');
        await page.evaluate('window.vorpel.drawNow(), true');
        const after = Buffer.from(await page.evaluate(kReadFrame), 'base64');
        const shown = await page.evaluate('document.body.dataset.shown');
        check(Boolean(visible) && shown === 'rock.qdo' && before.equals(after),
              `bad input ${bad.name} (${bad.bytes.length} bytes): "${message}", rock still shown`);
    }
    check(page.exceptions.length === 0 && page.consoleErrors.length === 0,
          `bad input: no exception or console error (${[...page.exceptions, ...page.consoleErrors].join('; ')})`);
}

async function main() {
    const dir = mkdtempSync(join(tmpdir(), 'vorpel-web-test-'));
    const examples = readdirSync(examplesDir).filter((f) => f.endsWith('.qdo')).sort()
        .map((f) => join(examplesDir, f));
    let generated = [];
    try {
        generated = readdirSync(join(webDir, 'conformance')).filter((f) => /^generated-.*\.qdo$/.test(f)).sort()
            .map((f) => join(webDir, 'conformance', f));
    } catch { /* a build without vectors */ }
    const server = await serve({ '/': webDir, '/examples/': examplesDir });
    const base = `http://127.0.0.1:${server.address().port}`;
    const browser = Browser.launch(kWidth, kHeight);
    try {
        const steps = [
            () => testSelftest(browser, base),
            () => testPictures(browser, base, examples.map((path) => (
                { path, url: `examples/${basename(path)}`, views: kViews })), dir),
            // The conformance vectors' generated objects use every render
            // mode, texture mode, blend factor and cull face.
            () => testPictures(browser, base, generated.map((path) => (
                { path, url: `conformance/${basename(path)}`, views: [kViews[0]] })), dir),
            () => testInteraction(browser, base, examplesDir, dir),
            () => testBadInput(browser, base, examplesDir, dir),
            () => screenshots(browser, base, examples),
        ];
        for (const step of steps) {
            try {
                await step();
            } catch (error) {
                check(false, `browser test step stopped: ${error.stack}`);
            }
        }
    } finally {
        await browser.close();
        server.close();
        rmSync(dir, { recursive: true, force: true });
    }
    console.log(failures === 0 ? 'web tests: all passed' : `web tests: ${failures} failed`);
    process.exit(failures === 0 ? 0 : 1);
}

main();
