// ESLint's recommended rules over the page's own JavaScript: the page's
// scripts run in a browser (the worker in a worker), the build, the tests
// and the benchmark in Node.js (their page functions in the browser).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/', 'bench/node_modules/'] },
  js.configs.recommended,
  { files: ['src/**/*.js'], languageOptions: { globals: globals.browser } },
  { files: ['src/worker.js'], languageOptions: { globals: globals.worker } },
  {
    files: ['**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
