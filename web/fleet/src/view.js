// Draws the fleet and one site into the page. Every text from the broker goes in through
// textContent: nothing it sends can become markup.
import { failingLamps, isStale, sitesWorstFirst } from './fleet-state.js';
import { currentLanguage, text } from './texts.js';

const MAX_LAMP_ROWS = 500;
const FLEET_COLUMNS = ['site', 'online', 'link', 'gsm', 'devices', 'commProblems',
    'batteryProblems', 'lastTest', 'nextTest', 'lastMessage'];

let formatter = null;
let formatterLanguage = '';

function formatTime(iso) {
    if (!iso)
        return '—';
    const at = Date.parse(iso);
    if (Number.isNaN(at))
        return iso;
    if (formatterLanguage !== currentLanguage()) {
        formatterLanguage = currentLanguage();
        formatter = new Intl.DateTimeFormat(formatterLanguage,
            { dateStyle: 'short', timeStyle: 'short' });
    }
    return formatter.format(at);
}

function ago(at, now) {
    if (at === null)
        return text('beforeOpening');
    const seconds = Math.max(0, Math.round((now - at) / 1000));
    if (seconds < 60)
        return text('secondsAgo', { n: seconds });
    if (seconds < 3600)
        return text('minutesAgo', { n: Math.floor(seconds / 60) });
    if (seconds < 86400)
        return text('hoursAgo', { n: Math.floor(seconds / 3600) });
    return text('daysAgo', { n: Math.floor(seconds / 86400) });
}

function setCell(cell, value, className = '') {
    if (cell.textContent !== value)
        cell.textContent = value;
    if (cell.className !== className)
        cell.className = className;
}

function gsmText(state) {
    if (!state)
        return '—';
    const parts = [];
    if (state.gsmReady !== null)
        parts.push(text(state.gsmReady ? 'gsmReady' : 'gsmNotReady'));
    if (state.gsmStatus)
        parts.push(state.gsmStatus);
    if (state.gsmStatusCode !== null)
        parts.push(`(${state.gsmStatusCode})`);
    if (state.rssi !== null)
        parts.push(`RSSI ${state.rssi}`);
    return parts.join(' ') || '—';
}

export class FleetView {
    constructor(document, onOpenSite) {
        this.document = document;
        this.body = document.querySelector('#sites tbody');
        this.rows = new Map(); // site name -> tr
        this.order = [];
        this.onOpenSite = onOpenSite;
    }

    row(name) {
        let tr = this.rows.get(name);
        if (tr)
            return tr;
        tr = this.document.createElement('tr');
        tr.dataset.site = name;
        const heading = this.document.createElement('th');
        heading.scope = 'row';
        const button = this.document.createElement('button');
        button.type = 'button';
        button.className = 'site-link';
        button.textContent = name;
        button.addEventListener('click', () => this.onOpenSite(name));
        heading.append(button);
        tr.append(heading);
        for (let i = 1; i < FLEET_COLUMNS.length; ++i)
            tr.append(this.document.createElement('td'));
        this.rows.set(name, tr);
        return tr;
    }

    // Fills the rows of the sites named in `changed` (all of them when it is null) and puts
    // every row in its place.
    render(fleet, changed, now, staleMs, listeningSince) {
        const rows = sitesWorstFirst(fleet, now, staleMs, listeningSince);
        const labels = FLEET_COLUMNS.map((key) => text(key));
        if (this.labelLanguage !== currentLanguage()) {
            this.labelLanguage = currentLanguage();
            changed = null;
        }
        for (const [name, tr] of this.rows)
            if (!fleet.sites.has(name)) {
                tr.remove();
                this.rows.delete(name);
            }
        const order = rows.map((r) => r.site.name);
        const reorder = order.length !== this.order.length ||
            order.some((name, i) => name !== this.order[i]);
        for (const { site, problems } of rows) {
            const known = this.rows.has(site.name);
            const tr = this.row(site.name);
            if (!known || changed === null || changed.has(site.name)) {
                this.fill(tr, site, problems, now, staleMs, listeningSince);
                if (!known || changed === null)
                    labels.forEach((label, i) => { tr.children[i].dataset.label = label; });
            }
        }
        if (reorder) {
            // Moves only what is out of place, so that a focused row stays where focus is.
            let previous = null;
            for (const name of order) {
                const tr = this.rows.get(name);
                const wanted = previous ? previous.nextSibling : this.body.firstChild;
                if (tr !== wanted)
                    this.body.insertBefore(tr, wanted);
                previous = tr;
            }
            this.order = order;
        }
        this.document.getElementById('sites').hidden = rows.length === 0;
    }

