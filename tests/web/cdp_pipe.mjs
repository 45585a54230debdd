// A DevTools protocol client over Chromium's --remote-debugging-pipe: JSON
// messages ending in NUL on file descriptors 3 (to the browser) and 4 (from
// it). No socket, no port, no downloaded browser: the installed Chromium.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const kChromium = process.env.CHROMIUM || '/usr/bin/chromium';

export class Browser {
    static launch(width, height) {
        const profile = mkdtempSync(join(tmpdir(), 'vorpel-chromium-'));
        const flags = [
            '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            `--user-data-dir=${profile}`, '--remote-debugging-pipe',
            // WebGL through the software rasteriser the browser ships, the
            // only GL a headless machine without a GPU has.
            '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
            '--allow-file-access-from-files', `--window-size=${width},${height}`,
            '--hide-scrollbars', '--mute-audio',
        ];
        if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
        const child = spawn(kChromium, [...flags, 'about:blank'],
                            { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
        return new Browser(child, profile);
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        this.stderr = '';
        this.buffer = Buffer.alloc(0);
        child.stderr.on('data', (chunk) => { this.stderr += chunk; });
        child.stdio[4].on('data', (chunk) => this.receive(chunk));
        this.exited = new Promise((resolve) => child.on('exit', resolve));
    }

    receive(chunk) {
        this.buffer = Buffer.concat([this.buffer, chunk]);
        let end;
        while ((end = this.buffer.indexOf(0)) >= 0) {
            const message = JSON.parse(this.buffer.subarray(0, end).toString('utf8'));
            this.buffer = this.buffer.subarray(end + 1);
            if (message.id !== undefined && this.pending.has(message.id)) {
                const { resolve, reject } = this.pending.get(message.id);
                this.pending.delete(message.id);
                if (message.error) reject(new Error(`${message.error.message} (${message.error.code})`));
                else resolve(message.result);
            } else if (message.method) {
                for (const listener of this.listeners) listener(message);
            }
        }
    }

    send(method, params = {}, sessionId = undefined) {
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId) message.sessionId = sessionId;
        this.child.stdio[3].write(JSON.stringify(message) + '\0');
        return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
    }

    on(listener) { this.listeners.push(listener); }

    // A new tab with its own session; events of that session go to page.events.
    async newPage(width, height) {
        const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
        const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
        const page = new Page(this, sessionId);
        this.on((message) => { if (message.sessionId === sessionId) page.event(message); });
        await page.send('Runtime.enable');
        await page.send('Page.enable');
        await page.send('Emulation.setDeviceMetricsOverride',
                        { width, height, deviceScaleFactor: 1, mobile: false });
        return page;
    }

    async close() {
        try {
            await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 3000))]);
        } catch { /* already gone */ }
        if (this.child.exitCode === null) this.child.kill('SIGKILL');
        await this.exited;
        // The browser's helpers run in its own process group: end them too.
        try { process.kill(-this.child.pid, 'SIGKILL'); } catch { /* none left */ }
        await new Promise((r) => setTimeout(r, 100));
        // Helper processes may still be writing into the profile for a moment.
        try {
            rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
        } catch (error) {
            console.log(`note: the browser profile ${this.profile} was not removed: ${error.message}`);
        }
    }
}

export class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
        this.exceptions = [];
        this.consoleErrors = [];
        this.waiters = [];
    }

    send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

    event(message) {
        if (message.method === 'Runtime.exceptionThrown') {
            const details = message.params.exceptionDetails;
            this.exceptions.push(details.exception?.description || details.text);
        } else if (message.method === 'Runtime.consoleAPICalled' && message.params.type === 'error') {
            this.consoleErrors.push(message.params.args.map((a) => a.value ?? a.description).join(' '));
        }
        this.waiters = this.waiters.filter((w) => !w(message));
    }

    async goto(url) {
        const loaded = new Promise((resolve) => this.waiters.push(
            (m) => (m.method === 'Page.loadEventFired' ? (resolve(), true) : false)));
        await this.send('Page.navigate', { url });
        await loaded;
    }

    async evaluate(expression) {
        const { result, exceptionDetails } = await this.send('Runtime.evaluate',
            { expression, awaitPromise: true, returnByValue: true });
        if (exceptionDetails) throw new Error(exceptionDetails.exception?.description || exceptionDetails.text);
        return result.value;
    }

    // Polls expression until it gives a truthy value; returns that value.
    async waitFor(expression, timeoutMs = 20000) {
        const start = Date.now();
        for (;;) {
            const value = await this.evaluate(expression);
            if (value) return value;
            if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${expression}`);
            await new Promise((r) => setTimeout(r, 50));
        }
    }

    async screenshot() {
        const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
        return Buffer.from(data, 'base64');
    }
}
