// The fleet page: the form, the connection, and the views drawn at most once a frame however
// fast the broker sends (a broker hands over thousands of stored topics at once).
import { brokerUrl, openConnection, validPrefix } from './connection.js';
import { applyMessage, createFleet } from './fleet-state.js';
import {
    loadSettings, rememberedPassword, rememberPassword, saveSettings,
} from './settings.js';
import { setLanguage, text, translatePage } from './texts.js';
import { FleetView, renderSite } from './view.js';

const MAX_ANNOUNCEMENTS = 5;
// Statuses after which the connection is given up.
const ENDING = new Set(['statusBadLogin', 'statusRefused']);
const $ = (id) => document.getElementById(id);

let settings = loadSettings();
let fleet = createFleet(settings.prefix);
let connection = null;
let listeningSince = null;
let openSite = null;
let drawPending = false;
// Sites changed since the last drawing; null when every row is to be filled again.
let changed = new Set();
let lastStatus = ['statusIdle', {}, false];
const view = new FleetView(document, showSite);

function staleMs() {
    return Math.max(1, settings.stale) * 60000;
}

function draw() {
    drawPending = false;
    const now = Date.now();
    view.render(fleet, changed, now, staleMs(), listeningSince);
    $('no-sites').hidden = fleet.sites.size > 0 || listeningSince === null;
    changed = new Set();
    const site = openSite && fleet.sites.get(openSite);
    if (site)
        renderSite(document, site, now);
    const malformed = $('malformed');
    malformed.hidden = fleet.malformed === 0;
    malformed.textContent = text('malformed', { n: fleet.malformed });
}

// site: the one that changed; undefined for all of them, null for none (a count only).
function scheduleDraw(site) {
    if (site === undefined)
        changed = null;
    else if (site !== null)
        changed?.add(site);
    if (!drawPending) {
        drawPending = true;
        requestAnimationFrame(draw);
    }
}

function showStatus(key, values, isError) {
    lastStatus = [key, values, isError];
    $('status').textContent = text(key, values);
    $('status').classList.toggle('error', isError);
    $('connect').hidden = connection !== null;
    $('disconnect').hidden = connection === null;
}

function announce(message) {
    const region = $('announcements');
    const line = document.createElement('p');
    line.textContent = message;
    region.append(line);
    while (region.childElementCount > MAX_ANNOUNCEMENTS)
        region.firstElementChild.remove();
}

function onMessage(topic, payload, retained) {
    const change = applyMessage(fleet, topic, payload, retained, Date.now());
    if (change) {
        for (const device of change.faults)
            announce(text('newFault', { site: change.site, device: device.name,
                phone: device.phone, problem: text(device.batteryLow && !device.commProblem
                    ? 'batteryLow' : 'failedTest') }));
        if (change.offline)
            announce(text('siteOffline', { site: change.site }));
    }
    scheduleDraw(change ? change.site : null);
}

function showSite(name) {
    openSite = name;
    $('fleet').hidden = true;
    $('site').hidden = false;
    draw();
    $('site-heading').focus();
}

function showFleet() {
    const name = openSite;
    openSite = null;
    $('site').hidden = true;
    $('fleet').hidden = false;
    draw();
    const row = document.querySelector(`#sites tr[data-site="${CSS.escape(name ?? '')}"] button`);
    (row ?? $('fleet-heading')).focus();
}

function readForm() {
    return {
        ...settings,
        host: $('host').value.trim(),
        port: Number($('port').value) || 9001,
        tls: $('tls').checked,
        user: $('user').value.trim(),
        prefix: $('prefix').value.trim(),
        stale: Number($('stale').value) || 15,
    };
}

function fillForm() {
    $('host').value = settings.host;
    $('port').value = String(settings.port);
    $('tls').checked = settings.tls;
    $('user').value = settings.user;
    $('prefix').value = settings.prefix;
    $('stale').value = String(settings.stale);
    $('language').value = settings.language;
    const password = rememberedPassword();
    $('remember').checked = password !== null;
    if (password !== null)
        $('password').value = password;
}

function connect() {
    settings = readForm();
    if (!settings.host) {
        showStatus('statusNoHost', {}, true);
        return;
    }
    if (!validPrefix(settings.prefix)) {
        showStatus('statusRefused', { reason: text('prefix') }, true);
        return;
    }
    saveSettings(settings);
    const password = $('password').value;
    rememberPassword(password, $('remember').checked);
    connection?.close();
    fleet = createFleet(settings.prefix);
    listeningSince = null;
    // Statuses told while opening belong to it only once it is the connection.
    let opened = null;
    opened = openConnection(settings, password, {
        message: onMessage,
        status: (key, values, isError) => {
            if (connection !== opened)
                return;
            if (ENDING.has(key))
                connection = null;
            showStatus(key, values, isError);
        },
        subscribed: () => {
            // For measuring how long a large broker takes to be shown.
            performance.mark('fleet-subscribed');
            // Out of the way, a phone's screen above all; a click brings it back.
            $('broker-details').open = false;
            listeningSince ??= Date.now();
        },
    });
    connection = opened;
    showStatus('statusConnecting', { url: brokerUrl(settings) }, false);
    scheduleDraw();
}

function disconnect() {
    connection?.close();
    connection = null;
    showStatus('statusIdle', {}, false);
}

function applyLanguage(code) {
    settings.language = setLanguage(code);
    translatePage(document);
    showStatus(...lastStatus);
    draw();
}

$('broker').addEventListener('submit', (event) => {
    event.preventDefault();
    connect();
});
$('disconnect').addEventListener('click', disconnect);
$('remember').addEventListener('change', () => {
    if (!$('remember').checked)
        rememberPassword('', false);
});
$('language').addEventListener('change', () => {
    applyLanguage($('language').value);
    saveSettings(settings);
});
$('back').addEventListener('click', showFleet);
document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && openSite !== null)
        showFleet();
});
// Ages and staleness move on with the clock.
setInterval(() => scheduleDraw(), 1000);

fillForm();
applyLanguage(settings.language);
if (settings.connectAtOnce && settings.host)
    connect();
