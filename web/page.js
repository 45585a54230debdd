'use strict';
// The page: opens a QDO (drop, file picker, ?file=URL, the gallery), builds
// it with the player and draws it with the layer pass; the camera, the stage
// slider, the layer switches and the texture strip work as in the modeler.
(function () {
    const kErrors = {
        '-1': 'the player was given no object',
        '-2': 'it is a QDO of another version than 2',
        '-3': 'it ends before the records it announces: the file is truncated or damaged',
        '-4': 'its texture library does not read: the file is damaged',
        '-5': 'the separate texture library does not read',
        '-6': 'it is too large: above 16 MiB, or a mesh of more vertices than the browser can hold',
        '-7': 'the browser has no memory for it',
        '-8': 'it uses a feature this page leaves out',
        '-9': 'it draws text, and this browser cannot draw text',
    };
    const kModeLabels = ['Shaded FN', 'Shaded VN', 'Wireframe', 'Points', 'Show Normals', 'Textured',
                         'Textured+Env', 'Outline', 'Lights Enable', 'Lights Disable'];
    const kMaxFileBytes = 16 * 1024 * 1024;
    const kSliderMaximum = 10000;
    // The modeler's preview: one degree a pixel, 0.1 of distance a pixel of
    // middle drag, 0.015 of pan a pixel of right drag.
    const kDistancePerPixel = 0.1;
    const kPanPerPixel = 0.015;
    const kDistancePerWheelPixel = 0.005;

    const params = new URLSearchParams(location.search);
    const bare = params.get('bare') === '1';
    const $ = (id) => document.getElementById(id);

    const view = { distance: 3, panX: 0, panY: 0, angleY: 0, angleX: 0, angleZ: 0 };
    const shown = { name: '', bytes: 0, layers: [], stageCount: 0, slider: kSliderMaximum };
    let wasm = null;
    let pass = null;
    let library = null;  // bytes of a separate QDL, from ?library=URL
    let framePending = false;

    function readView() {
        const turn = (params.get('turn') || '').split(',').map(Number);
        if (turn.length === 3 && turn.every(Number.isFinite)) {
            [view.angleY, view.angleX, view.angleZ] = turn;
        }
        const distance = Number(params.get('distance'));
        if (params.has('distance') && Number.isFinite(distance)) view.distance = distance;
    }

    function say(text, isError) {
        const box = $('message');
        box.textContent = text;
        box.className = isError ? 'error' : '';
        box.hidden = !text;
        if (isError) document.body.dataset.error = text;
    }

    function redraw() {
        if (framePending || !pass) return;
        framePending = true;
        requestAnimationFrame(drawNow);
    }

    function drawNow() {
        framePending = false;
        const canvas = $('view');
        const scale = bare ? 1 : (window.devicePixelRatio || 1);
        const width = Math.max(1, Math.round(canvas.clientWidth * scale));
        const height = Math.max(1, Math.round(canvas.clientHeight * scale));
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
        pass.resize(width, height);
        pass.draw(view, shown.layers, shown.stageCount > 0);
        document.body.dataset.frames = String(Number(document.body.dataset.frames || 0) + 1);
    }

    // ---- Reading what the player built -----------------------------------------
    function words(pointer, count) { return new Uint32Array(wasm.HEAPU8.buffer, pointer, count); }

    function withScratch(bytes, use) {
        const pointer = wasm._vpw_alloc(bytes);
        try { return use(pointer); } finally { wasm._vpw_free(pointer); }
    }

    function readMesh() {
        withScratch(16, (out) => {
            if (!wasm._vpw_mesh(-1, out)) return;
            const [vertexCount, faceCount, vertices, faces] = words(out, 4);
            pass.setMesh(vertexCount, faceCount,
                         new Uint8Array(wasm.HEAPU8.buffer, vertices, vertexCount * 32),
                         new Uint8Array(wasm.HEAPU8.buffer, faces, faceCount * 40));
        });
    }

    function readTextures() {
        const list = [];
        withScratch(12, (out) => {
            const count = wasm._vpw_texture_count();
            for (let id = 0; id < count; ++id) {
                if (!wasm._vpw_texture(id, out)) { list.push(null); continue; }
                const [width, height, pixels] = words(out, 3);
                list.push({ width, height, pixels: wasm.HEAPU8.slice(pixels, pixels + width * height * 3) });
            }
        });
        return list;
    }

    function readLayers() {
        const layers = [];
        withScratch(64, (out) => {
            const count = wasm._vpw_layer_count();
            for (let i = 0; i < count; ++i) {
                if (!wasm._vpw_layer(i, out)) continue;
                const f = new Int32Array(wasm.HEAPU8.buffer, out, 15);
                layers.push({
                    renderMode: f[0], color: [f[1], f[2], f[3], f[4]], blendSrc: f[5], blendDst: f[6],
                    cullFace: f[7], wireSize: f[8], pointSize: f[9], textureId: f[10],
                    textureMode: f[11], envTextureId: f[12], envTextureMode: f[13], outlineSize: f[14],
                    enabled: true,
                });
            }
        });
        return layers;
    }

    // ---- Opening ---------------------------------------------------------------
    // Why the bytes are no object the page can show, or '' when they may be.
    function refusal(bytes) {
        if (bytes.length === 0) return 'the file is empty';
        if (bytes.length > kMaxFileBytes) return 'it is too large: above 16 MiB';
        if (bytes[0] === 0x4c) return 'it is a texture library (QDL), not an object (QDO)';
        if (bytes[0] !== 0x4f) return 'it is not a QDO object file (it does not start with "O")';
        return '';
    }

    function open(name, bytes) {
        const why = refusal(bytes);
        if (why) {
            say(`${name} cannot be shown: ${why}.`, true);
            return false;
        }
        const code = withScratch(bytes.length + (library ? library.length : 0), (pointer) => {
            wasm.HEAPU8.set(bytes, pointer);
            if (library) wasm.HEAPU8.set(library, pointer + bytes.length);
            return wasm._vpw_load(pointer, bytes.length, pointer + bytes.length, library ? library.length : 0);
        });
        if (code !== 0) {
            say(`${name} cannot be shown: ${kErrors[code] || 'the player refuses it (' + code + ')'}.`, true);
            return false;
        }
        shown.name = name;
        shown.bytes = bytes.length;
        shown.layers = readLayers();
        shown.stageCount = wasm._vpw_stage_count();
        shown.slider = kSliderMaximum;
        pass.setTextures(readTextures());
        readMesh();
        say('', false);
        delete document.body.dataset.error;
        showDetails();
        // The modeler's picture is the one after a frame has set its state
        // (texturing the uploads left on, the last layer's modes).
        drawNow();
        drawNow();
        document.body.dataset.shown = name;
        return true;
    }

    async function fetchBytes(url) {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        return new Uint8Array(await response.arrayBuffer());
    }

    async function openUrl(url) {
        const name = url.split('/').pop() || url;
        try {
            open(decodeURIComponent(name), await fetchBytes(url));
        } catch (error) {
            say(`${name} cannot be read: ${error.message}.`, true);
        }
    }

    function openFile(file) {
        if (file.size > kMaxFileBytes) {
            say(`${file.name} cannot be shown: it is too large: above 16 MiB.`, true);
            return;
        }
        file.arrayBuffer().then((buffer) => open(file.name, new Uint8Array(buffer)),
                                (error) => say(`${file.name} cannot be read: ${error.message}.`, true));
    }

    function openExample(example) {
        open(example.name + '.qdo', Uint8Array.from(atob(example.data), (c) => c.charCodeAt(0)));
    }

    // ---- Details: size, layers, stage slider, textures -------------------------
    function showDetails() {
        if (bare) return;
        // The details and the slider appear with the first object: before
        // it they would describe nothing and move nothing.
        $('details').hidden = false;
        $('bottom').hidden = false;
        $('name').textContent = shown.name;
        $('size').textContent = `${shown.bytes} bytes`;
        const list = $('layers');
        list.textContent = '';
        shown.layers.forEach((layer, index) => {
            const row = document.createElement('label');
            const box = document.createElement('input');
            box.type = 'checkbox';
            box.checked = layer.enabled;
            box.addEventListener('change', () => { layer.enabled = box.checked; redraw(); });
            const label = kModeLabels[layer.renderMode] || `Mode ${layer.renderMode}`;
            row.append(box, ` ${index + 1}. ${label}`);
            list.append(row);
        });
        const slider = $('stage');
        slider.value = String(shown.slider);
        slider.disabled = shown.stageCount < 2;
        $('stage-label').textContent = stageText();
        showTextures();
    }

    function stageText() {
        if (shown.stageCount === 0) return 'empty mesh stack';
        const e = shown.stageCount - 1;
        const at = (shown.slider / kSliderMaximum) * e;
        return shown.stageCount === 1 ? 'one stage' : `stage ${at.toFixed(2)} (0 to ${e})`;
    }

    function showTextures() {
        const strip = $('textures');
        strip.textContent = '';
        pass.textures.forEach((_, id) => {
            withScratch(12, (out) => {
                if (!wasm._vpw_texture(id, out)) return;
                const [width, height, pixels] = words(out, 3);
                const canvas = document.createElement('canvas');
                canvas.width = width;
                canvas.height = height;
                canvas.title = `Texture ${id}: ${width} x ${height}`;
                const context = canvas.getContext('2d');
                const image = context.createImageData(width, height);
                const rgb = wasm.HEAPU8.subarray(pixels, pixels + width * height * 3);
                // Row 0 is the texture's bottom row.
                for (let y = 0; y < height; ++y) {
                    for (let x = 0; x < width; ++x) {
                        const from = (y * width + x) * 3;
                        const to = ((height - 1 - y) * width + x) * 4;
                        image.data[to] = rgb[from];
                        image.data[to + 1] = rgb[from + 1];
                        image.data[to + 2] = rgb[from + 2];
                        image.data[to + 3] = 255;
                    }
                }
                context.putImageData(image, 0, 0);
                strip.append(canvas);
            });
        });
    }

    function slide(position) {
        shown.slider = position;
        if (wasm._vpw_slide(position) === 0) readMesh();
        $('stage-label').textContent = stageText();
        redraw();
    }

    // ---- Camera: drag, wheel, touch --------------------------------------------
    function bindCamera(canvas) {
        const pointers = new Map();
        let last = null;  // {x, y, spread} of the previous event of the gesture
        const gesture = () => {
            const points = [...pointers.values()];
            const x = points.reduce((s, p) => s + p.x, 0) / points.length;
            const y = points.reduce((s, p) => s + p.y, 0) / points.length;
            const spread = points.length > 1 ? Math.hypot(points[0].x - points[1].x, points[0].y - points[1].y) : 0;
            return { x, y, spread, count: points.length };
        };
        canvas.addEventListener('contextmenu', (event) => event.preventDefault());
        canvas.addEventListener('pointerdown', (event) => {
            canvas.setPointerCapture(event.pointerId);
            pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
            last = gesture();
            event.preventDefault();
        });
        const end = (event) => {
            pointers.delete(event.pointerId);
            last = pointers.size ? gesture() : null;
        };
        canvas.addEventListener('pointerup', end);
        canvas.addEventListener('pointercancel', end);
        canvas.addEventListener('pointermove', (event) => {
            if (!pointers.has(event.pointerId) || !last) return;
            pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
            const now = gesture();
            if (now.count !== last.count) { last = now; return; }
            const dx = Math.round(now.x) - Math.round(last.x);
            const dy = Math.round(now.y) - Math.round(last.y);
            if (event.pointerType === 'touch' && now.count >= 2) {
                view.panX += dx * kPanPerPixel;
                view.panY += dy * kPanPerPixel;
                view.distance = Math.max(0, view.distance - (now.spread - last.spread) * kDistancePerWheelPixel * 4);
            } else if (event.pointerType !== 'touch' && (event.buttons & 2)) {
                view.panX += dx * kPanPerPixel;
                view.panY += dy * kPanPerPixel;
            } else if (event.pointerType !== 'touch' && (event.buttons & 4)) {
                view.distance += dy * kDistancePerPixel;
            } else {
                view.angleX += dy;
                if (event.ctrlKey) view.angleZ += dx; else view.angleY += dx;
            }
            last = now;
            redraw();
        });
        canvas.addEventListener('wheel', (event) => {
            event.preventDefault();
            const pixels = event.deltaMode === 1 ? event.deltaY * 40 : event.deltaY;
            view.distance = Math.max(0, view.distance + pixels * kDistancePerWheelPixel);
            redraw();
        }, { passive: false });
        canvas.addEventListener('dblclick', () => {
            Object.assign(view, { distance: 3, panX: 0, panY: 0, angleY: 0, angleX: 0, angleZ: 0 });
            redraw();
        });
    }

    function bindFiles() {
        $('open').addEventListener('change', (event) => {
            if (event.target.files.length) openFile(event.target.files[0]);
            event.target.value = '';
        });
        document.addEventListener('dragover', (event) => { event.preventDefault(); document.body.classList.add('dropping'); });
        document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
        document.addEventListener('drop', (event) => {
            event.preventDefault();
            document.body.classList.remove('dropping');
            const file = event.dataTransfer.files[0];
            if (file) openFile(file);
        });
        $('stage').addEventListener('input', (event) => slide(Number(event.target.value)));
        const gallery = $('gallery');
        for (const example of window.VORPEL_EXAMPLES || []) {
            const button = document.createElement('button');
            button.textContent = example.name;
            button.addEventListener('click', () => openExample(example));
            gallery.append(button);
        }
    }

    // Text cells with the browser's fonts (through fontconfig, as the
    // modeler's): the player hands a black RGB canvas, row 0 at the top. As
    // in the modeler, ascender + descender span the cell and the baseline
    // lies the ascender below its top; the characters go over the canvas in
    // the colour by their coverage.
    function drawText(canvasPointer, side, textPointer) {
        const heap = wasm.HEAPU8;
        const [x, y, cellHeight, characters, count, faceName] = new Int32Array(heap.buffer, textPointer, 6);
        const colour = heap.slice(textPointer + 24, textPointer + 27);
        const text = new TextDecoder('windows-1252').decode(heap.slice(characters, characters + count));
        const family = wasm.UTF8ToString(faceName);
        const face = `"${family}", ${family === 'Courier' ? 'monospace' : 'sans-serif'}`;
        const surface = document.createElement('canvas');
        surface.width = side;
        surface.height = side;
        const context = surface.getContext('2d', { willReadFrequently: true });
        context.font = `100px ${face}`;
        const probe = context.measureText('Hg');
        const span = (probe.fontBoundingBoxAscent + probe.fontBoundingBoxDescent) / 100;
        const size = cellHeight / span;
        context.font = `${size}px ${face}`;
        context.textBaseline = 'alphabetic';
        context.fillStyle = '#fff';
        context.fillText(text, x, y + Math.round(probe.fontBoundingBoxAscent * size / 100));
        const coverage = context.getImageData(0, 0, side, side).data;
        const canvas = wasm.HEAPU8.subarray(canvasPointer, canvasPointer + side * side * 3);
        for (let i = 0; i < side * side; ++i) {
            const a = coverage[i * 4 + 3];
            if (a === 0) continue;
            for (let c = 0; c < 3; ++c) {
                canvas[i * 3 + c] = Math.floor((colour[c] * a + canvas[i * 3 + c] * (255 - a) + 127) / 255);
            }
        }
    }

    function loadScript(src) {
        return new Promise((resolve, reject) => {
            const script = document.createElement('script');
            script.src = src;
            script.onload = resolve;
            script.onerror = () => reject(new Error(`${src} is missing`));
            document.head.append(script);
        });
    }

    async function start() {
        if (bare) document.body.classList.add('bare');
        readView();
        const canvas = $('view');
        const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, depth: false,
                                                 preserveDrawingBuffer: true });
        if (!gl) {
            say('This browser has no WebGL 2, which the page needs to draw the object.', true);
            return;
        }
        pass = new window.VorpelLayerPass(gl);
        wasm = await window.VorpelWasm({ drawText: (...args) => drawText(...args) });
        window.vorpel = { wasm, pass, view, shown, open, redraw, drawNow };
        bindCamera(canvas);
        bindFiles();
        window.addEventListener('resize', redraw);
        if (params.has('library')) {
            try { library = await fetchBytes(params.get('library')); } catch (error) {
                say(`${params.get('library')} cannot be read: ${error.message}.`, true);
            }
        }
        if (params.get('selftest') === '1') {
            // The vectors and their check come only for a self-test.
            await loadScript('conformance.js');
            await loadScript('selftest.js');
            await window.VorpelSelftest(wasm);
        }
        if (params.has('file')) {
            await openUrl(params.get('file'));
        } else if ((window.VORPEL_EXAMPLES || []).length && !bare) {
            openExample(window.VORPEL_EXAMPLES[0]);
        }
        redraw();
        document.body.dataset.ready = '1';
    }

    window.addEventListener('load', () => {
        start().catch((error) => say(`The page cannot start: ${error.message}`, true));
    });
})();
