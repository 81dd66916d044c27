// The page's texts in its two languages. Elements name theirs with data-text (content) or
// data-label (aria-label); everything written by the script asks text().

const TEXTS = {
    en: {
        title: 'Varnel fleet',
        language: 'Language',
        broker: 'Broker',
        host: 'Host',
        port: 'Port (WebSockets)',
        tls: 'TLS (wss)',
        user: 'User',
        password: 'Password',
        remember: 'Remember the password in this browser',
        prefix: 'Topic prefix',
        staleAfter: 'Stale after (minutes)',
        connect: 'Connect',
        disconnect: 'Disconnect',
        sites: 'Sites',
        site: 'Site',
        online: 'Online',
        link: 'Controller',
        gsm: 'GSM',
        devices: 'Devices',
        commProblems: 'Comm. problems',
        batteryProblems: 'Battery problems',
        lastTest: 'Last test',
        nextTest: 'Next test',
        lastMessage: 'Last message',
        back: 'All sites',
        failingLamps: 'Failing lamps',
        events: 'Latest events',
        name: 'Name',
        phone: 'Phone',
        problem: 'Problem',
        since: 'Since',
        followUp: 'Follow-up',
        time: 'Time',
        code: 'Code',
        text: 'Text',
        device: 'Device',
        noFailing: 'No failing lamps.',
        noEvents: 'No events since the page opened.',
        noSites: 'No site has published under this prefix yet.',
        yes: 'online',
        no: 'OFFLINE',
        unknown: 'unknown',
        stale: 'STALE',
        connected: 'connected',
        lost: 'lost',
        disconnected: 'disconnected',
        gsmReady: 'ready',
        gsmNotReady: 'not ready',
        testing: 'testing',
        failedTest: 'failed test',
        batteryLow: 'low battery',
        beforeOpening: 'before the page opened',
        secondsAgo: '{n} s ago',
        minutesAgo: '{n} min ago',
        hoursAgo: '{n} h ago',
        daysAgo: '{n} d ago',
        statusIdle: 'Not connected.',
        statusConnecting: 'Connecting to {url} …',
        statusConnected: 'Connected to {url}.',
        statusReconnecting: 'Connection lost; trying again …',
        statusBadLogin: 'The broker refused the user name or password.',
        statusRefused: 'The broker refused the connection: {reason}',
        statusError: 'Cannot connect: {reason}',
        statusNoHost: 'Give the broker\'s host.',
        malformed: 'Ignored malformed messages: {n}',
        missingLamps: 'Only {n} of {m} lamps came from the broker: it may have dropped the rest of its stored topics (max_queued_messages).',
        newFault: '{site}: {device} ({phone}) – {problem}',
        siteOffline: '{site} is offline.',
    },
    bg: {
        title: 'Varnel – всички обекти',
        language: 'Език',
        broker: 'Брокер',
        host: 'Адрес',
        port: 'Порт (WebSockets)',
        tls: 'TLS (wss)',
        user: 'Потребител',
        password: 'Парола',
        remember: 'Запомни паролата в този браузър',
        prefix: 'Префикс на темите',
        staleAfter: 'Остаряло след (минути)',
        connect: 'Свързване',
        disconnect: 'Прекъсване',
        sites: 'Обекти',
        site: 'Обект',
        online: 'Връзка',
        link: 'Контролер',
        gsm: 'GSM',
        devices: 'Устройства',
        commProblems: 'Проблеми с връзката',
        batteryProblems: 'Проблеми с батерията',
        lastTest: 'Последен тест',
        nextTest: 'Следващ тест',
        lastMessage: 'Последно съобщение',
        back: 'Всички обекти',
        failingLamps: 'Лампи с проблем',
        events: 'Последни събития',
        name: 'Име',
        phone: 'Телефон',
        problem: 'Проблем',
        since: 'От',
        followUp: 'Действие',
        time: 'Време',
        code: 'Код',
        text: 'Текст',
        device: 'Устройство',
        noFailing: 'Няма лампи с проблем.',
        noEvents: 'Няма събития, откакто страницата е отворена.',
        noSites: 'Още няма обект, публикуван с този префикс.',
        yes: 'на линия',
        no: 'НЯМА ВРЪЗКА',
        unknown: 'неизвестно',
        stale: 'ОСТАРЯЛО',
        connected: 'свързан',
        lost: 'загубен',
        disconnected: 'несвързан',
        gsmReady: 'готов',
        gsmNotReady: 'не е готов',
        testing: 'тества',
        failedTest: 'неуспешен тест',
        batteryLow: 'слаба батерия',
        beforeOpening: 'преди отварянето',
        secondsAgo: 'преди {n} с',
        minutesAgo: 'преди {n} мин',
        hoursAgo: 'преди {n} ч',
        daysAgo: 'преди {n} дни',
        statusIdle: 'Няма връзка.',
        statusConnecting: 'Свързване с {url} …',
        statusConnected: 'Свързан с {url}.',
        statusReconnecting: 'Връзката прекъсна; нов опит …',
        statusBadLogin: 'Брокерът отказа потребителя или паролата.',
        statusRefused: 'Брокерът отказа връзката: {reason}',
        statusError: 'Няма връзка: {reason}',
        statusNoHost: 'Въведете адреса на брокера.',
        malformed: 'Пренебрегнати повредени съобщения: {n}',
        missingLamps: 'От брокера дойдоха само {n} от {m} лампи: може да е изпуснал останалите си запазени теми (max_queued_messages).',
        newFault: '{site}: {device} ({phone}) – {problem}',
        siteOffline: '{site} няма връзка.',
    },
};

export const LANGUAGES = Object.keys(TEXTS);
let language = 'bg';

export function setLanguage(code) {
    language = TEXTS[code] ? code : 'bg';
    return language;
}

export function currentLanguage() {
    return language;
}

export function text(key, values = {}) {
    const template = TEXTS[language][key] ?? TEXTS.en[key] ?? key;
    return template.replace(/\{(\w+)\}/g, (_, name) => String(values[name] ?? ''));
}

// Puts the language's texts into the static parts of the page.
export function translatePage(root) {
    root.documentElement.lang = language;
    root.title = text('title');
    for (const element of root.querySelectorAll('[data-text]'))
        element.textContent = text(element.dataset.text);
    for (const element of root.querySelectorAll('[data-label]'))
        element.setAttribute('aria-label', text(element.dataset.label));
}
