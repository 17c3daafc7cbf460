"use strict";
// The player draws its whole stage at every movie frame, even when nothing on it changed, and
// every drawing makes the engine composite and paint the whole view again: a still game costs as
// much as a moving one. During a frame the drawing on the stage (a canvas in the document) is
// collected; it is carried out only when it differs from the previous frame's. Drawing on the
// player's own canvases (bitmaps, not in the document) is never held back.
const stageDrawing = (() => {
    const Context = CanvasRenderingContext2D.prototype;
    const canvasOf = Object.getOwnPropertyDescriptor(Context, "canvas").get;
    // Methods that make objects without drawing or depending on the drawing state.
    const makers = new Set(["createLinearGradient", "createRadialGradient", "createConicGradient",
                            "createPattern", "createImageData"]);
    // Methods that answer from what was drawn or from the drawing state.
    const readers = new Set(["getImageData", "getTransform", "isPointInPath", "isPointInStroke",
                             "measureText", "getLineDash", "getContextAttributes", "isContextLost"]);
    // Arguments whose content cannot change unseen: paths, gradients and patterns report their
    // changes (below), bitmaps never change. Drawing from anything else (a canvas the player
    // draws into) is carried out at once, with all that came before it in the frame.
    const steadyKinds = [Path2D, CanvasGradient, CanvasPattern, ImageBitmap];
    // The engine may drop a canvas's content unseen (a page it hid, a view that had no surface
    // yet): a frame that has not changed is still drawn this often, and after the page was
    // hidden or shown.
    const RedrawIntervalMs = 1000;

    const realMethods = new Map();
    const realSetters = new Map();
    let frame = null;          // this frame's drawing so far: [context, name, args, isSet]
    let lastFrame = null;      // the drawing last carried out in a frame; null: unknown
    let sourcesChanged = false; // a path, gradient or pattern changed since the last frame
    let lastDrawnAt = 0;
    let drawn = 0;
    let skipped = 0;

    function onStage(context) {
        return canvasOf.call(context).isConnected;
    }
    function isSteady(value) {
        return typeof value !== "object" || value === null ||
            steadyKinds.some((kind) => value instanceof kind);
    }
    // A held call that fails draws nothing, as it would have at once; the rest still draws.
    function carryOut(list) {
        for (const [context, name, args, isSet] of list) {
            try {
                if (isSet) {
                    realSetters.get(name).call(context, args);
                } else {
                    realMethods.get(name).apply(context, args);
                }
            } catch (error) {
                console.warn("stage drawing failed: " + name, error);
            }
        }
    }
    function sameAsLast(list) {
        if (lastFrame === null || list.length !== lastFrame.length) return false;
        for (let i = 0; i < list.length; i++) {
            const [context, name, args, isSet] = list[i];
            const [lastContext, lastName, lastArgs] = lastFrame[i];
            if (context !== lastContext || name !== lastName) return false;
            if (isSet ? args !== lastArgs
                      : args.length !== lastArgs.length || args.some((arg, at) => arg !== lastArgs[at])) {
                return false;
            }
        }
        return true;
    }
    // Carries out what the frame collected so far; the rest of the frame draws directly.
    function release() {
        if (frame === null) return;
        carryOut(frame);
        frame = null;
        lastFrame = null;
    }

    for (const name of Object.getOwnPropertyNames(Context)) {
        const descriptor = Object.getOwnPropertyDescriptor(Context, name);
        if (typeof descriptor.value === "function" && name !== "constructor" && !makers.has(name)) {
            const real = descriptor.value;
            realMethods.set(name, real);
            const reads = readers.has(name);
            Context[name] = function (...args) {
                if (!onStage(this)) {
                    if (frame !== null && args.some((arg) => arg instanceof HTMLCanvasElement &&
                                                            arg.isConnected)) {
                        release();
                    }
                    return real.apply(this, args);
                }
                if (frame === null || reads || !args.every(isSteady)) {
                    release();
                    if (!reads) lastFrame = null;
                    return real.apply(this, args);
                }
                frame.push([this, name, args, false]);
                return undefined;
            };
        } else if (descriptor.set) {
            const realGet = descriptor.get;
            const realSet = descriptor.set;
            realSetters.set(name, realSet);
            Object.defineProperty(Context, name, {
                configurable: true,
                enumerable: descriptor.enumerable,
                get() {
                    if (frame !== null && onStage(this)) release();
                    return realGet.call(this);
                },
                set(value) {
                    const stage = onStage(this);
                    if (frame === null || !stage || !isSteady(value)) {
                        if (stage) {
                            release();
                            lastFrame = null;
                        }
                        realSet.call(this, value);
                        return;
                    }
                    frame.push([this, name, value, true]);
                },
            });
        }
    }
    // A path, gradient or pattern that changes after it was drawn makes the next frame draw; one
    // that changes during a frame may be one the frame holds, which must be drawn as it was.
    function reportChanges(prototype, names) {
        for (const name of names) {
            const real = prototype[name];
            if (typeof real !== "function") continue;
            prototype[name] = function (...args) {
                release();
                sourcesChanged = true;
                return real.apply(this, args);
            };
        }
    }
    reportChanges(Path2D.prototype, ["addPath", "closePath", "moveTo", "lineTo", "bezierCurveTo",
                                     "quadraticCurveTo", "arc", "arcTo", "ellipse", "rect",
                                     "roundRect"]);
    reportChanges(CanvasGradient.prototype, ["addColorStop"]);
    reportChanges(CanvasPattern.prototype, ["setTransform"]);

    // Setting a canvas's size clears it, even to the size it has.
    for (const name of ["width", "height"]) {
        const descriptor = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, name);
        Object.defineProperty(HTMLCanvasElement.prototype, name, {
            configurable: true,
            enumerable: descriptor.enumerable,
            get: descriptor.get,
            set(value) {
                if (this.isConnected) {
                    release();
                    lastFrame = null;
                }
                descriptor.set.call(this, value);
            },
        });
    }
    return {
        // Runs one frame of the player, holding its stage drawing until the frame ends.
        frame(run) {
            if (frame !== null) return run();
            frame = [];
            try {
                return run();
            } finally {
                const list = frame;
                frame = null;
                if (list !== null && list.length > 0) {
                    const now = performance.now();
                    if (!sourcesChanged && now - lastDrawnAt < RedrawIntervalMs && sameAsLast(list)) {
                        skipped += 1;
                    } else {
                        carryOut(list);
                        drawn += 1;
                        lastDrawnAt = now;
                        lastFrame = list;
                    }
                    sourcesChanged = false;
                }
            }
        },
        // The next frame draws even if unchanged: the engine may have dropped the stage's content.
        forget() {
            lastFrame = null;
        },
        // Frames whose stage drawing was carried out, and frames that drew what was there already.
        counts() {
            return { drawn, skipped };
        },
    };
})();
