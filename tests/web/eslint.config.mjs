// SPDX-License-Identifier: GPL-2.0-or-later
// ESLint over the page's script (host/web/page/), the share's viewer (host/share/viewer/) and these tests, from the source folder:
// scripts/lint-web. The tests run on every Node.js from the one of package.json's
// "engines" on (Debian 12's); eslint-plugin-n reports what such a Node.js lacks.
import js from "@eslint/js";
import n from "eslint-plugin-n";
import globals from "globals";

export default [
  { ignores: ["**/node_modules/", "build/"] },
  js.configs.recommended,
  {
    files: ["host/web/page/**/*.js", "host/share/viewer/**/*.js", "bench/web/*.js"],
    languageOptions: { sourceType: "module", globals: { ...globals.browser } },
  },
  {
    files: ["host/web/page/sw.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.serviceworker } },
  },
  {
    ...n.configs["flat/recommended-module"],
    files: ["tests/web/**/*.mjs", "bench/**/*.mjs"],
  },
  {
    files: ["tests/web/**/*.mjs", "bench/**/*.mjs"],
    // What puppeteer's page.evaluate runs, runs in the page.
    languageOptions: { globals: { ...globals.node, ...globals.browser, ondokeiPage: "readonly" } },
    // node:test, its describe too, works from Node.js 18.19 on, though marked experimental
    // there; navigator is the page's, in what page.evaluate runs.
    rules: {
      "n/no-unsupported-features/node-builtins": ["error", { ignores: ["test", "test.describe", "navigator"] }],
    },
  },
  {
    // Put into the page before its own script: browser code alone.
    files: ["tests/web/stand_in_serial.mjs"],
    languageOptions: { globals: { ...globals.browser } },
    rules: { "n/no-unsupported-features/node-builtins": "off" },
  },
];
