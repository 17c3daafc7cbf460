import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.Socket;

// Opens a socket to each test target once the game parameters arrive, sends a line and waits for
// it to come back; then puts every outcome into the window title (command 6):
// "sockets NAME=echo|closed|partial|io|security ...".
class OnlineSocketsMovie {
    static var targets:Array<Array<Dynamic>> = [
        ["policy843", "192.0.2.10", 9000],
        ["notCovered", "192.0.2.10", 9001],
        ["ownPolicy", "192.0.2.11", 9200],
        ["unlisted", "192.0.2.10", 9002],
        ["loopback", "127.0.0.1", 9300],
    ];
    static var results = new Map<String, String>();
    static var started = false;

    static function main() {
        ExternalInterface.addCallback("_InitGameParams", function(_) {
            if (!started) {
                started = true;
                for (target in targets) {
                    check(target[0], target[1], target[2]);
                }
            }
        });
    }

    static function check(name:String, host:String, port:Int) {
        var socket = new Socket();
        var sent = "ping " + name + " 你好\n";
        var got = "";
        socket.addEventListener(Event.CONNECT, function(_) {
            socket.writeUTFBytes(sent);
            socket.flush();
        });
        socket.addEventListener(ProgressEvent.SOCKET_DATA, function(_) {
            got += socket.readUTFBytes(socket.bytesAvailable);
            if (got == sent) {
                socket.close();
                done(name, "echo");
            }
        });
        socket.addEventListener(Event.CLOSE, function(_) done(name, got == "" ? "closed" : "partial"));
        socket.addEventListener(IOErrorEvent.IO_ERROR, function(_) done(name, "io"));
        socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) done(name, "security"));
        socket.connect(host, port);
    }

    static function done(name:String, outcome:String) {
        if (results.exists(name)) {
            return;
        }
        results.set(name, outcome);
        var line = [for (target in targets) if (results.exists(target[0])) target[0] + "=" + results.get(target[0])];
        if (line.length == targets.length) {
            ExternalInterface.call("JsCallClient", "6", "sockets " + line.join(" "));
        }
    }
}
