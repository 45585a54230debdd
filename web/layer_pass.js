'use strict';
// The modeler's layer pass in WebGL 2.
//
// The preview draws with OpenGL 1.x fixed function and keeps its state from
// layer to layer and from frame to frame. This file keeps the same state in
// a record (lighting, culling, blending, line width, point size, the current
// colour, normal and texture coordinate, each texture unit's texture, mode
// and coordinate generation) and draws each layer with two shader programs
// that compute what fixed function computes from it: the one light per
// vertex (directional, from the light's position, normals not renormalised),
// the texture environments of units 0 and 1, the sphere map of unit 1.
// Streams without normals, colours or coordinates read the current ones as
// constant attributes, as GL does. Lines of any width are drawn as quads
// widened along the minor axis, as the modeler's wide lines are; points use
// the point size. The frame goes to an RGBA8 + 24-bit depth framebuffer (its
// alpha takes part in blending as the modeler's does) and is then copied
// to the canvas.
(function (global) {
    const GL_FRONT = 0x0404;
    const GL_BACK = 0x0405;
    const GL_FRONT_AND_BACK = 0x0408;
    const GL_SRC_ALPHA = 0x0302;
    const GL_ONE_MINUS_SRC_ALPHA = 0x0303;
    // Blend factors GL accepts: ZERO, ONE, the colour and alpha factors,
    // SRC_ALPHA_SATURATE (0x0308) and the constant factors. Any other value
    // is refused by GL and leaves the function as it was.
    const kBlendFactors = new Set([0, 1, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0306,
                                   0x0307, 0x0308, 0x8001, 0x8002, 0x8003, 0x8004]);
    const kCullFaces = new Set([GL_FRONT, GL_BACK, GL_FRONT_AND_BACK]);
    // Texture mode index: 0 MODULATE, 1 DECAL, 2 BLEND, 3 REPLACE, 4 ADD; any
    // other leaves the unit's mode unchanged. The shaders take the index.
    const kTextureModeCount = 5;
    const kMarker = { radius: 0.01, slices: 16, stacks: 16 };
    const kLight = { position: [1, 1, 1], diffuse: [1, 1, 1, 1] };
    const f32 = Math.fround;
    // GL's default global ambient times the default material ambient (0.2 each).
    const kAmbient = f32(f32(0.2) * f32(0.2));
    const kOutlineStep = f32(1 / 127);
    const kMaterialDivisor = 256;  // a byte of 255 gives 0.99609375
    const kNormalLineLength = f32(0.2);
    const kVertexBytes = 32;       // vp_vertex: position, normal, u, v
    const kFaceBytes = 40;         // vp_face: corners, normal, colour

    const kLighting = `
uniform bool uLighting;
uniform vec3 uLightDirection;
uniform vec3 uDiffuse;
uniform float uAmbient;
uniform mat4 uModelView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uSphereMap;
out vec4 vColour;
out vec2 vTex0;
out vec2 vTex1;
// One directional light, GL's default material and light model: emission 0,
// ambient 0.2 x 0.2, no specular; alpha is the material's diffuse alpha, 1.
vec4 shade(vec3 eyeNormal, vec4 colour) {
    if (!uLighting) return clamp(colour, 0.0, 1.0);
    float facing = max(dot(eyeNormal, uLightDirection), 0.0);
    return vec4(clamp(vec3(uAmbient) + facing * uDiffuse, 0.0, 1.0), 1.0);
}
// Sphere-map coordinates from the eye-space position and normal.
vec2 sphereMap(vec3 eyePosition, vec3 eyeNormal) {
    vec3 u = normalize(eyePosition);
    vec3 r = u - 2.0 * eyeNormal * dot(eyeNormal, u);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    return vec2(r.x / m + 0.5, r.y / m + 0.5);
}
void finish(vec4 eye, vec3 normal, vec4 colour, vec2 texCoord) {
    vec3 eyeNormal = uNormalMatrix * normal;
    vColour = shade(eyeNormal, colour);
    vTex0 = texCoord;
    vTex1 = uSphereMap ? sphereMap(eye.xyz, eyeNormal) : vec2(0.0);
}
`;

    const kTriangleVertex = `#version 300 es
precision highp float;
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColour;
in vec2 aTexCoord;
uniform float uPointSize;
invariant gl_Position;
${kLighting}
void main() {
    vec4 eye = uModelView * vec4(aPosition, 1.0);
    gl_Position = uProjection * eye;
    gl_PointSize = uPointSize;
    finish(eye, aNormal, aColour, aTexCoord);
}`;

    // One instance a line: its two ends and their normals; six corners of
    // two triangles, each (end 0 or 1, side -1 or +1).
    const kLineVertex = `#version 300 es
precision highp float;
in vec3 aStart;
in vec3 aEnd;
in vec3 aStartNormal;
in vec3 aEndNormal;
in vec2 aCorner;
in vec4 aColour;
in vec2 aTexCoord;
uniform float uLineWidth;
uniform vec2 uViewport;
${kLighting}
void main() {
    vec4 eyeStart = uModelView * vec4(aStart, 1.0);
    vec4 eyeEnd = uModelView * vec4(aEnd, 1.0);
    vec4 clipStart = uProjection * eyeStart;
    vec4 clipEnd = uProjection * eyeEnd;
    bool atEnd = aCorner.x > 0.5;
    vec4 clip = atEnd ? clipEnd : clipStart;
    // Widened along the minor axis by half the width on each side (pixels).
    vec2 pixels = (clipEnd.xy / clipEnd.w - clipStart.xy / clipStart.w) * uViewport;
    vec2 offset = abs(pixels.x) >= abs(pixels.y) ? vec2(0.0, 1.0) : vec2(1.0, 0.0);
    clip.xy += offset * aCorner.y * uLineWidth / uViewport * clip.w;
    gl_Position = clip;
    finish(atEnd ? eyeEnd : eyeStart, atEnd ? aEndNormal : aStartNormal, aColour, aTexCoord);
}`;

    const kFragment = `#version 300 es
precision highp float;
in vec4 vColour;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform int uMode0;  // -1: the unit does not texture
uniform int uMode1;
out vec4 fragColour;
// A unit's environment over an RGB texture (texture alpha 1): the alpha is
// always the incoming one; GL_BLEND's constant colour is GL's default black.
vec3 environment(int mode, vec3 incoming, vec3 texel) {
    if (mode == 0) return incoming * texel;
    if (mode == 1 || mode == 3) return texel;
    if (mode == 2) return incoming * (1.0 - texel);
    return min(incoming + texel, 1.0);
}
void main() {
    vec3 colour = vColour.rgb;
    if (uMode0 >= 0) colour = environment(uMode0, colour, texture(uTexture0, vTex0).rgb);
    if (uMode1 >= 0) colour = environment(uMode1, colour, texture(uTexture1, vTex1).rgb);
    fragColour = vec4(colour, vColour.a);
}`;

    function compile(gl, type, source) {
        const shader = gl.createShader(type);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
            throw new Error('WebGL shader: ' + gl.getShaderInfoLog(shader));
        }
        return shader;
    }

    function program(gl, vertexSource, attributes) {
        const p = gl.createProgram();
        gl.attachShader(p, compile(gl, gl.VERTEX_SHADER, vertexSource));
        gl.attachShader(p, compile(gl, gl.FRAGMENT_SHADER, kFragment));
        attributes.forEach((name, index) => gl.bindAttribLocation(p, index, name));
        gl.linkProgram(p);
        if (!gl.getProgramParameter(p, gl.LINK_STATUS)) {
            throw new Error('WebGL program: ' + gl.getProgramInfoLog(p));
        }
        const uniforms = {};
        const count = gl.getProgramParameter(p, gl.ACTIVE_UNIFORMS);
        for (let i = 0; i < count; ++i) {
            const name = gl.getActiveUniform(p, i).name;
            uniforms[name] = gl.getUniformLocation(p, name);
        }
        const slots = {};
        attributes.forEach((name, index) => { slots[name] = index; });
        return { program: p, uniforms, slots };
    }

    // ---- Matrices: column-major, single precision as GL keeps them ------------
    function identity() { return new Float32Array([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]); }

    function multiply(a, b) {
        const out = new Float32Array(16);
        for (let c = 0; c < 4; ++c) {
            for (let r = 0; r < 4; ++r) {
                let sum = 0;
                for (let k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
                out[c * 4 + r] = sum;
            }
        }
        return out;
    }

    function translate(m, x, y, z) {
        const t = identity();
        t[12] = x; t[13] = y; t[14] = z;
        return multiply(m, t);
    }

    function scale(m, s) {
        const t = identity();
        t[0] = s; t[5] = s; t[10] = s;
        return multiply(m, t);
    }

    // glRotatef about a unit axis by degrees.
    function rotate(m, degrees, x, y, z) {
        const angle = degrees * Math.PI / 180;
        const s = f32(Math.sin(angle));
        const c = f32(Math.cos(angle));
        const t = 1 - c;
        const r = new Float32Array([
            x * x * t + c, y * x * t + z * s, x * z * t - y * s, 0,
            x * y * t - z * s, y * y * t + c, y * z * t + x * s, 0,
            x * z * t + y * s, y * z * t - x * s, z * z * t + c, 0,
            0, 0, 0, 1]);
        return multiply(m, r);
    }

    // gluPerspective in double precision, kept as floats.
    function perspective(fovyDegrees, aspect, near, far) {
        const f = 1 / Math.tan(fovyDegrees * Math.PI / 360);
        const depth = near - far;
        return new Float32Array([f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + near) / depth, -1,
                                 0, 0, 2 * far * near / depth, 0]);
    }

    // The inverse transpose of the upper 3 x 3, which turns normals into eye space.
    function normalMatrix(m) {
        const a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
        const det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        const k = 1 / det;
        return new Float32Array([
            (e * i - f * h) * k, (c * h - b * i) * k, (b * f - c * e) * k,
            (f * g - d * i) * k, (a * i - c * g) * k, (c * d - a * f) * k,
            (d * h - e * g) * k, (b * g - a * h) * k, (a * e - b * d) * k]);
    }

    // The marker: GLU's sphere of 16 slices and 16 stacks, as triangles.
    function markerTriangles() {
        const { radius, slices, stacks } = kMarker;
        const point = (stack, slice) => {
            const rho = stack * Math.PI / stacks;
            const theta = slice === slices ? 0 : slice * 2 * Math.PI / slices;
            return [-Math.sin(theta) * Math.sin(rho) * radius, Math.cos(theta) * Math.sin(rho) * radius,
                    Math.cos(rho) * radius];
        };
        const out = [];
        for (let i = 0; i < stacks; ++i) {
            for (let j = 0; j < slices; ++j) {
                const a = point(i, j), b = point(i + 1, j), c = point(i, j + 1), d = point(i + 1, j + 1);
                out.push(...a, ...b, ...c, ...c, ...b, ...d);
            }
        }
        return new Float32Array(out);
    }

    // GL state at the end of the preview's set-up and texture upload.
    function startState(textureCount) {
        return {
            lighting: true, cull: true, cullFace: GL_BACK, blend: true,
            blendSrc: GL_SRC_ALPHA, blendDst: GL_ONE_MINUS_SRC_ALPHA,
            lineWidth: 2, pointSize: 3,
            colour: [1, 1, 1, 1], normal: [0, 0, 1], texCoord: [0, 0],
            diffuse: [1, 0, 0],
            // The uploads leave unit 0 texturing with the last texture bound;
            // with no texture the default object binds, which never textures.
            units: [{ enabled: true, texture: textureCount > 0 ? textureCount - 1 : -1, mode: 0, sphereMap: false },
                    { enabled: false, texture: -1, mode: 0, sphereMap: false }],
        };
    }

    class LayerPass {
        constructor(gl) {
            this.gl = gl;
            this.triangles = program(gl, kTriangleVertex, ['aPosition', 'aNormal', 'aColour', 'aTexCoord']);
            this.lines = program(gl, kLineVertex,
                ['aStart', 'aEnd', 'aStartNormal', 'aEndNormal', 'aCorner', 'aColour', 'aTexCoord']);
            this.vao = gl.createVertexArray();
            this.buffers = {};
            for (const name of ['vertices', 'indices', 'corners', 'normalLines', 'marker', 'lineCorners']) {
                this.buffers[name] = gl.createBuffer();
            }
            gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.marker);
            gl.bufferData(gl.ARRAY_BUFFER, markerTriangles(), gl.STATIC_DRAW);
            this.markerVertices = kMarker.slices * kMarker.stacks * 6;
            gl.bindBuffer(gl.ARRAY_BUFFER, this.buffers.lineCorners);
            gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, -0.5, 1, -0.5, 1, 0.5, 0, -0.5, 1, 0.5, 0, 0.5]),
                          gl.STATIC_DRAW);
            this.textures = [];
            this.mesh = { vertexCount: 0, faceCount: 0 };
            this.state = startState(0);
            this.width = 0;
            this.height = 0;
            this.framebuffer = null;
        }

        // The frame's size; the framebuffer is made anew for it.
        resize(width, height) {
            if (width <= 0 || height <= 0 || (width === this.width && height === this.height)) return;
            const gl = this.gl;
            if (this.framebuffer) {
                gl.deleteFramebuffer(this.framebuffer);
                gl.deleteRenderbuffer(this.colourBuffer);
                gl.deleteRenderbuffer(this.depthBuffer);
            }
            this.width = width;
            this.height = height;
            this.colourBuffer = gl.createRenderbuffer();
            gl.bindRenderbuffer(gl.RENDERBUFFER, this.colourBuffer);
            gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, width, height);
            this.depthBuffer = gl.createRenderbuffer();
            gl.bindRenderbuffer(gl.RENDERBUFFER, this.depthBuffer);
            gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT24, width, height);
            this.framebuffer = gl.createFramebuffer();
            gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
            gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, this.colourBuffer);
            gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, this.depthBuffer);
            this.projection = perspective(45, width / height, f32(0.01), 1000);
        }

        // The library as the preview uploads it: RGB, nearest, repeat. Each
        // entry {width, height, pixels} or null for an id without a texture.
        // GL state starts again as after the preview's set-up and upload.
        setTextures(list) {
            const gl = this.gl;
            for (const texture of this.textures) if (texture) gl.deleteTexture(texture);
            gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
            this.textures = list.map((entry) => {
                if (!entry) return null;
                const texture = gl.createTexture();
                gl.bindTexture(gl.TEXTURE_2D, texture);
                gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB8, entry.width, entry.height, 0, gl.RGB,
                              gl.UNSIGNED_BYTE, entry.pixels);
                gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
                gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
                gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.REPEAT);
                gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.REPEAT);
                return texture;
            });
            this.state = startState(list.length);
        }

        // The drawn mesh from the player's arrays (views of its memory).
        // vertexBytes: vertexCount * 32 bytes; faceBytes: faceCount * 40.
        setMesh(vertexCount, faceCount, vertexBytes, faceBytes) {
            const gl = this.gl;
            const vertices = new Float32Array(vertexBytes.buffer, vertexBytes.byteOffset, vertexCount * 8);
            const faceWords = new Uint32Array(faceBytes.buffer, faceBytes.byteOffset, faceCount * 10);
            const faceFloats = new Float32Array(faceBytes.buffer, faceBytes.byteOffset, faceCount * 10);
            const indices = new Uint32Array(faceCount * 3);
            const corners = new Float32Array(faceCount * 18);
            for (let f = 0; f < faceCount; ++f) {
                for (let k = 0; k < 3; ++k) {
                    const v = faceWords[f * 10 + k];
                    indices[f * 3 + k] = v;
                    const at = (f * 3 + k) * 6;
                    corners[at] = vertices[v * 8];
                    corners[at + 1] = vertices[v * 8 + 1];
                    corners[at + 2] = vertices[v * 8 + 2];
                    corners[at + 3] = faceFloats[f * 10 + 3];
                    corners[at + 4] = faceFloats[f * 10 + 4];
                    corners[at + 5] = faceFloats[f * 10 + 5];
                }
            }
            const normalLines = new Float32Array(vertexCount * 6);
            for (let v = 0; v < vertexCount; ++v) {
                for (let k = 0; k < 3; ++k) {
                    const p = vertices[v * 8 + k];
                    normalLines[v * 6 + k] = p;
                    normalLines[v * 6 + 3 + k] = f32(p + f32(kNormalLineLength * vertices[v * 8 + 3 + k]));
                }
            }
            const upload = (buffer, target, data) => {
                gl.bindBuffer(target, buffer);
                gl.bufferData(target, data, gl.STATIC_DRAW);
            };
            gl.bindVertexArray(null);
            upload(this.buffers.vertices, gl.ARRAY_BUFFER, vertices);
            upload(this.buffers.indices, gl.ELEMENT_ARRAY_BUFFER, indices);
            upload(this.buffers.corners, gl.ARRAY_BUFFER, corners);
            upload(this.buffers.normalLines, gl.ARRAY_BUFFER, normalLines);
            // What each stream leaves as GL's current values.
            const last = {};
            if (faceCount > 0) {
                const f = faceCount - 1;
                const v = faceWords[f * 10 + 2];
                last.faceNormal = Array.from(faceFloats.subarray(f * 10 + 3, f * 10 + 6));
                last.faceColour = Array.from(faceFloats.subarray(f * 10 + 6, f * 10 + 10));
                last.vertexNormal = Array.from(vertices.subarray(v * 8 + 3, v * 8 + 6));
                last.texCoord = Array.from(vertices.subarray(v * 8 + 6, v * 8 + 8));
                last.firstFaceColour = Array.from(faceFloats.subarray(6, 10));
            }
            this.mesh = { vertexCount, faceCount, last };
        }

        // One frame: camera {distance, panX, panY, angleY, angleX, angleZ};
        // layers as read from the player; hasStack: the stack is not empty.
        draw(camera, layers, hasStack) {
            const gl = this.gl;
            const s = this.state;
            gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
            gl.viewport(0, 0, this.width, this.height);
            gl.enable(gl.DEPTH_TEST);
            gl.depthFunc(gl.LEQUAL);
            gl.depthMask(true);
            gl.clearColor(0, 0, 0, 0);
            gl.clearDepth(1);
            gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
            let view = translate(identity(), f32(camera.panX), f32(-camera.panY), f32(-camera.distance));
            view = rotate(view, f32(camera.angleY), 0, 1, 0);
            view = rotate(view, f32(camera.angleX), 1, 0, 0);
            view = rotate(view, f32(camera.angleZ), 0, 0, 1);
            this.view = view;

            s.blend = false;
            this.drawMarker();
            // The light's position, given again under the camera: a direction
            // fixed to the object.
            const p = kLight.position;
            const eye = [view[0] * p[0] + view[4] * p[1] + view[8] * p[2],
                         view[1] * p[0] + view[5] * p[1] + view[9] * p[2],
                         view[2] * p[0] + view[6] * p[1] + view[10] * p[2]];
            const length = Math.hypot(eye[0], eye[1], eye[2]);
            this.lightDirection = eye.map((c) => c / length);
            if (hasStack) {
                s.blend = true;
                s.lighting = true;
                for (const layer of layers) {
                    if (layer.enabled !== false) this.drawLayer(layer);
                }
            }
            gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.framebuffer);
            gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
            gl.blitFramebuffer(0, 0, this.width, this.height, 0, 0, this.width, this.height,
                               gl.COLOR_BUFFER_BIT, gl.NEAREST);
            gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
        }

        // RGBA bytes of the last frame, bottom row first.
        readPixels() {
            const gl = this.gl;
            const out = new Uint8Array(this.width * this.height * 4);
            gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
            gl.readPixels(0, 0, this.width, this.height, gl.RGBA, gl.UNSIGNED_BYTE, out);
            return out;
        }

        drawMarker() {
            const s = this.state;
            s.lighting = false;
            s.colour = kLight.diffuse.slice();
            this.drawTriangles(translate(this.view, ...kLight.position.map(f32)), 'marker');
            s.lighting = true;
        }

        setLayerState(layer) {
            const s = this.state;
            if (kBlendFactors.has(layer.blendSrc) && kBlendFactors.has(layer.blendDst)) {
                s.blendSrc = layer.blendSrc;
                s.blendDst = layer.blendDst;
            }
            s.colour = layer.color.map((c) => c / 255);
            s.diffuse = layer.color.slice(0, 3).map((c) => f32(c / kMaterialDivisor));
            if (layer.cullFace === 0) {
                s.cull = false;
            } else {
                s.cull = true;
                if (kCullFaces.has(layer.cullFace)) s.cullFace = layer.cullFace;
            }
        }

        // A unit's texture from a layer: the id's texture in the mode index,
        // or texturing off on that unit when the id names none.
        useTexture(unit, id, mode) {
            const u = this.state.units[unit];
            if (id >= this.textures.length || !this.textures[id]) {
                u.enabled = false;
                return;
            }
            u.enabled = true;
            u.texture = id;
            if (mode >= 0 && mode < kTextureModeCount) u.mode = mode;
        }

        drawLayer(layer) {
            const s = this.state;
            this.setLayerState(layer);
            const last = this.mesh.last;
            const faces = this.mesh.faceCount;
            switch (layer.renderMode) {
                case 0:
                    s.units[0].enabled = false;
                    if (faces) { this.drawTriangles(this.view, 'faceNormals'); s.normal = last.faceNormal; }
                    break;
                case 1:
                    s.units[0].enabled = false;
                    if (faces) { this.drawTriangles(this.view, 'vertexNormals'); s.normal = last.vertexNormal; }
                    break;
                case 2:
                    if (layer.wireSize > 0) s.lineWidth = layer.wireSize;
                    if (faces) { this.drawLines('wireframe'); s.normal = last.faceNormal; }
                    break;
                case 3:
                    if (layer.pointSize > 0) s.pointSize = layer.pointSize;
                    if (this.mesh.vertexCount) this.drawTriangles(this.view, 'points');
                    break;
                case 4:
                    if (this.mesh.vertexCount) this.drawLines('normals');
                    break;
                case 5:
                case 6:
                    this.drawTextured(layer, layer.renderMode === 6);
                    break;
                case 7:
                    if (faces) {
                        const k = f32(f32(layer.outlineSize * kOutlineStep) + 1);
                        this.drawTriangles(scale(this.view, k), 'faceNormals');
                        s.normal = last.faceNormal;
                    }
                    break;
                case 8: s.lighting = true; break;
                case 9: s.lighting = false; break;
                default: break;
            }
        }

        drawTextured(layer, withEnvironment) {
            const s = this.state;
            this.useTexture(0, layer.textureId, layer.textureMode);
            if (withEnvironment) {
                s.units[1].sphereMap = true;
                this.useTexture(1, layer.envTextureId, layer.envTextureMode);
            }
            s.colour = [1, 1, 1, 1];
            const last = this.mesh.last;
            if (this.mesh.faceCount) {
                this.drawTriangles(this.view, 'textured');
                s.colour = last.faceColour;
                s.texCoord = last.texCoord;
                s.normal = last.vertexNormal;
            }
            if (withEnvironment) {
                s.units[1].sphereMap = false;
                s.units[1].enabled = false;
            }
            s.units[0].enabled = false;
        }

        // Fixed-function state into GL and the program's uniforms.
        applyState(p, modelView) {
            const gl = this.gl;
            const s = this.state;
            const u = p.uniforms;
            if (s.blend) {
                gl.enable(gl.BLEND);
                gl.blendFunc(s.blendSrc, s.blendDst);
            } else {
                gl.disable(gl.BLEND);
            }
            if (s.cull) {
                gl.enable(gl.CULL_FACE);
                gl.cullFace(s.cullFace);
            } else {
                gl.disable(gl.CULL_FACE);
            }
            gl.useProgram(p.program);
            gl.uniformMatrix4fv(u.uModelView, false, modelView);
            gl.uniformMatrix4fv(u.uProjection, false, this.projection);
            gl.uniformMatrix3fv(u.uNormalMatrix, false, normalMatrix(modelView));
            gl.uniform1i(u.uLighting, s.lighting ? 1 : 0);
            gl.uniform3fv(u.uLightDirection, this.lightDirection || [0, 0, 1]);
            gl.uniform3fv(u.uDiffuse, s.diffuse);
            gl.uniform1f(u.uAmbient, kAmbient);
            gl.uniform1i(u.uSphereMap, s.units[1].enabled && s.units[1].sphereMap ? 1 : 0);
            for (let unit = 0; unit < 2; ++unit) {
                const state = s.units[unit];
                const texture = state.enabled && state.texture >= 0 ? this.textures[state.texture] : null;
                gl.activeTexture(gl.TEXTURE0 + unit);
                gl.bindTexture(gl.TEXTURE_2D, texture);
                gl.uniform1i(u['uTexture' + unit], unit);
                gl.uniform1i(u['uMode' + unit], texture ? state.mode : -1);
            }
            gl.bindVertexArray(this.vao);
            for (let slot = 0; slot < 7; ++slot) {
                gl.disableVertexAttribArray(slot);
                gl.vertexAttribDivisor(slot, 0);
            }
            gl.vertexAttrib3fv(p.slots.aNormal ?? p.slots.aStartNormal, s.normal);
            if (p.slots.aEndNormal !== undefined) gl.vertexAttrib3fv(p.slots.aEndNormal, s.normal);
            gl.vertexAttrib4fv(p.slots.aColour, s.colour);
            gl.vertexAttrib2fv(p.slots.aTexCoord, s.texCoord);
        }

        attribute(slot, buffer, size, stride, offset, divisor) {
            const gl = this.gl;
            gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
            gl.enableVertexAttribArray(slot);
            gl.vertexAttribPointer(slot, size, gl.FLOAT, false, stride, offset);
            gl.vertexAttribDivisor(slot, divisor);
        }

        drawTriangles(modelView, stream) {
            const gl = this.gl;
            const p = this.triangles;
            const b = this.buffers;
            const a = p.slots;
            this.applyState(p, modelView);
            gl.uniform1f(p.uniforms.uPointSize, this.state.pointSize);
            switch (stream) {
                case 'marker':
                    this.attribute(a.aPosition, b.marker, 3, 12, 0, 0);
                    gl.drawArrays(gl.TRIANGLES, 0, this.markerVertices);
                    break;
                case 'faceNormals':
                    this.attribute(a.aPosition, b.corners, 3, 24, 0, 0);
                    this.attribute(a.aNormal, b.corners, 3, 24, 12, 0);
                    gl.drawArrays(gl.TRIANGLES, 0, this.mesh.faceCount * 3);
                    break;
                case 'vertexNormals':
                case 'textured':
                    this.attribute(a.aPosition, b.vertices, 3, kVertexBytes, 0, 0);
                    this.attribute(a.aNormal, b.vertices, 3, kVertexBytes, 12, 0);
                    if (stream === 'textured') {
                        this.attribute(a.aTexCoord, b.vertices, 2, kVertexBytes, 24, 0);
                        // Every face has the same colour: the player gives (1, 1, 1, 1).
                        gl.vertexAttrib4fv(a.aColour, this.mesh.last.firstFaceColour);
                    }
                    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, b.indices);
                    gl.drawElements(gl.TRIANGLES, this.mesh.faceCount * 3, gl.UNSIGNED_INT, 0);
                    break;
                case 'points':
                    this.attribute(a.aPosition, b.vertices, 3, kVertexBytes, 0, 0);
                    gl.drawArrays(gl.POINTS, 0, this.mesh.vertexCount);
                    break;
                default:
                    break;
            }
            gl.bindVertexArray(null);
        }

        // GL_LINES over a stream: consecutive vertices pair up.
        drawLines(stream) {
            const gl = this.gl;
            const p = this.lines;
            const b = this.buffers;
            const a = p.slots;
            this.applyState(p, this.view);
            // GL culls polygons only: a line's quad is never culled.
            gl.disable(gl.CULL_FACE);
            gl.uniform1f(p.uniforms.uLineWidth, this.state.lineWidth);
            gl.uniform2f(p.uniforms.uViewport, this.width / 2, this.height / 2);
            this.attribute(a.aCorner, b.lineCorners, 2, 8, 0, 0);
            let lines;
            if (stream === 'wireframe') {
                lines = Math.floor(this.mesh.faceCount * 3 / 2);
                this.attribute(a.aStart, b.corners, 3, 48, 0, 1);
                this.attribute(a.aStartNormal, b.corners, 3, 48, 12, 1);
                this.attribute(a.aEnd, b.corners, 3, 48, 24, 1);
                this.attribute(a.aEndNormal, b.corners, 3, 48, 36, 1);
            } else {
                lines = this.mesh.vertexCount;
                this.attribute(a.aStart, b.normalLines, 3, 24, 0, 1);
                this.attribute(a.aEnd, b.normalLines, 3, 24, 12, 1);
            }
            if (lines > 0) gl.drawArraysInstanced(gl.TRIANGLES, 0, 6, lines);
            gl.bindVertexArray(null);
        }
    }

    global.VorpelLayerPass = LayerPass;
})(typeof window !== 'undefined' ? window : globalThis);
