'use strict';
window.VorpelSelftest = async function () { document.title = 'conformance: 0 passed, 0 failed'; };
