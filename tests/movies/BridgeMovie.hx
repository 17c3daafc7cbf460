import flash.Lib;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.Socket;

// Drives the host through every channel a game movie uses. Everything the movie learns goes back
// through JsCallClient with a command number from 90 on, so the host's tests can read it.
class BridgeMovie {
    static var frames = 0;
    static var socket:Socket;
    static var received = "";

    static function report(args:Array<Dynamic>) {
        var all:Array<Dynamic> = ["JsCallClient"];
        Reflect.callMethod(ExternalInterface, ExternalInterface.call, all.concat(args));
    }

    static function main() {
        Lib.current.addEventListener(Event.ENTER_FRAME, function(_) frames++);
        // A red square in the middle shows that the movie is painted.
        Lib.current.graphics.beginFill(0xff0000);
        Lib.current.graphics.drawRect(110, 70, 100, 100);
        Lib.current.graphics.endFill();
        ExternalInterface.addCallback("ClientCallJs", function(a:Dynamic, b:Dynamic, c:Dynamic, d:Dynamic, e:Dynamic) {
            var all:Array<Dynamic> = ["90"];
            report(all.concat([a, b, c, d, e].filter(function(v) return v != null)));
        });
        ExternalInterface.addCallback("_InitGameParams", function(text:String) report(["91", text]));
        ExternalInterface.addCallback("TestDrive", drive);
        // Every argument kind: strings with reserved characters, a number, an empty string.
        report(["6", "a<b&c\"d'e", 7, "", "tail"]);
    }

    static function drive(what:String, ?a:String, ?b:String, ?c:String) {
        switch (what) {
            case "frames":
                report(["94", Std.string(frames)]);
            case "fscommand":
                flash.Lib.fscommand(a, b);
            case "socket":
                openSocket(a, Std.parseInt(b), c);
            case "fetch":
                fetch(a, Std.parseInt(b));
            case "navigate":
                flash.Lib.getURL(new flash.net.URLRequest(a), b);
            case "named":
                ExternalInterface.call(a, b);
        }
    }

    // Counts the bytes a server sends until it closes; reports the count.
    static function fetch(host:String, port:Int) {
        var count = 0;
        var sink = new flash.utils.ByteArray();
        var counting = new Socket();
        counting.addEventListener(ProgressEvent.SOCKET_DATA, function(_) {
            count += counting.bytesAvailable;
            sink.clear();
            counting.readBytes(sink);
        });
        counting.addEventListener(Event.CLOSE, function(_) report(["95", Std.string(count)]));
        counting.addEventListener(IOErrorEvent.IO_ERROR, function(e) report(["93", "io"]));
        counting.connect(host, port);
    }

    static function openSocket(host:String, port:Int, payload:String) {
        received = "";
        socket = new Socket();
        socket.addEventListener(Event.CONNECT, function(_) {
            socket.writeUTFBytes(payload);
            socket.flush();
        });
        socket.addEventListener(ProgressEvent.SOCKET_DATA, function(_) {
            received += socket.readUTFBytes(socket.bytesAvailable);
        });
        socket.addEventListener(Event.CLOSE, function(_) report(["92", received]));
        socket.addEventListener(IOErrorEvent.IO_ERROR, function(e) report(["93", "io"]));
        socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e) report(["93", "security"]));
        socket.connect(host, port);
    }
}
