// What the page remembers between visits, in this browser only: the broker's address, the
// user, the prefix, the stale age and the language; the password only when the user ticks
// "remember" (and it is forgotten as soon as the box is cleared). Never in the page's address.

const KEY = 'varnel-fleet';
const PASSWORD_KEY = 'varnel-fleet-password';

function storage() {
    try {
        return window.localStorage;
    } catch {
        return null; // storage switched off: nothing is remembered
    }
}

export function loadSettings() {
    const defaults = { host: '', port: 9001, tls: false, user: '', prefix: 'varnel', stale: 15,
        language: 'bg' };
    let saved = {};
    try {
        saved = JSON.parse(storage()?.getItem(KEY) ?? '{}') ?? {};
    } catch {
        saved = {};
    }
    const settings = { ...defaults };
    for (const key of Object.keys(defaults))
        if (typeof saved[key] === typeof defaults[key])
            settings[key] = saved[key];
    // A bookmark may fill in everything but the password, which is never read from an address.
    const query = new URLSearchParams(window.location.search);
    for (const key of ['host', 'user', 'prefix', 'language'])
        if (query.has(key))
            settings[key] = query.get(key).slice(0, 200);
    for (const key of ['port', 'stale'])
        if (query.has(key) && Number.isInteger(Number(query.get(key))))
            settings[key] = Number(query.get(key));
    if (query.has('tls'))
        settings.tls = query.get('tls') === '1';
    settings.connectAtOnce = query.has('connect');
    return settings;
}

export function saveSettings(settings) {
    const { host, port, tls, user, prefix, stale, language } = settings;
    try {
        storage()?.setItem(KEY, JSON.stringify({ host, port, tls, user, prefix, stale, language }));
    } catch {
        // Full or refused: the page works on without remembering.
    }
}

export function rememberedPassword() {
    try {
        return storage()?.getItem(PASSWORD_KEY) ?? null;
    } catch {
        return null;
    }
}

export function rememberPassword(password, remember) {
    try {
        if (remember)
            storage()?.setItem(PASSWORD_KEY, password);
        else
            storage()?.removeItem(PASSWORD_KEY);
    } catch {
        // As above.
    }
}
