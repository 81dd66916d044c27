// Both languages say everything, with the same blanks to fill.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { TEXTS } from '../src/texts.js';

const blanks = (template) => [...template.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

test('Bulgarian and English have the same texts and blanks', () => {
    assert.deepEqual(Object.keys(TEXTS.bg).sort(), Object.keys(TEXTS.en).sort());
    for (const key of Object.keys(TEXTS.en))
        assert.deepEqual(blanks(TEXTS.bg[key]), blanks(TEXTS.en[key]), key);
});
