// The built page in headless chromium against a real Mosquitto: one real console on the
// simulated controller publishes its site, a second site is there as retained messages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

import {
    PASSWORD, USER, pageUrl, startBroker, startBrowser, temporaryFolder, waitFor,
} from './support.mjs';

const LIVE = 'building-12';
const STORED = 'building-14';
const DEVICES = 4;
const phone = (i) => `0888${100000 + i}`;
// Column of each value in a site's row (the site's name is the row header, column 0).
const COLUMN = { online: 1, link: 2, devices: 4, comm: 5, battery: 6 };
const SHOTS = process.env.FLEET_SCREENSHOTS;

let broker;
let chromium;
let console_;
let simulator;
let programFolder;

function writeSite(dir) {
    // Row 0 is the tables' header row; the cells past the phone stay empty.
    const rows = (width) => [','.repeat(width - 1), ...Array.from({ length: DEVICES }, (_, i) =>
        [i + 1, `Лампа ${i}`, phone(i), ...Array(width - 3).fill('')].join(','))];
    const tables = join(process.env.VARNEL_BIN_DIR, 'varnel-tables');
    for (const [file, width] of [['clients.dbt', 3], ['Devices.bin', 5]]) {
        const csv = join(dir, `${file}.csv`);
        // With its byte order mark: without one, a CSV file is read as Windows-1251.
        writeFileSync(csv, '\uFEFF' + rows(width).join('\r\n') + '\r\n');
        execFileSync(tables, ['import', csv, join(dir, file)]);
        rmSync(csv);
    }
}

function storedSite() {
    const state = { link: 'connected', gsm_status: 'Registered', rssi: 20, devices: 2,
        comm_problems: 1, battery_problems: 0, last_test: '2026-12-01T10:00:00+02:00',
        next_test: '2026-12-04T10:00:00+02:00', testing: false, gsm_ready: true,
        gsm_status_code: '01' };
    const device = (i, fields) => JSON.stringify({ name: `Изход ${i}`, phone: `0877${i}`,
        comm_problem: false, battery_low: false, last_result: 'ok', last_result_time: '',
        ...fields });
    return [
        [`varnel/${STORED}/online`, 'true'],
        [`varnel/${STORED}/state`, JSON.stringify(state)],
        [`varnel/${STORED}/device/08771`, device(1, { comm_problem: true, last_result: 'failed',
            last_result_time: '2026-12-01T10:05:00+02:00', fault_state: 'technician sent',
            fault_note: 'ladder needed' })],
        [`varnel/${STORED}/device/08772`, device(2)],
    ];
}

async function startConsole() {
    programFolder = temporaryFolder('fleet-console');
    const bin = process.env.VARNEL_BIN_DIR;
    copyFileSync(join(bin, 'varnel'), join(programFolder, 'varnel'));
    execFileSync('chmod', ['+x', join(programFolder, 'varnel')]);
    writeFileSync(join(programFolder, 'varnel.ini'), ['[Port]', 'COM=200', '[Settings]',
        'Backup=0', '[Mqtt]', 'Enabled=1', 'Host=127.0.0.1', `Port=${broker.ports.mqtt}`,
        `Site=${LIVE}`, ''].join('\r\n'));
    writeSite(programFolder);
    mkdirSync(join(programFolder, 'ports'));
    const link = join(programFolder, 'ports', 'COM200');
    simulator = spawn(join(bin, 'varnel-modem-sim'), ['--link', link],
        { stdio: ['pipe', 'ignore', 'ignore'] });
    await waitFor(() => existsSync(link), 5000, 'the simulator\'s port');
    console_ = spawn(join(programFolder, 'varnel'), [], { cwd: programFolder,
        stdio: 'ignore', env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });
}

async function openPage(query, width = 1280) {
    const page = await chromium.browser.newPage();
    await page.setViewport({ width, height: 900 });
    await page.goto(pageUrl(query));
    return page;
}

function cell(page, site, column) {
    return page.evaluate((name, index) => {
        const row = [...document.querySelectorAll('#sites tbody tr')]
            .find((tr) => tr.dataset.site === name);
        return row ? row.children[index].textContent : null;
    }, site, column);
}

async function waitForCell(page, site, column, wanted, timeoutMs) {
    await page.waitForFunction((name, index, text) => {
        const row = [...document.querySelectorAll('#sites tbody tr')]
            .find((tr) => tr.dataset.site === name);
        return row !== undefined && row.children[index].textContent === text;
    }, { timeout: timeoutMs, polling: 'mutation' }, site, column, wanted);
}

