// Real peers for the page's tests and measurements: a Mosquitto with WebSockets listeners on
// the loopback and Debian's chromium, headless, each in a temporary folder of its own.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer, connect } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join, resolve } from 'node:path';

export const USER = 'desk';
export const PASSWORD = 'right pass';

export function modules() {
    const dir = process.env.FLEET_MODULES;
    if (!dir)
        throw new Error('FLEET_MODULES must name the node_modules folder of npm ci');
    return createRequire(join(resolve(dir), 'noop.js'));
}

export function temporaryFolder(name) {
    return mkdtempSync(join(tmpdir(), `${name}-`));
}

export async function freePort() {
    const server = createServer();
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const { port } = server.address();
    await new Promise((done) => server.close(done));
    return port;
}

async function listening(port) {
    return new Promise((done) => {
        const socket = connect(port, '127.0.0.1');
        socket.once('connect', () => { socket.destroy(); done(true); });
        socket.once('error', () => done(false));
    });
}

export async function waitFor(check, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
        if (await check())
            return;
        await new Promise((done) => setTimeout(done, 50));
    }
    throw new Error(`timed out waiting for ${what}`);
}

// Listeners: plain MQTT (for publishers), open WebSockets, and WebSockets wanting USER.
export async function startBroker() {
    const dir = temporaryFolder('fleet-broker');
    const passwords = join(dir, 'passwd');
    execFileSync('mosquitto_passwd', ['-c', '-b', passwords, USER, PASSWORD]);
    const ports = { mqtt: await freePort(), ws: await freePort(), wsAuth: await freePort() };
    // Started as root it would switch to "mosquitto", which cannot read this folder.
    writeFileSync(join(dir, 'mosquitto.conf'), [
        `user ${userInfo().username}`,
        'per_listener_settings true',
        'log_dest none',
        // A WebSockets client is written to only when its socket can take more, so the stored
        // topics handed over on subscribing wait in the client's queue: more than this many
        // (1000 by default) and the rest are dropped.
        'max_queued_messages 100000',
        `listener ${ports.mqtt} 127.0.0.1`, 'allow_anonymous true',
        `listener ${ports.ws} 127.0.0.1`, 'protocol websockets', 'allow_anonymous true',
        `listener ${ports.wsAuth} 127.0.0.1`, 'protocol websockets', 'allow_anonymous false',
        `password_file ${passwords}`, '',
    ].join('\n'));
    const mosquitto = spawn('/usr/sbin/mosquitto', ['-c', join(dir, 'mosquitto.conf')],
        { stdio: 'ignore' });
    await waitFor(async () => await listening(ports.mqtt) && await listening(ports.ws) &&
        await listening(ports.wsAuth), 10000, 'mosquitto');
    return {
        ports,
        // [topic, payload] pairs from mosquitto_pub, retained unless told.
        publish(messages, { retain = true } = {}) {
            for (const [topic, payload] of messages)
                execFileSync('mosquitto_pub', ['-h', '127.0.0.1', '-p', String(ports.mqtt),
                    '-q', '1', ...(retain ? ['-r'] : []), '-t', topic, '-m', payload]);
        },
        stop() {
            mosquitto.kill('SIGTERM');
            rmSync(dir, { recursive: true, force: true });
        },
    };
}

export async function startBrowser() {
    const puppeteer = modules()('puppeteer-core');
    const profile = temporaryFolder('fleet-chromium');
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        userDataDir: profile,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--allow-file-access-from-files'],
    });
    return {
        browser,
        profile,
        async close() {
            await browser.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

export function pageUrl(query) {
    const dir = process.env.FLEET_PAGE;
    if (!dir)
        throw new Error('FLEET_PAGE must name the built page\'s folder');
    return `file://${join(resolve(dir), 'index.html')}?${new URLSearchParams(query)}`;
}
