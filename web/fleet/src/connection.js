// The page's one connection to the broker over WebSockets: subscribes to every site under the
// prefix and hands each message on. A refused login ends it (trying again would only repeat
// the refusal); anything else is tried again every few seconds.
import mqtt from 'mqtt';

// Bad user name or password, and not authorized (which Mosquitto answers to a wrong password).
const REFUSED_LOGIN = new Set([4, 5, 134, 135]);

export function validPrefix(prefix) {
    return prefix.length > 0 && prefix.length <= 200 && !/[+#\u0000]/.test(prefix) &&
        !prefix.startsWith('/') && !prefix.endsWith('/');
}

export function brokerUrl({ host, port, tls }) {
    const bracketed = host.includes(':') && !host.startsWith('[') ? `[${host}]` : host;
    return `${tls ? 'wss' : 'ws'}://${bracketed}:${port}/mqtt`;
}

// handlers: message(topic, payload, retained), status(key, values, isError), subscribed().
export function openConnection(settings, password, handlers) {
    const url = brokerUrl(settings);
    const client = mqtt.connect(url, {
        username: settings.user || undefined,
        password: settings.user ? password : undefined,
        clientId: `varnel-fleet-${Math.random().toString(16).slice(2, 10)}`,
        clean: true,
        protocolVersion: 4,
        reconnectPeriod: 3000,
        connectTimeout: 10000,
        resubscribe: false,
    });
    const p = settings.prefix;
    handlers.status('statusConnecting', { url }, false);
    client.on('connect', () => {
        handlers.status('statusConnected', { url }, false);
        // Subscribed again on every connection: a clean session keeps none, and the retained
        // topics come again, which refreshes the fleet. Only events are worth an
        // acknowledgement each; the rest is stored by the broker and sent again anyway.
        client.subscribe({ [`${p}/+/online`]: { qos: 0 }, [`${p}/+/state`]: { qos: 0 },
            [`${p}/+/device/+`]: { qos: 0 }, [`${p}/+/event`]: { qos: 1 } }, (error) => {
                if (error)
                    handlers.status('statusError', { reason: String(error.message) }, true);
                else
                    handlers.subscribed();
            });
    });
    client.on('message', (topic, payload, packet) =>
        handlers.message(topic, payload, packet.retain === true));
    client.on('reconnect', () => handlers.status('statusReconnecting', {}, true));
    client.on('error', (error) => {
        const code = error && error.code;
        if (REFUSED_LOGIN.has(code)) {
            client.end(true);
            handlers.status('statusBadLogin', {}, true);
        } else if (typeof code === 'number') {
            client.end(true);
            handlers.status('statusRefused', { reason: String(error.message).slice(0, 200) },
                true);
        } else {
            handlers.status('statusError', { reason: String(error?.message ?? '').slice(0, 200) },
                true);
        }
    });
    return { close: () => client.end(true) };
}
