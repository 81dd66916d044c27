// The fleet as the broker tells it: messages in, sites out. No DOM and no network here, so that
// every rule about what a message may hold is tested in Node. Every payload comes from whoever
// can publish to the broker: anything outside the shapes below is ignored and counted.

export const LIMITS = Object.freeze({
    payloadBytes: 16384,
    text: 200, // any text field, in characters
    sites: 5000,
    devicesPerSite: 20000,
    eventsPerSite: 100,
    count: 1000000, // devices and problem counts
});

const LINKS = new Set(['connected', 'lost', 'disconnected']);
const decoder = new TextDecoder('utf-8', { fatal: true });

export function createFleet(prefix) {
    return { prefix, sites: new Map(), malformed: 0 };
}

function newSite(name) {
    return {
        name,
        online: null, // null until the broker says
        state: null,
        heardAt: null, // receipt time of the last message sent while the page listened
        devices: new Map(),
        events: [],
        failingSince: new Map(), // phone -> when this page saw it start failing
    };
}

function text(value) {
    return typeof value === 'string' && value.length <= LIMITS.text;
}

function optionalText(object, key) {
    return !(key in object) || object[key] === null || text(object[key]);
}

function count(value) {
    return Number.isInteger(value) && value >= 0 && value <= LIMITS.count;
}

function decode(payload) {
    if (typeof payload === 'string')
        return payload.length <= LIMITS.payloadBytes ? payload : null;
    if (!(payload instanceof Uint8Array) || payload.length > LIMITS.payloadBytes)
        return null;
    try {
        return decoder.decode(payload);
    } catch {
        return null;
    }
}

function jsonObject(body) {
    try {
        const value = JSON.parse(body);
        return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
    } catch {
        return null;
    }
}

// A topic under the prefix: {site, kind, phone} or null.
export function parseTopic(prefix, topic) {
    if (typeof topic !== 'string' || !topic.startsWith(prefix + '/'))
        return null;
    const levels = topic.slice(prefix.length + 1).split('/');
    const site = levels[0];
    if (!site || site.length > LIMITS.text)
        return null;
    if (levels.length === 2 && ['online', 'state', 'event'].includes(levels[1]))
        return { site, kind: levels[1] };
    if (levels.length === 3 && levels[1] === 'device' && levels[2] && levels[2].length <= 40)
        return { site, kind: 'device', phone: levels[2] };
    return null;
}

function readState(o) {
    if (!LINKS.has(o.link) || !count(o.devices) || !count(o.comm_problems) ||
        !count(o.battery_problems))
        return null;
    if (!optionalText(o, 'gsm_status') || !optionalText(o, 'last_test') ||
        !optionalText(o, 'next_test'))
        return null;
    if ('rssi' in o && o.rssi !== null && !Number.isInteger(o.rssi))
        return null;
    for (const key of ['testing', 'gsm_ready'])
        if (key in o && o[key] !== null && typeof o[key] !== 'boolean')
            return null;
    const code = o.gsm_status_code;
    if (code !== undefined && code !== null && !text(code) && !Number.isInteger(code))
        return null;
    return {
        link: o.link,
        gsmStatus: o.gsm_status ?? '',
        gsmReady: typeof o.gsm_ready === 'boolean' ? o.gsm_ready : null,
        gsmStatusCode: code === undefined || code === null ? null : String(code),
        rssi: Number.isInteger(o.rssi) ? o.rssi : null,
        devices: o.devices,
        commProblems: o.comm_problems,
        batteryProblems: o.battery_problems,
        lastTest: o.last_test ?? '',
        nextTest: o.next_test ?? '',
        testing: o.testing === true,
    };
}

function readDevice(o, phone) {
    if (!text(o.name) || typeof o.comm_problem !== 'boolean' || typeof o.battery_low !== 'boolean')
        return null;
    for (const key of ['phone', 'last_result', 'last_result_time', 'fault_state', 'fault_note'])
        if (!optionalText(o, key))
            return null;
    return {
        name: o.name,
        phone,
        commProblem: o.comm_problem,
        batteryLow: o.battery_low,
        lastResult: o.last_result ?? '',
        lastResultTime: o.last_result_time ?? '',
        faultState: o.fault_state ?? '',
        faultNote: o.fault_note ?? '',
    };
}

function readEvent(o) {
    for (const key of ['time', 'code', 'text', 'device', 'phone'])
        if (!text(o[key]))
            return null;
    const at = Date.parse(o.time);
    return { time: o.time, at: Number.isNaN(at) ? null : at, code: o.code, text: o.text,
        device: o.device, phone: o.phone };
}

export function isFailing(device) {
    return device.commProblem || device.batteryLow || device.lastResult === 'failed';
}

// Newest first by the event's own time; one that came again after a reconnect is kept once.
function addEvent(site, event) {
    const events = site.events;
    if (events.some((e) => e.time === event.time && e.code === event.code &&
        e.phone === event.phone))
        return false;
    let i = 0;
    while (i < events.length && event.at !== null && events[i].at !== null &&
        events[i].at > event.at)
        ++i;
    events.splice(i, 0, event);
    if (events.length > LIMITS.eventsPerSite)
        events.length = LIMITS.eventsPerSite;
    return true;
}

