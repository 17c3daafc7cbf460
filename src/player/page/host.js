"use strict";
// The page side of the Flash control: runs before the player script so that the player's fetches
// and external-interface calls reach the host.
// The movie's web loads go to the host, which performs them under the game's rules: the page's own
// network stack would drop every answer without CORS headers. The host keeps the load under an id;
// the body comes from this page's scheme, the status and headers over the channel.
const movieHttp = (() => {
    let resolveChannel;
    const channel = new Promise((resolve) => { resolveChannel = resolve; });
    const NullBodyStatuses = [101, 204, 205, 304];

    function toBase64(bytes) {
        const ChunkBytes = 0x8000;
        const parts = [];
        for (let at = 0; at < bytes.length; at += ChunkBytes) {
            parts.push(String.fromCharCode.apply(null, bytes.subarray(at, at + ChunkBytes)));
        }
        return btoa(parts.join(""));
    }
    function call(http, method, ...args) {
        return new Promise((resolve) => http[method](...args, resolve));
    }
    function fetchBody(id) {
        return new Promise((resolve) => {
            const request = new XMLHttpRequest();
            request.open("GET", "/http/" + id);
            request.responseType = "arraybuffer";
            request.onload = () => resolve(request.response);
            request.onerror = () => resolve(null);
            request.send();
        });
    }
    function answerHeaders(list) {
        const headers = new Headers();
        for (const [name, value] of list) {
            try {
                headers.append(name, value);
            } catch (error) {
                // A header the page may not carry; the movie never sees it.
            }
        }
        return headers;
    }

    return {
        connect(http) { resolveChannel(http); },
        async fetch(input, init) {
            const request = new Request(input, init);
            const body = request.method === "GET" || request.method === "HEAD"
                ? new Uint8Array(0) : new Uint8Array(await request.arrayBuffer());
            const http = await channel;
            const id = await call(http, "open", request.method, request.url,
                                  JSON.stringify([...request.headers]), toBase64(body));
            if (!id) {
                throw new TypeError("cannot load " + request.url);
            }
            const bytes = await fetchBody(id);
            const head = JSON.parse(await call(http, "head", id));
            if (bytes === null || head.error || head.status < 200 || head.status > 599) {
                throw new TypeError("cannot load " + request.url + ": " + (head.error || head.status));
            }
            const response = new Response(NullBodyStatuses.includes(head.status) ? null : bytes,
                                          { status: head.status, headers: answerHeaders(head.headers) });
            Object.defineProperty(response, "url", { value: head.url });
            Object.defineProperty(response, "redirected", { value: head.url !== request.url });
            return response;
        },
    };
})();