// Waits for an element's text to hold `wanted`; on time-out says what it held.
async function waitForText(page, selector, wanted, timeoutMs) {
    try {
        await page.waitForFunction((where, part) =>
            document.querySelector(where)?.textContent.includes(part),
        { timeout: timeoutMs, polling: 'mutation' }, selector, wanted);
    } catch (error) {
        const held = await page.$eval(selector, (e) => e.textContent);
        throw new Error(`${selector} held "${held}", not "${wanted}": ${error.message}`);
    }
}

async function shoot(page, name) {
    if (!SHOTS)
        return;
    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: join(SHOTS, `${name}.png`), fullPage: true });
}

before(async () => {
    broker = await startBroker();
    broker.publish(storedSite());
    await startConsole();
    chromium = await startBrowser();
});

after(async () => {
    console_?.kill('SIGKILL');
    simulator?.stdin.end();
    simulator?.kill('SIGTERM');
    await chromium?.close();
    broker?.stop();
    if (programFolder)
        rmSync(programFolder, { recursive: true, force: true });
});

test('two sites, a low battery, a site view, both languages and a kill', async () => {
    const page = await openPage({ host: '127.0.0.1', port: broker.ports.ws, prefix: 'varnel',
        language: 'en', connect: '' });
    // The console's site once it has its controller, and the stored one.
    await waitForCell(page, LIVE, COLUMN.link, 'connected', 20000);
    await waitForCell(page, STORED, COLUMN.comm, '1', 5000);
    assert.equal(await cell(page, LIVE, COLUMN.online), 'online');
    assert.equal(await cell(page, LIVE, COLUMN.devices), String(DEVICES));
    assert.equal(await cell(page, STORED, COLUMN.online), 'online');
    assert.match(await page.$eval('#status', (e) => e.textContent), /^Connected to ws:/);
    // Worst first: the stored site has a problem, the live one none.
    assert.deepEqual(await page.$$eval('#sites tbody tr', (rows) =>
        rows.map((r) => r.dataset.site)), [STORED, LIVE]);

    // A low battery on the live site: its count within 2 s, announced, and it moves up.
    simulator.stdin.write(`sms +359${phone(1).slice(1)} 020\n`);
    await waitForCell(page, LIVE, COLUMN.battery, '1', 2000);
    await waitForText(page, '#announcements', `${LIVE}: Лампа 1 (${phone(1)}) – low battery`,
        2000);
    await shoot(page, 'fleet-en-desktop');

    // The site opens from the keyboard to its failing lamp and its events, newest first.
    await page.focus(`#sites tr[data-site="${LIVE}"] button`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#events tbody tr') !== null &&
        document.querySelector('#lamps tbody tr') !== null, { timeout: 5000 });
    assert.equal(await page.$eval('#site-heading', (e) => e.textContent), LIVE);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'site-heading');
    const lamps = await page.$$eval('#lamps tbody tr', (rows) => rows.map((r) =>
        [...r.children].map((c) => c.textContent)));
    assert.deepEqual(lamps.map((l) => l.slice(0, 3)), [['Лампа 1', phone(1), 'low battery']]);
    const codes = await page.$$eval('#events tbody tr td:nth-child(2)', (cells) =>
        cells.map((c) => c.textContent));
    assert.equal(codes[0], '020');
    await shoot(page, 'site-en-desktop');

    // Escape goes back to the site it came from.
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), LIVE);

    // The stored site shows its follow-up as published.
    await page.click(`#sites tr[data-site="${STORED}"] button`);
    await page.waitForFunction(() => document.querySelector('#lamps tbody tr') !== null);
    assert.deepEqual(await page.$$eval('#lamps tbody tr td', (cells) =>
        cells.map((c) => c.textContent).filter((t) => t.includes('technician'))),
    ['technician sent: ladder needed']);
    assert.equal(await page.$eval('#missing-lamps', (e) => e.hidden), true);
    await page.click('#back');

    // Bulgarian, chosen in the page.
    await page.select('#language', 'bg');
    assert.equal(await page.$eval('#fleet-heading', (e) => e.textContent), 'Обекти');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'bg');
    assert.equal(await cell(page, LIVE, COLUMN.online), 'на линия');
    assert.equal(await cell(page, LIVE, COLUMN.link), 'свързан');
    await shoot(page, 'fleet-bg-desktop');

    // On a phone: one column, each value labelled.
    await page.setViewport({ width: 400, height: 900 });
    assert.equal(await page.$eval(`#sites tr[data-site="${LIVE}"] td`,
        (td) => getComputedStyle(td).display), 'flex');
    await shoot(page, 'fleet-bg-400px');
    await page.click(`#sites tr[data-site="${LIVE}"] button`);
    await page.waitForFunction(() => document.querySelector('#lamps tbody tr') !== null);
    await shoot(page, 'site-bg-400px');
    await page.click('#back');
    await page.setViewport({ width: 1280, height: 900 });

    // Killed outright: the broker's last will marks the site offline, and it goes first.
    console_.kill('SIGKILL');
    await waitForCell(page, LIVE, COLUMN.online, 'НЯМА ВРЪЗКА', 2000);
    assert.equal(await page.$eval('#sites tbody tr', (r) => r.dataset.site), LIVE);
    assert.equal(await page.$eval(`#sites tr[data-site="${LIVE}"]`, (r) => r.className),
        'offline');
    await waitForText(page, '#announcements', `${LIVE} няма връзка.`, 2000);
    await page.select('#language', 'en');
    assert.equal(await cell(page, LIVE, COLUMN.online), 'OFFLINE');
    await page.close();
});