function siteIsEmpty(site) {
    return site.online === null && site.state === null && site.devices.size === 0 &&
        site.events.length === 0;
}

// Applies one message. `retained` is the broker's retain flag (a stored message sent on
// subscribing, of unknown age); `now` is the receipt time in ms. Returns what changed:
// {site, kind, faults: [{site, device}] that started failing live, offline: bool} or null
// when the message was ignored.
export function applyMessage(fleet, topic, payload, retained, now) {
    const where = parseTopic(fleet.prefix, topic);
    const body = decode(payload);
    if (!where || body === null) {
        ++fleet.malformed;
        return null;
    }
    let site = fleet.sites.get(where.site);
    if (!site) {
        // An emptied topic of a site never seen is nothing to show.
        if (body === '')
            return null;
        if (fleet.sites.size >= LIMITS.sites) {
            ++fleet.malformed;
            return null;
        }
        site = newSite(where.site);
    }
    const change = applyToSite(site, where, body, retained, now);
    if (!change) {
        ++fleet.malformed;
        return null;
    }
    if (siteIsEmpty(site))
        fleet.sites.delete(site.name);
    else
        fleet.sites.set(site.name, site);
    if (!retained)
        site.heardAt = now;
    return { site: site.name, kind: where.kind, ...change };
}

function applyToSite(site, where, body, retained, now) {
    const result = { faults: [], offline: false };
    if (where.kind === 'online') {
        if (body === '') {
            site.online = null;
            return result;
        }
        if (body.trim() !== 'true' && body.trim() !== 'false')
            return null;
        const online = body.trim() === 'true';
        result.offline = !online && site.online !== false && !retained;
        site.online = online;
        return result;
    }
    if (where.kind === 'state') {
        if (body === '') {
            site.state = null;
            return result;
        }
        const o = jsonObject(body);
        const state = o && readState(o);
        if (!state)
            return null;
        site.state = state;
        return result;
    }
    if (where.kind === 'device') {
        if (body === '') {
            site.devices.delete(where.phone);
            site.failingSince.delete(where.phone);
            return result;
        }
        const o = jsonObject(body);
        const device = o && readDevice(o, where.phone);
        if (!device)
            return null;
        const before = site.devices.get(where.phone);
        if (!before && site.devices.size >= LIMITS.devicesPerSite)
            return null;
        const wasFailing = before ? isFailing(before) : false;
        site.devices.set(where.phone, device);
        if (!isFailing(device))
            site.failingSince.delete(where.phone);
        else if (!wasFailing || (!before.batteryLow && device.batteryLow) ||
            (!before.commProblem && device.commProblem)) {
            if (!site.failingSince.has(where.phone) && !retained)
                site.failingSince.set(where.phone, now);
            if (!retained)
                result.faults.push(device);
        }
        return result;
    }
    // event
    const o = jsonObject(body);
    const event = o && readEvent(o);
    if (!event)
        return null;
    addEvent(site, event);
    return result;
}

// The problem counts of a site: the console's own when it published its state, else the
// devices' topics counted here.
export function problemCounts(site) {
    if (site.state)
        return { comm: site.state.commProblems, battery: site.state.batteryProblems };
    let comm = 0;
    let battery = 0;
    for (const d of site.devices.values()) {
        if (d.commProblem)
            ++comm;
        if (d.batteryLow)
            ++battery;
    }
    return { comm, battery };
}

// Not heard from for longer than staleMs: a site known only from stored messages counts from
// when the page started listening.
export function isStale(site, now, staleMs, listeningSince) {
    const heard = site.heardAt ?? listeningSince;
    return heard !== null && now - heard > staleMs;
}

function severity(site, now, staleMs, listeningSince) {
    if (site.online === false)
        return 0;
    if (site.online === null || isStale(site, now, staleMs, listeningSince))
        return 1;
    if (site.state && site.state.link !== 'connected')
        return 2;
    return 3;
}

// The sites worst first: offline, then unknown or stale, then without their controller, then by
// most problems; by name within each.
export function sitesWorstFirst(fleet, now, staleMs, listeningSince) {
    const rows = [...fleet.sites.values()].map((site) => {
        const problems = problemCounts(site);
        return { site, problems, severity: severity(site, now, staleMs, listeningSince) };
    });
    rows.sort((a, b) => a.severity - b.severity ||
        (b.problems.comm + b.problems.battery) - (a.problems.comm + a.problems.battery) ||
        (a.site.name < b.site.name ? -1 : a.site.name > b.site.name ? 1 : 0));
    return rows;
}

// A site's failing lamps: failed tests first, then low batteries, by name.
export function failingLamps(site) {
    const rank = (d) => (d.commProblem || d.lastResult === 'failed' ? 0 : 1);
    return [...site.devices.values()].filter(isFailing).sort((a, b) => rank(a) - rank(b) ||
        a.name.localeCompare(b.name) || a.phone.localeCompare(b.phone));
}