const flashHost = (() => {
    // The control serves the player's code on a loopback address named after "#" in this page's
    // address; loaded from there, the page's network stack compiles the WebAssembly while it
    // arrives. Without it the code comes from this page's scheme.
    const playerFiles = /^#http:\/\/127\.0\.0\.1:[0-9]+\/[0-9a-f]+\/$/.test(location.hash)
        ? location.hash.slice(1) : "";
    if (playerFiles) {
        // Read once, when the player script loads.
        window.RufflePlayer = { config: { publicPath: playerFiles } };
    }

    // The page's fetch cannot load this page's own scheme; the player fetches its code and the
    // movie with it, so such requests go through XMLHttpRequest.
    const realFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
        const address = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
        const url = new URL(address, document.baseURI);
        if (playerFiles && url.href.startsWith(playerFiles)) {
            return realFetch(input, init);
        }
        if (url.protocol === "http:" || url.protocol === "https:") {
            return movieHttp.fetch(input, init);
        }
        if (url.protocol !== location.protocol) {
            return realFetch(input, init);
        }
        return new Promise((resolve, reject) => {
            const request = new XMLHttpRequest();
            request.open("GET", url.href);
            request.responseType = "arraybuffer";
            request.onload = () => {
                const type = request.getResponseHeader("Content-Type") || "application/octet-stream";
                resolve(new Response(request.response,
                                     { status: request.status || 200, headers: { "Content-Type": type } }));
            };
            request.onerror = () => reject(new TypeError("cannot load " + url.href));
            request.send();
        });
    };

    // While the control is not on the screen (hidden, minimised, not yet shown) the engine gives
    // the page no animation frames, or frames nobody sees. The player then gets its frames from
    // tickHidden, which the control calls a few times a second: the movie keeps running (its
    // sockets and timers with it) and the page draws nothing on the screen. The player must not
    // see the page hidden: it would then run every frame of the movie from a timer of its own.
    Object.defineProperty(document, "hidden", { get: () => false });
    window.addEventListener("visibilitychange", (event) => event.stopImmediatePropagation(), true);
    const realRequestFrame = window.requestAnimationFrame.bind(window);
    const realCancelFrame = window.cancelAnimationFrame.bind(window);
    const frameWaiters = new Map();
    let nextFrameId = 1;
    let shown = true;
    function runFrame(id, time) {
        const waiter = frameWaiters.get(id);
        if (!waiter) return;
        frameWaiters.delete(id);
        if (waiter.real) realCancelFrame(waiter.real);
        stageDrawing.frame(() => waiter.callback(time));
        if (held.length > 0) deliverHeld();
    }
    function requestRealFrame(id) {
        return realRequestFrame((time) => runFrame(id, time));
    }
    window.requestAnimationFrame = (callback) => {
        const id = nextFrameId++;
        frameWaiters.set(id, { callback, real: shown ? requestRealFrame(id) : 0 });
        return id;
    };
    window.cancelAnimationFrame = (id) => {
        const waiter = frameWaiters.get(id);
        if (waiter && waiter.real) realCancelFrame(waiter.real);
        frameWaiters.delete(id);
    };

    // Flash movies have no gamepads. The player asks for them at every frame, and the first
    // question makes the engine poll the input devices sixty times a second for good.
    Object.defineProperty(navigator, "getGamepads", { value: () => [] });

    // The warm-up movie gets no sound: an audio context renders silence for as long as it lives,
    // which costs a player waiting behind the launcher more than anything else it does. The
    // player takes a refused context as a movie without sound. The game's context asks for the
    // engine's playback latency (tens of milliseconds, as a Flash player had): its output then
    // wakes far less often than at the default, interactive latency.
    let soundAllowed = false;
    const RealAudioContext = window.AudioContext;
    window.AudioContext = class extends RealAudioContext {
        constructor(...args) {
            if (!soundAllowed) throw new DOMException("no sound before the game movie", "NotAllowedError");
            super(Object.assign({ latencyHint: "playback" }, args[0]));
        }
    };

    let host = null;
    const early = [];
    function toHost(method, ...args) {
        if (host) {
            host[method](...args);
        } else {
            early.push([method, args]);
        }
    }

    // External-interface arguments in the control's XML form.
    function escapeText(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            .replace(/"/g, "&quot;").replace(/'/g, "&apos;");
    }
    function valueXml(value) {
        if (value === null) return "<null/>";
        if (value === undefined) return "<undefined/>";
        if (value === true) return "<true/>";
        if (value === false) return "<false/>";
        if (typeof value === "number") return "<number>" + value + "</number>";
        if (typeof value === "string") return "<string>" + escapeText(value) + "</string>";
        const kind = Array.isArray(value) ? "array" : "object";
        let xml = "<" + kind + ">";
        for (const key of Object.keys(value)) {
            xml += '<property id="' + escapeText(key) + '">' + valueXml(value[key]) + "</property>";
        }
        return xml + "</" + kind + ">";
    }
    function invokeXml(name, args) {
        return '<invoke name="' + escapeText(name) + '" returntype="xml"><arguments>' +
            args.map(valueXml).join("") + "</arguments></invoke>";
    }

    // The player turns the name of an external-interface call into a script expression; names that
    // are no expression (such as "!2") would never reach the host. Every call of that shape goes to
    // the host under its own name instead.
    const RealFunction = window.Function;
    const callShape = /^return \(([\s\S]*)\)\(\.\.\.arguments\);$/;
    function HostFunction(...args) {
        if (args.length === 1 && typeof args[0] === "string") {
            const match = callShape.exec(args[0]);
            if (match) {
                const name = match[1];
                return (...callArgs) => {
                    toHost("flashCall", invokeXml(name, callArgs));
                    return undefined;
                };
            }
        }
        return new.target ? Reflect.construct(RealFunction, args, new.target) : RealFunction(...args);
    }
    HostFunction.prototype = RealFunction.prototype;
    window.Function = HostFunction;

    function parseValue(node) {
        switch (node.nodeName) {
            case "string": return node.textContent;
            case "number": return Number(node.textContent);
            case "true": return true;
            case "false": return false;
            case "null": return null;
            case "array": case "object": {
                const result = node.nodeName === "array" ? [] : {};
                for (const property of node.children) {
                    if (property.nodeName === "property" && property.firstElementChild) {
                        result[property.getAttribute("id")] = parseValue(property.firstElementChild);
                    }
                }
                return result;
            }
            default: return undefined;
        }
    }
    function parseInvoke(request) {
        const document = new DOMParser().parseFromString(request, "application/xml");
        const invoke = document.documentElement;
        if (!invoke || invoke.nodeName !== "invoke" || !invoke.getAttribute("name")) {
            return null;
        }
        const args = [];
        const list = Array.from(invoke.children).find((child) => child.nodeName === "arguments");
        if (list) {
            for (const child of list.children) {
                args.push(parseValue(child));
            }
        }
        return { name: invoke.getAttribute("name"), args };
    }

    // Calls into the movie wait until its first frame has run (it registers its functions there),
    // then go out in order. A busy player may run that frame a few ticks later than expected, so
    // for a while after it a call waits for its function to appear; after that, a call of a
    // function the movie never registered is dropped.
    const HeldCallLimit = 64;
    const HeldCallLifetimeMs = 10000;
    const RegistrationGraceMs = 2000;
    let player = null;
    let movieSerial = 0;
    let firstFrameRun = false;
    let firstFrameAt = 0;
    let held = [];
    let loading = Promise.resolve();

    function deliverHeld() {
        while (held.length > 0) {
            const call = held[0];
            if (firstFrameRun) {
                const registered = typeof player[call.name] === "function";
                if (!registered && performance.now() - firstFrameAt < RegistrationGraceMs) {
                    return;
                }
                held.shift();
                if (registered) {
                    try {
                        player[call.name](...call.args);
                    } catch (error) {
                        console.warn("call into the movie failed: " + call.name, error);
                    }
                }
            } else if (performance.now() - call.since > HeldCallLifetimeMs) {
                held.shift();
            } else {
                return;
            }
        }
    }

    function onMovieLoaded(serial) {
        // The movie's first frame runs on the player's next tick after its data is in.
        requestAnimationFrame(() => requestAnimationFrame(() => {
            if (serial === 0 || serial !== movieSerial) return;
            firstFrameRun = true;
            firstFrameAt = performance.now();
            deliverHeld();
            toHost("movieStarted");
        }));
    }

    function playerOptions(extra) {
        return Object.assign({
            allowScriptAccess: true,
            autoplay: "on",
            unmuteOverlay: "hidden",
            splashScreen: false,
            contextMenu: "off",
            letterbox: "on",
            allowFullscreen: false,
        }, extra);
    }

    // The smallest movie there is: it makes the player fetch and compile its code before the real
    // movie arrives.
    const warmUpMovie = new Uint8Array([0x46, 0x57, 0x53, 0x0a, 0x11, 0, 0, 0, 0x00, 0x00, 0x0c,
                                        0x01, 0x00, 0x40, 0x00, 0x00, 0x00]);

    return {
        start() {
            new QWebChannel(qt.webChannelTransport, (channel) => {
                host = channel.objects.host;
                movieHttp.connect(channel.objects.http);
                host.pageReady();
                for (const [method, args] of early.splice(0)) {
                    host[method](...args);
                }
            });
            player = window.RufflePlayer.newest().createPlayer();
            player.onFSCommand = (command, args) => toHost("fsCommand", String(command), String(args));
            player.addEventListener("loadedmetadata", () => onMovieLoaded(movieSerial));
            document.getElementById("stage").appendChild(player);
            loading = player.ruffle().load(playerOptions({ data: warmUpMovie }))
                .then(() => toHost("playerReady"))
                .catch((error) => toHost("playerFailed", String(error)));
        },
        load(url, socketProxy) {
            soundAllowed = true;
            movieSerial += 1;
            firstFrameRun = false;
            loading = loading.then(() => player.ruffle().load(playerOptions({ url, socketProxy })))
                .catch((error) => toHost("playerFailed", String(error)));
        },
        call(request) {
            const call = parseInvoke(request);
            if (!call || !player) return;
            if (held.length >= HeldCallLimit) held.shift();
            held.push({ name: call.name, args: call.args, since: performance.now() });
            deliverHeld();
        },
        setShown(value) {
            shown = value;
            stageDrawing.forget();
            for (const [id, waiter] of frameWaiters) {
                if (shown && !waiter.real) {
                    waiter.real = requestRealFrame(id);
                } else if (!shown && waiter.real) {
                    realCancelFrame(waiter.real);
                    waiter.real = 0;
                }
            }
        },
        tickHidden() {
            const now = performance.now();
            for (const id of Array.from(frameWaiters.keys())) {
                runFrame(id, now);
            }
        },
        play() { player.ruffle().resume(); },
        pause() { player.ruffle().suspend(); },
        isPlaying() { return player.ruffle().isPlaying; },
    };
})();
