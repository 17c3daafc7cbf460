import flash.Lib;
import flash.events.Event;
import flash.external.ExternalInterface;

// A game movie for the game window's tests. It answers through the title suffix (command 6), which
// the client writes to its log: the game parameters as they arrived, then every event the window
// sends ("event N:values"). A bar that moves across a green field shows that it plays.
class GameWindowMovie {
    static function call(args:Array<Dynamic>) {
        var all:Array<Dynamic> = ["JsCallClient"];
        Reflect.callMethod(ExternalInterface, ExternalInterface.call, all.concat(args));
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
        ExternalInterface.addCallback("ClientCallJs", function(event:Dynamic, ?a:Dynamic, ?b:Dynamic) {
            var values = [a, b].filter(function(v) return v != null).join(",");
            call(["6", "event " + Std.string(event) + ":" + values]);
        });
        // Function keys from now on.
        call(["3"]);
    }
}
