// The fleet's reducer: messages in, sites out, and every malformed message ignored and counted.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
    applyMessage, createFleet, failingLamps, LIMITS, problemCounts, sitesWorstFirst,
} from '../src/fleet-state.js';

const utf8 = (s) => new TextEncoder().encode(s);
const state = (fields = {}) => JSON.stringify({
    link: 'connected', gsm_status: 'Registered', rssi: 17, devices: 2, comm_problems: 0,
    battery_problems: 0, last_test: '2026-12-01T10:00:00+02:00',
    next_test: '2026-12-04T10:00:00+02:00', testing: false, ...fields,
});
const device = (fields = {}) => JSON.stringify({
    name: 'Лампа 1', phone: '0888100001', comm_problem: false, battery_low: false,
    last_result: 'ok', last_result_time: '', ...fields,
});
const event = (fields = {}) => JSON.stringify({
    time: '2026-12-01T10:00:00+02:00', code: '020', text: 'Low battery', device: 'Лампа 1',
    phone: '0888100001', ...fields,
});

// Feeds [topic, payload, retained?] in order at times 1000, 2000, ...
function feed(messages) {
    const fleet = createFleet('varnel');
    const changes = messages.map(([topic, payload, retained = false], i) =>
        applyMessage(fleet, topic, typeof payload === 'string' ? utf8(payload) : payload,
            retained, 1000 * (i + 1)));
    return { fleet, changes };
}

const malformed = [
    ['a topic outside the prefix', 'other/a/online', 'true'],
    ['an unknown kind', 'varnel/a/status', 'true'],
    ['too many levels', 'varnel/a/device/1/2', device()],
    ['online neither true nor false', 'varnel/a/online', 'yes'],
    ['state not JSON', 'varnel/a/state', '{"link":'],
    ['state an array', 'varnel/a/state', '[]'],
    ['state with an unknown link', 'varnel/a/state', state({ link: 'up' })],
    ['state with a negative count', 'varnel/a/state', state({ comm_problems: -1 })],
    ['state with a count as text', 'varnel/a/state', state({ devices: '2' })],
    ['state with gsm_ready as text', 'varnel/a/state', state({ gsm_ready: 'yes' })],
    ['state with an object as status code', 'varnel/a/state', state({ gsm_status_code: {} })],
    ['state with an overlong text', 'varnel/a/state', state({ gsm_status: 'x'.repeat(201) })],
    ['device without its flags', 'varnel/a/device/0888', '{"name":"x"}'],
    ['device with a number as note', 'varnel/a/device/0888', device({ fault_note: 5 })],
    ['event missing its code', 'varnel/a/event', '{"time":"","text":"","device":"","phone":""}'],
    ['invalid UTF-8', 'varnel/a/online', new Uint8Array([0x74, 0xff, 0xfe])],
    ['an oversized payload', 'varnel/a/state',
        state({ gsm_status: ' '.repeat(10) }).padEnd(LIMITS.payloadBytes + 1, ' ')],
];

for (const [name, topic, payload] of malformed) {
    test(`ignored and counted: ${name}`, () => {
        const { fleet, changes } = feed([
            ['varnel/a/online', 'true'],
            ['varnel/a/state', state()],
            [topic, payload],
        ]);
        assert.equal(changes[2], null);
        assert.equal(fleet.malformed, 1);
        // The site keeps what it had.
        const site = fleet.sites.get('a');
        assert.equal(site.online, true);
        assert.equal(site.state.devices, 2);
        assert.equal(site.state.link, 'connected');
    });
}

test('a site of retained topics and one of live messages', () => {
    const { fleet } = feed([
        ['varnel/b-12/online', 'true', true],
        ['varnel/b-12/state', state({ comm_problems: 1, battery_problems: 2 }), true],
        ['varnel/b-12/device/0888100001', device({ comm_problem: true, last_result: 'failed',
            last_result_time: '2026-12-01T09:00:00+02:00' }), true],
        ['varnel/b-14/online', 'true'],
    ]);
    const b12 = fleet.sites.get('b-12');
    assert.deepEqual(problemCounts(b12), { comm: 1, battery: 2 });
    assert.equal(b12.heardAt, null, 'stored messages are of unknown age');
    assert.equal(fleet.sites.get('b-14').heardAt, 4000);
    assert.deepEqual(failingLamps(b12).map((d) => d.phone), ['0888100001']);
});

test('fields added later are read when present and default when absent', () => {
    const { fleet } = feed([
        ['varnel/a/state', state({ gsm_ready: false, gsm_status_code: 3 })],
        ['varnel/b/state', state()],
        ['varnel/a/device/1', device({ battery_low: true, fault_state: 'ordered',
            fault_note: 'Battery on its way' })],
        ['varnel/b/device/1', device({ battery_low: true })],
    ]);
    const a = fleet.sites.get('a');
    assert.equal(a.state.gsmReady, false);
    assert.equal(a.state.gsmStatusCode, '3');
    assert.equal(a.devices.get('1').faultState, 'ordered');
    assert.equal(a.devices.get('1').faultNote, 'Battery on its way');
    const b = fleet.sites.get('b');
    assert.equal(b.state.gsmReady, null);
    assert.equal(b.state.gsmStatusCode, null);
    assert.equal(b.devices.get('1').faultState, '');
});

