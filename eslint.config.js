// ESLint over every JavaScript file of the project: its recommended rules and a few that
// catch real faults; the page's modules also against the browsers that package.json's
// browserslist names, which the README promises.
import js from '@eslint/js';
import compat from 'eslint-plugin-compat';
import globals from 'globals';

export default [
    { ignores: ['**/node_modules/', 'build*/'] },
    js.configs.recommended,
    {
        rules: {
            'eqeqeq': 'error',
            'no-shadow': 'error',
            'prefer-const': 'error',
            'no-unused-vars': ['error', { args: 'after-used', caughtErrors: 'none' }],
            'no-var': 'error',
            'no-self-compare': 'error',
            'no-template-curly-in-string': 'error',
            'no-unmodified-loop-condition': 'error',
            'no-unreachable-loop': 'error',
        },
    },
    {
        files: ['web/*.js'],
        ...compat.configs['flat/recommended'],
        languageOptions: { globals: globals.browser },
    },
    {
        files: ['web/program_worker.js'],
        languageOptions: { globals: globals.worker },
    },
    {
        files: ['tests/**/*.mjs', 'bench/*.mjs', '*.js'],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