test('malformed messages are counted and change nothing shown', async () => {
    const page = await openPage({ host: '127.0.0.1', port: broker.ports.ws, prefix: 'varnel',
        language: 'en', connect: '' });
    await waitForCell(page, STORED, COLUMN.comm, '1', 5000);
    broker.publish([
        [`varnel/${STORED}/state`, '{"link":"connected","devices":"<b>many</b>"}'],
        [`varnel/${STORED}/device/08773`, '<img src=x onerror=alert(1)>'],
        ['varnel/evil/online', 'maybe'],
    ], { retain: false });
    await waitForText(page, '#malformed', 'Ignored malformed messages: 3', 5000);
    assert.equal(await cell(page, STORED, COLUMN.devices), '2');
    assert.equal(await page.$('img'), null);
    assert.equal(await page.$('#sites tr[data-site="evil"]'), null);
    await page.close();
});

test('a site with fewer lamps on the broker than its state counts says so', async () => {
    broker.publish([
        ['varnel/building-16/state', JSON.stringify({ link: 'connected', devices: 3,
            comm_problems: 0, battery_problems: 1 })],
        ['varnel/building-16/device/0866', JSON.stringify({ name: 'Вход', comm_problem: false,
            battery_low: true })],
    ]);
    const page = await openPage({ host: '127.0.0.1', port: broker.ports.ws, prefix: 'varnel',
        language: 'en', connect: '' });
    await waitForCell(page, 'building-16', COLUMN.battery, '1', 5000);
    await page.click('#sites tr[data-site="building-16"] button');
    await waitForText(page, '#missing-lamps', 'Only 1 of 3 lamps came from the broker', 5000);
    await page.close();
});

test('the password: a wrong one is told plainly, the right one connects', async () => {
    const page = await openPage({ host: '127.0.0.1', port: broker.ports.wsAuth,
        prefix: 'varnel', user: USER, language: 'en' });
    await page.type('#password', 'wrong pass');
    await page.click('#connect');
    await waitForText(page, '#status', 'The broker refused the user name or password.', 10000);
    assert.equal(await page.$eval('#connect', (b) => b.hidden), false);
    await page.select('#language', 'bg');
    assert.equal(await page.$eval('#status', (e) => e.textContent),
        'Брокерът отказа потребителя или паролата.');

    await page.$eval('#password', (input) => { input.value = ''; });
    await page.type('#password', PASSWORD);
    await page.click('#connect');
    await waitForCell(page, STORED, COLUMN.comm, '1', 10000);
    // Not remembered unless ticked, and never in the address.
    assert.equal(await page.evaluate(() => localStorage.getItem('varnel-fleet-password')), null);
    assert.equal(page.url().includes(PASSWORD.split(' ')[0]), false);

    // Ticked, it is there when the page opens again; cleared, it is forgotten at once.
    await page.click('#broker-details summary');
    await page.click('#disconnect');
    await page.click('#remember');
    await page.click('#connect');
    assert.equal(await page.evaluate(() => localStorage.getItem('varnel-fleet-password')),
        PASSWORD);
    await page.reload();
    assert.equal(await page.$eval('#password', (input) => input.value), PASSWORD);
    assert.equal(await page.$eval('#remember', (box) => box.checked), true);
    await page.click('#remember');
    assert.equal(await page.evaluate(() => localStorage.getItem('varnel-fleet-password')), null);
    await page.close();
});
