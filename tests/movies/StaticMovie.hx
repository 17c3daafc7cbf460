import flash.Lib;
import flash.external.ExternalInterface;

// A movie that never changes what it shows: one rectangle on a plain field. It calls the client
// once (command 3) when it starts. For the player's CPU figures.
class StaticMovie {
    static function main() {
        var box = new flash.display.Sprite();
        box.graphics.beginFill(0xffd700);
        box.graphics.drawRect(200, 150, 400, 300);
        box.graphics.endFill();
        Lib.current.addChild(box);
        ExternalInterface.call("JsCallClient", "3");
    }
}
