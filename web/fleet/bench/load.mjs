// How the fleet page copes with a large broker: its weight, the time from opening it to every
// site shown, and the tab's memory then, with SITES x DEVICES retained topics on a real
// Mosquitto and the page in headless chromium.
//   FLEET_MODULES=build/fleet-npm/node_modules FLEET_PAGE=build/fleet \
//     node web/fleet/bench/load.mjs [sites] [devices] [runs]
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { modules, pageUrl, startBroker, startBrowser } from '../test/support.mjs';

const [sites = 200, devices = 50, runs = 3] = process.argv.slice(2).map(Number);

function pageWeight() {
    const dir = process.env.FLEET_PAGE;
    let raw = 0;
    let gzip = 0;
    for (const name of readdirSync(dir)) {
        const bytes = readFileSync(join(dir, name));
        raw += bytes.length;
        gzip += gzipSync(bytes, { level: 9 }).length;
    }
    return { raw, gzip };
}

async function fillBroker(port) {
    const mqtt = modules()('mqtt');
    const client = mqtt.connect(`mqtt://127.0.0.1:${port}`, { clientId: 'fleet-bench' });
    await new Promise((done, fail) => { client.once('connect', done); client.once('error', fail); });
    const sent = [];
    const publish = (topic, payload) => sent.push(client.publishAsync(topic, payload,
        { qos: 1, retain: true }));
    for (let s = 0; s < sites; ++s) {
        const site = `varnel/site-${String(s).padStart(3, '0')}`;
        let battery = 0;
        for (let d = 0; d < devices; ++d) {
            const low = d % 10 === 3;
            battery += low ? 1 : 0;
            publish(`${site}/device/0888${String(s * devices + d).padStart(6, '0')}`,
                JSON.stringify({ name: `Лампа ${d}`, phone: `0888${s * devices + d}`,
                    comm_problem: false, battery_low: low, last_result: 'ok',
                    last_result_time: '' }));
        }
        publish(`${site}/online`, 'true');
        publish(`${site}/state`, JSON.stringify({ link: 'connected', gsm_status: 'Registered',
            rssi: 17, devices, comm_problems: 0, battery_problems: battery,
            last_test: '2026-12-01T10:00:00+02:00', next_test: '2026-12-04T10:00:00+02:00',
            testing: false }));
    }
    await Promise.all(sent);
    await client.endAsync();
    return sent.length;
}

// Resident memory of this browser's renderer processes, in KiB, largest first.
function rendererRssKiB(profile) {
    const lines = execFileSync('ps', ['-eo', 'rss=,args='], { encoding: 'utf8' }).split('\n');
    return lines.filter((l) => l.includes('--type=renderer') && l.includes(profile))
        .map((l) => Number(l.trim().split(/\s+/)[0])).sort((a, b) => b - a);
}

const broker = await startBroker();
const chromium = await startBrowser();
try {
    const messages = await fillBroker(broker.ports.mqtt);
    const weight = pageWeight();
    console.log(`page: ${weight.raw} bytes, ${weight.gzip} bytes gzip -9`);
    console.log(`broker: ${sites} sites x ${devices} devices, ${messages} retained topics`);
    for (let run = 1; run <= runs; ++run) {
        const page = await chromium.browser.newPage();
        await page.goto(pageUrl({ host: '127.0.0.1', port: broker.ports.ws, language: 'en',
            connect: '' }));
        // Every site's row holds its published state.
        const shownAt = await page.waitForFunction((count, perSite) => {
            const rows = document.querySelectorAll('#sites tbody tr');
            return rows.length === count && [...rows].every((r) =>
                r.children[4].textContent === String(perSite) &&
                r.children[1].textContent === 'online') && performance.now();
        }, { timeout: 60000, polling: 'raf' }, sites, devices).then((h) => h.jsonValue());
        const subscribedAt = await page.evaluate(() =>
            performance.getEntriesByName('fleet-subscribed')[0]?.startTime ?? NaN);
        const metrics = await page.metrics();
        const rss = rendererRssKiB(chromium.profile);
        console.log(`run ${run}: subscribed ${subscribedAt.toFixed(0)} ms after opening, ` +
            `all sites shown ${shownAt.toFixed(0)} ms after opening; ` +
            `JS heap ${(metrics.JSHeapUsedSize / 1048576).toFixed(1)} MiB used; ` +
            `renderers' RSS ${rss.map((k) => (k / 1024).toFixed(0)).join(', ')} MiB`);
        await page.close();
    }
} finally {
    await chromium.close();
    broker.stop();
}
