import flash.Lib;
import flash.events.Event;
import flash.external.ExternalInterface;

// A game movie for the game window's tests. It answers through the title suffix (command 6), which
// the client writes to its log: the game parameters as they arrived, then every event the window
// sends ("event N:values"). Function keys (event 6, once enabled with command 3) make it send the
// other commands, one key each (F8 is the window's own). A bar that moves across a green field
// shows that it plays.
class GameWindowMovie {
    static function call(args:Array<Dynamic>) {
        var all:Array<Dynamic> = ["JsCallClient"];
        Reflect.callMethod(ExternalInterface, ExternalInterface.call, all.concat(args));
    }

    // The commands behind F1 ... F12 (index 0 ... 11).
    static function onFunctionKey(index:Int) {
        switch (index) {
            case 0: call(["4", "http://127.0.0.1:1/changed-link"]);
            case 1: call(["8", "http://127.0.0.1:1/revealed-link"]);
            case 2: call(["7"]);
            case 3: call(["10", "5"]);
            case 4: call(["10", "4"]);
            // Once a second for 20 s, so that the window can be minimised meanwhile.
            case 5:
                var left = 20;
                var timer = new haxe.Timer(1000);
                timer.run = function() {
                    call(["9"]);
                    if (--left == 0) timer.stop();
                };
            case 6:
                call(["5", "nothing"]);
                call(["10", "2"]);
                call(["4"]);
                call(["6", "quiet commands done"]);
            case 8: call(["10", "1"]);
            case 9: call(["10", "3"]);
            case 10: call(["1"]);
            case 11: call(["2"]);
            default:
        }
    }

    static function main() {
        var field = new flash.display.Sprite();
        field.graphics.beginFill(0x2e8b57);
        field.graphics.drawRect(0, 0, 640, 480);
        field.graphics.endFill();
        Lib.current.addChild(field);
        var bar = new flash.display.Sprite();
        bar.graphics.beginFill(0xffd700);
        bar.graphics.drawRect(0, 200, 60, 80);
        bar.graphics.endFill();
        Lib.current.addChild(bar);
        Lib.current.addEventListener(Event.ENTER_FRAME, function(_) bar.x = (bar.x + 4) % 580);
        ExternalInterface.addCallback("_InitGameParams", function(text:String) call(["6", "params " + text]));
        ExternalInterface.addCallback("ClientCallJs", function(event:Dynamic, ?a:Dynamic, ?b:Dynamic, ?c:Dynamic) {
            var values = [a, b, c].filter(function(v) return v != null).join(",");
            call(["6", "event " + Std.string(event) + ":" + values]);
            if (Std.string(event) == "6") {
                onFunctionKey(Std.parseInt(Std.string(a)));
            }
        });
        // Function keys from now on.
        call(["3"]);
    }
}
