import flash.Lib;
import flash.display.GradientType;
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.Event;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;
import flash.geom.Matrix;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;

// The demo's Flash launcher: a free-shaped card in the middle of a white stage (white is
// see-through on the player's desktop). Its buttons call the client: "!1" to "!4" open the
// package's links 1 to 4, "end" hands over to the launcher window, "minimal" minimises and "quit"
// quits. The stage is not scaled, so the card keeps its size on every screen. The artwork uses no
// pure white: it would be see-through too.
class LauncherMovie {
    static inline var CardWidth = 640;
    static inline var CardHeight = 400;

    static var card:Sprite;

    static function label(text:String, size:Int, color:Int, bold:Bool):TextField {
        var field = new TextField();
        field.defaultTextFormat = new TextFormat("_sans", size, color, bold);
        field.autoSize = TextFieldAutoSize.LEFT;
        field.selectable = false;
        field.mouseEnabled = false;
        field.text = text;
        return field;
    }

    static function button(text:String, x:Int, y:Int, width:Int, height:Int, color:Int,
                           textColor:Int, call:String):Sprite {
        var button = new Sprite();
        var face = new Shape();
        function paint(fill:Int) {
            face.graphics.clear();
            face.graphics.lineStyle(2, 0x0b1a33);
            face.graphics.beginFill(fill);
            face.graphics.drawRoundRect(0, 0, width, height, 14, 14);
            face.graphics.endFill();
        }
        paint(color);
        button.addChild(face);
        var caption = label(text, Std.int(height * 0.42), textColor, true);
        caption.x = (width - caption.width) / 2;
        caption.y = (height - caption.height) / 2;
        button.addChild(caption);
        button.x = x;
        button.y = y;
        button.buttonMode = true;
        button.mouseChildren = false;
        button.addEventListener(MouseEvent.ROLL_OVER, function(_) paint(lighter(color)));
        button.addEventListener(MouseEvent.ROLL_OUT, function(_) paint(color));
        button.addEventListener(MouseEvent.CLICK, function(_) ExternalInterface.call(call));
        card.addChild(button);
        return button;
    }

    static function lighter(color:Int):Int {
        var r = Std.int(Math.min(255, ((color >> 16) & 0xff) + 40));
        var g = Std.int(Math.min(255, ((color >> 8) & 0xff) + 40));
        var b = Std.int(Math.min(255, (color & 0xff) + 40));
        return (r << 16) | (g << 8) | b;
    }

    static function drawCard() {
        var g = card.graphics;
        // A soft dark rim, then the night-blue face.
        g.beginFill(0x0b1a33);
        g.drawRoundRect(-6, -6, CardWidth + 12, CardHeight + 12, 48, 48);
        g.endFill();
        var matrix = new Matrix();
        matrix.createGradientBox(CardWidth, CardHeight, Math.PI / 2);
        g.beginGradientFill(GradientType.LINEAR, [0x1f4e8c, 0x10284d], [1, 1], [0, 255], matrix);
        g.drawRoundRect(0, 0, CardWidth, CardHeight, 40, 40);
        g.endFill();
        // The emblem over the top edge.
        g.lineStyle(4, 0x0b1a33);
        g.beginFill(0xf2b632);
        g.drawCircle(CardWidth / 2, 0, 46);
        g.endFill();
        g.lineStyle();
        g.beginFill(0xc0392b);
        g.drawCircle(CardWidth / 2, 0, 26);
        g.endFill();
        // Stars around the card.
        for (star in [[-40, 60, 10], [CardWidth + 36, 90, 14], [-24, CardHeight - 50, 8],
                      [CardWidth + 20, CardHeight - 20, 10]]) {
            g.beginFill(0xf2b632);
            g.drawCircle(star[0], star[1], star[2]);
            g.endFill();
        }

        // English texts: the player brings no Chinese font of its own.
        var title = label("DEMO ONLINE", 40, 0xf4f8ff, true);
        title.x = (CardWidth - title.width) / 2;
        title.y = 64;
        card.addChild(title);
        var subtitle = label("GAME LAUNCHER  -  NEW SERVER OPEN", 18, 0xcfe0ff, false);
        subtitle.x = (CardWidth - subtitle.width) / 2;
        subtitle.y = 122;
        card.addChild(subtitle);

        button("PLAY", 200, 170, 240, 64, 0xf2b632, 0x3a2400, "end");
        var links = ["HOME", "RECHARGE", "FORUM", "SUPPORT"];
        for (i in 0...links.length) {
            button(links[i], 40 + i * 145, 270, 125, 44, 0x2d6cc0, 0xf4f8ff, "!" + (i + 1));
        }
        button("-", CardWidth - 92, 16, 34, 30, 0x2d6cc0, 0xf4f8ff, "minimal");
        button("x", CardWidth - 50, 16, 34, 30, 0xc0392b, 0xf4f8ff, "quit");
        var hint = label("White is see-through: the desktop below stays clickable", 14, 0x9fb6d9, false);
        hint.x = (CardWidth - hint.width) / 2;
        hint.y = CardHeight - 40;
        card.addChild(hint);
    }

    static function centre(_) {
        var stage = Lib.current.stage;
        card.x = Std.int((stage.stageWidth - CardWidth) / 2);
        card.y = Std.int((stage.stageHeight - CardHeight) / 2);
    }

    static function main() {
        var stage = Lib.current.stage;
        stage.scaleMode = StageScaleMode.NO_SCALE;
        stage.align = StageAlign.TOP_LEFT;
        card = new Sprite();
        drawCard();
        Lib.current.addChild(card);
        centre(null);
        stage.addEventListener(Event.RESIZE, centre);
    }
}
