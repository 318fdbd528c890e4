// The page: a teacher's run of scoredist, and window.scoredist for scripts and tests.
'use strict';

const runner = new program_runner();
window.scoredist = script_api(runner);
