// Bundles the fleet page into one folder that opens from a file or any static host:
//   node build.mjs <node_modules folder> <output folder>
// The modules come from `npm ci` run outside the source tree, so the build writes nothing here.
import { copyFile, mkdir } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [modules, out] = process.argv.slice(2).map((p) => resolve(p));
if (!modules || !out) {
    console.error('usage: node build.mjs <node_modules folder> <output folder>');
    process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(modules, 'noop.js'))('esbuild');

await mkdir(out, { recursive: true });
await esbuild.build({
    entryPoints: [join(here, 'src', 'main.js')],
    outfile: join(out, 'fleet.js'),
    bundle: true,
    format: 'iife',
    platform: 'browser',
    target: ['es2020'],
    minify: true,
    nodePaths: [modules],
    legalComments: 'eof',
    logLevel: 'warning',
});
for (const file of ['index.html', 'fleet.css'])
    await copyFile(join(here, 'src', file), join(out, file));
