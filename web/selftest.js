'use strict';
// ?selftest=1: builds every object of the conformance vectors (conformance.js,
// the files `vorpel-cli conformance` writes) with this page's player and
// compares the SHA-256 of every texture's pixels and every stage's vertex and
// face arrays with the digests written beside the object. The title becomes
// "conformance: N passed, M failed"; window.vorpelSelftest.failures names
// each failed digest.
(function () {
    // SHA-256 of bytes, as lower-case hex (the page may run where the
    // browser offers no crypto.subtle, e.g. over plain HTTP).
    const K = new Uint32Array([
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]);

    function sha256(bytes) {
        const h = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
        const w = new Uint32Array(64);
        const total = Math.ceil((bytes.length + 9) / 64) * 64;
        const tail = new Uint8Array(total - Math.floor(bytes.length / 64) * 64);
        const tailStart = Math.floor(bytes.length / 64) * 64;
        tail.set(bytes.subarray(tailStart));
        tail[bytes.length - tailStart] = 0x80;
        const bits = bytes.length * 8;
        const view = new DataView(tail.buffer);
        view.setUint32(tail.length - 8, Math.floor(bits / 0x100000000));
        view.setUint32(tail.length - 4, bits >>> 0);
        const rotr = (x, n) => (x >>> n) | (x << (32 - n));
        for (let offset = 0; offset < total; offset += 64) {
            const inTail = offset >= tailStart;
            const block = inTail ? tail : bytes;
            const at = inTail ? offset - tailStart : offset;
            for (let i = 0; i < 16; ++i) {
                const j = at + i * 4;
                w[i] = ((block[j] << 24) | (block[j + 1] << 16) | (block[j + 2] << 8) | block[j + 3]) >>> 0;
            }
            for (let i = 16; i < 64; ++i) {
                const s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >>> 3);
                const s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >>> 10);
                w[i] = (w[i - 16] + s0 + w[i - 7] + s1) >>> 0;
            }
            let [a, b, c, d, e, f, g, k] = h;
            for (let i = 0; i < 64; ++i) {
                const t1 = (k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i]) >>> 0;
                const t2 = ((rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c))) >>> 0;
                k = g; g = f; f = e; e = (d + t1) >>> 0; d = c; c = b; b = a; a = (t1 + t2) >>> 0;
            }
            const add = [a, b, c, d, e, f, g, k];
            for (let i = 0; i < 8; ++i) h[i] = (h[i] + add[i]) >>> 0;
        }
        return Array.from(h, (x) => x.toString(16).padStart(8, '0')).join('');
    }

    const decode = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

    // The mesh as (vertex count, face count, vertex digest, face digest);
    // stage -1 is the drawn mesh.
    function meshDigests(wasm, stage) {
        const out = wasm._vpw_alloc(16);
        try {
            if (!wasm._vpw_mesh(stage, out)) return null;
            const [vertexCount, faceCount, vertices, faces] = new Uint32Array(wasm.HEAPU8.buffer, out, 4);
            return [vertexCount, faceCount,
                    sha256(wasm.HEAPU8.subarray(vertices, vertices + vertexCount * 32)),
                    sha256(wasm.HEAPU8.subarray(faces, faces + faceCount * 40))];
        } finally {
            wasm._vpw_free(out);
        }
    }

    function textureDigest(wasm, id) {
        const out = wasm._vpw_alloc(12);
        try {
            if (!wasm._vpw_texture(id, out)) return null;
            const [width, height, pixels] = new Uint32Array(wasm.HEAPU8.buffer, out, 3);
            return [width, height, sha256(wasm.HEAPU8.subarray(pixels, pixels + width * height * 3))];
        } finally {
            wasm._vpw_free(out);
        }
    }

    // One vector line against what the player built: the values it names,
    // each to be equal. Lines (vorpel-cli conformance --help):
    //   texture ID WIDTH HEIGHT -|text HEX
    //   stage N VERTICES FACES VHEX FHEX
    //   morph 0.5 VERTICES VHEX
    // Text is drawn by the host's fonts, not by the player: those textures
    // are not checked here (the page's fonts are the browser's).
    function checkLine(wasm, words) {
        if (words[0] === 'texture' && words.length === 6) {
            if (words[4] === 'text') return { skipped: true };
            const built = textureDigest(wasm, Number(words[1]));
            return { expected: words.slice(2, 4).concat(words[5]), built };
        }
        if (words[0] === 'stage' && words.length === 6) {
            return { expected: words.slice(2), built: meshDigests(wasm, Number(words[1])) };
        }
        if (words[0] === 'morph' && words.length === 4) {
            const position = Math.round(Number(words[1]) * 10000);
            const built = wasm._vpw_slide(position) === 0 ? meshDigests(wasm, -1) : null;
            return { expected: [words[2], words[3]], built: built && [built[0], built[2]] };
        }
        return { expected: ['a line this page can read'], built: null };
    }

    function loadVector(wasm, object, library) {
        const size = object.length + (library ? library.length : 0);
        const pointer = wasm._vpw_alloc(size);
        wasm.HEAPU8.set(object, pointer);
        if (library) wasm.HEAPU8.set(library, pointer + object.length);
        const code = wasm._vpw_load(pointer, object.length, pointer + object.length, library ? library.length : 0);
        wasm._vpw_free(pointer);
        return code;
    }


    window.VorpelSelftest = async function (wasm) {
        const files = new Map((window.VORPEL_CONFORMANCE || []).map((f) => [f.name, f.data]));
        let passed = 0;
        let failed = 0;
        let skipped = 0;
        const failures = [];
        for (const [name, data] of files) {
            if (!name.endsWith('.sha256')) continue;
            const stem = name.slice(0, -'.sha256'.length);
            const object = files.get(stem) || files.get(`${stem}.qdo`);
            const library = files.get(`${stem}.qdl`);
            const code = object ? loadVector(wasm, decode(object), library ? decode(library) : null) : 'missing';
            for (const line of new TextDecoder().decode(decode(data)).split('\n')) {
                const words = line.trim().split(/\s+/);
                if (!words[0] || words[0].startsWith('#')) continue;
                const result = code === 0 ? checkLine(wasm, words) : { expected: [], built: null };
                if (result.skipped) {
                    skipped += 1;
                } else if (result.built && result.expected.every((value, i) => String(result.built[i]) === value)) {
                    passed += 1;
                } else {
                    failed += 1;
                    const got = code !== 0 ? `load ${code}` : (result.built || ['not built']).join(' ');
                    failures.push(`${stem}: ${line.trim()}: built ${got}`);
                }
            }
        }
        window.vorpelSelftest = { passed, failed, skipped, failures };
        document.title = `conformance: ${passed} passed, ${failed} failed`;
    };
})();