const faultCases = [
    ['a live low battery is a new fault', [device({ battery_low: true })], false, ['0888100001']],
    ['a stored low battery is no news', [device({ battery_low: true })], true, []],
    ['a second low-battery message is no news',
        [device({ battery_low: true }), device({ battery_low: true })], false, ['0888100001']],
    ['a failed test after a low battery is news again',
        [device({ battery_low: true }), device({ battery_low: true, comm_problem: true })],
        false, ['0888100001', '0888100001']],
    ['a restored battery is no fault', [device({ battery_low: false })], false, []],
];

for (const [name, payloads, retained, expected] of faultCases) {
    test(`faults: ${name}`, () => {
        const { changes } = feed(payloads.map((p) => ['varnel/a/device/0888100001', p, retained]));
        assert.deepEqual(changes.flatMap((c) => c.faults.map((d) => d.phone)), expected);
    });
}

test('a live online false marks the site offline once; a stored one is no news', () => {
    const { fleet, changes } = feed([
        ['varnel/a/online', 'true'],
        ['varnel/a/online', 'false'],
        ['varnel/a/online', 'false'],
        ['varnel/b/online', 'false', true],
    ]);
    assert.deepEqual(changes.map((c) => c.offline), [false, true, false, false]);
    assert.equal(fleet.sites.get('a').online, false);
});

test('emptied topics remove a device, and a site left with nothing', () => {
    const { fleet, changes } = feed([
        ['varnel/a/online', 'true', true],
        ['varnel/a/device/1', device(), true],
        ['varnel/a/device/1', ''],
        ['varnel/a/online', ''],
        ['varnel/never-seen/state', ''],
    ]);
    assert.equal(fleet.sites.size, 0);
    assert.equal(changes[4], null);
    assert.equal(fleet.malformed, 0);
});

test('events newest first by their own time, a repeat kept once, at most the limit', () => {
    const messages = [
        ['varnel/a/event', event({ time: '2026-12-01T10:00:00+02:00', code: '020' })],
        ['varnel/a/event', event({ time: '2026-12-01T11:00:00+02:00', code: '021' })],
        // Sent again after a reconnect, and one recorded while the broker was away.
        ['varnel/a/event', event({ time: '2026-12-01T10:00:00+02:00', code: '020' })],
        ['varnel/a/event', event({ time: '2026-12-01T10:30:00+02:00', code: '001' })],
    ];
    const { fleet } = feed(messages);
    assert.deepEqual(fleet.sites.get('a').events.map((e) => e.code), ['021', '001', '020']);

    const many = Array.from({ length: LIMITS.eventsPerSite + 5 }, (_, i) => ['varnel/a/event',
        event({ time: new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString(), code: String(i) })]);
    const events = feed(many).fleet.sites.get('a').events;
    assert.equal(events.length, LIMITS.eventsPerSite);
    assert.equal(events[0].code, String(LIMITS.eventsPerSite + 4));
});

test('worst first: offline, unknown or stale, controller lost, most problems, name', () => {
    const { fleet } = feed([
        ['varnel/quiet/online', 'true', true],
        ['varnel/quiet/state', state(), true],
        ['varnel/calm/online', 'true'],
        ['varnel/calm/state', state()],
        ['varnel/busy/online', 'true'],
        ['varnel/busy/state', state({ battery_problems: 3 })],
        ['varnel/lost/online', 'true'],
        ['varnel/lost/state', state({ link: 'lost' })],
        ['varnel/gone/online', 'false'],
        ['varnel/alpha/online', 'true'],
        ['varnel/alpha/state', state({ battery_problems: 3 })],
    ]);
    // Listening from 0; at 10.5 s with a 10 s age only "quiet", known from stored messages alone,
    // is stale.
    const order = sitesWorstFirst(fleet, 10500, 10000, 0).map((r) => r.site.name);
    assert.deepEqual(order, ['gone', 'quiet', 'lost', 'alpha', 'busy', 'calm']);
});

test('a prefix of several levels, and topics beside it', () => {
    const fleet = createFleet('acme/varnel');
    assert.notEqual(applyMessage(fleet, 'acme/varnel/a/online', utf8('true'), true, 1), null);
    assert.equal(applyMessage(fleet, 'acme/varnelx/a/online', utf8('true'), true, 1), null);
    assert.equal(applyMessage(fleet, 'acme/varnel//online', utf8('true'), true, 1), null);
    assert.deepEqual([...fleet.sites.keys()], ['a']);
    assert.equal(fleet.malformed, 2);
});

test('problem counts from the devices while the site published no state', () => {
    const { fleet } = feed([
        ['varnel/a/device/1', device({ battery_low: true })],
        ['varnel/a/device/2', device({ comm_problem: true, battery_low: true })],
        ['varnel/a/device/3', device()],
    ]);
    assert.deepEqual(problemCounts(fleet.sites.get('a')), { comm: 1, battery: 2 });
});