    fill(tr, site, problems, now, staleMs, listeningSince) {
        const cells = tr.children;
        const stale = isStale(site, now, staleMs, listeningSince);
        tr.className = site.online === false ? 'offline' : stale ? 'stale' : '';
        const s = site.state;
        let online = site.online === null ? text('unknown') : text(site.online ? 'yes' : 'no');
        if (stale && site.online !== false)
            online += ` · ${text('stale')}`;
        setCell(cells[1], online,
            site.online === false ? 'bad' : stale ? 'warn' : '');
        const link = s ? text(s.link) + (s.testing ? ` · ${text('testing')}` : '') : '—';
        setCell(cells[2], link, s && s.link !== 'connected' ? 'bad' : '');
        setCell(cells[3], gsmText(s), s && s.gsmReady === false ? 'bad' : '');
        setCell(cells[4], String(s ? s.devices : site.devices.size), 'number');
        setCell(cells[5], String(problems.comm),
            problems.comm ? 'number bad' : 'number');
        setCell(cells[6], String(problems.battery),
            problems.battery ? 'number bad' : 'number');
        setCell(cells[7], formatTime(s?.lastTest));
        setCell(cells[8], formatTime(s?.nextTest));
        setCell(cells[9], ago(site.heardAt, now));
    }
}

function tableRow(document, values, labels) {
    const tr = document.createElement('tr');
    values.forEach((value, i) => {
        const td = document.createElement('td');
        td.textContent = value;
        td.dataset.label = labels[i];
        tr.append(td);
    });
    return tr;
}

function problemText(device) {
    const problems = [];
    if (device.commProblem || device.lastResult === 'failed')
        problems.push(text('failedTest'));
    if (device.batteryLow)
        problems.push(text('batteryLow'));
    return problems.join(', ');
}

// One site: its failing lamps and its latest events, newest first.
export function renderSite(document, site, now) {
    document.getElementById('site-heading').textContent = site.name;
    const s = site.state;
    const summary = [
        site.online === null ? text('unknown') : text(site.online ? 'yes' : 'no'),
        `${text('link')}: ${s ? text(s.link) : '—'}`,
        `${text('gsm')}: ${gsmText(s)}`,
        `${text('lastMessage')}: ${ago(site.heardAt, now)}`,
    ];
    document.getElementById('site-summary').textContent = summary.join(' · ');
    const missing = document.getElementById('missing-lamps');
    missing.hidden = !s || site.devices.size >= s.devices;
    missing.textContent = missing.hidden ? ''
        : text('missingLamps', { n: site.devices.size, m: s.devices });

    const lampLabels = ['name', 'phone', 'problem', 'since', 'followUp'].map((k) => text(k));
    const lamps = failingLamps(site);
    const lampRows = lamps.slice(0, MAX_LAMP_ROWS).map((d) => {
        const since = d.lastResultTime || (site.failingSince.has(d.phone)
            ? new Date(site.failingSince.get(d.phone)).toISOString() : '');
        const followUp = [d.faultState, d.faultNote].filter(Boolean).join(': ');
        return tableRow(document, [d.name, d.phone, problemText(d), formatTime(since),
            followUp || '—'], lampLabels);
    });
    if (lamps.length > MAX_LAMP_ROWS)
        lampRows.push(tableRow(document, [`… +${lamps.length - MAX_LAMP_ROWS}`, '', '', '', ''],
            lampLabels));
    document.querySelector('#lamps tbody').replaceChildren(...lampRows);
    document.getElementById('lamps').hidden = lamps.length === 0;
    document.getElementById('no-lamps').hidden = lamps.length > 0;

    const eventLabels = ['time', 'code', 'text', 'device', 'phone'].map((k) => text(k));
    const eventRows = site.events.map((e) => tableRow(document,
        [formatTime(e.time), e.code, e.text, e.device, e.phone], eventLabels));
    document.querySelector('#events tbody').replaceChildren(...eventRows);
    document.getElementById('events').hidden = site.events.length === 0;
    document.getElementById('no-events').hidden = site.events.length > 0;
}
