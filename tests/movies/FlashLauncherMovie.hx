import flash.Lib;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;

// A launcher movie for the Flash launcher's tests: on a white stage, one coloured square per call,
// 60 x 60 pixels at (40 + 80 i, 40) in screen pixels (the stage is not scaled). A click on a
// square makes its call; the last square sends the command "quit" instead.
class FlashLauncherMovie {
    static var calls = ["!2", "!0", "!4", "!x", "quit", "minimal", "end"];

    static function square(index:Int, color:Int, onClick:Void->Void) {
        var button = new Sprite();
        button.graphics.beginFill(color);
        button.graphics.drawRect(0, 0, 60, 60);
        button.graphics.endFill();
        button.x = 40 + 80 * index;
        button.y = 40;
        button.buttonMode = true;
        button.addEventListener(MouseEvent.CLICK, function(_) onClick());
        Lib.current.addChild(button);
    }

    static function main() {
        Lib.current.stage.scaleMode = StageScaleMode.NO_SCALE;
        Lib.current.stage.align = StageAlign.TOP_LEFT;
        for (i in 0...calls.length) {
            var name = calls[i];
            square(i, 0x204080 + i * 0x181000, function() ExternalInterface.call(name));
        }
        square(calls.length, 0xc03020, function() Lib.fscommand("quit"));
    }
}
