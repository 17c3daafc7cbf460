import flash.Lib;
import flash.display.Loader;
import flash.display.Sprite;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.Socket;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFormat;
import flash.utils.ByteArray;
import flash.utils.Endian;

// The demo game. It learns the local resource server's port from the game parameters, fetches its
// pictures and texts through that server (cache first, content server on a miss) and shows them,
// talks to the client through JsCallClient (title, client information, a revealed link button,
// function keys), keeps a socket to the demo game server (address "news" of the game parameters)
// showing its news lines, loads a text from the demo site over HTTP ("onlineText") and keeps a ball
// bouncing so that every screenshot shows it plays.
class DemoGame {
    static inline var Width = 960;
    static inline var Height = 600;
    static inline var PacketMagic:UInt = 0xCCEECCFF;
    static inline var CommandGetFile = 2;

    static var files = [
        "res/welcome.txt",
        "res/level1.dat",
        "res/news.txt",
        "res/pics/hero.png",
        "res/pics/gem.png",
        "res/pics/castle.png"
    ];

    static var params = new Map<String, String>();
    static var socket:Socket;
    static var greeted = false;
    static var incoming = new ByteArray();
    static var received = 0;
    static var failed = 0;
    static var started = false;

    static var status:TextField;
    static var texts:TextField;
    static var clientInfo:TextField;
    static var events:TextField;
    static var online:TextField;
    static var onlineText:TextField;
    static var newsLines:Array<String> = [];
    static var newsPending = "";
    static var pictures:Sprite;

    static function call(args:Array<Dynamic>) {
        var all:Array<Dynamic> = ["JsCallClient"];
        Reflect.callMethod(ExternalInterface, ExternalInterface.call, all.concat(args));
    }

    static function label(x:Float, y:Float, w:Float, h:Float, size:Int, color:Int):TextField {
        var field = new TextField();
        field.defaultTextFormat = new TextFormat("_sans", size, color);
        field.x = x;
        field.y = y;
        field.width = w;
        field.height = h;
        field.multiline = true;
        field.wordWrap = true;
        field.selectable = false;
        Lib.current.addChild(field);
        return field;
    }

    static function panel(x:Float, y:Float, w:Float, h:Float, color:Int) {
        var g = Lib.current.graphics;
        g.beginFill(color);
        g.drawRoundRect(x, y, w, h, 16, 16);
        g.endFill();
    }

    static function main() {
        var g = Lib.current.graphics;
        g.beginFill(0x1b2a41);
        g.drawRect(0, 0, Width, Height);
        g.endFill();
        g.beginFill(0x324a5f);
        g.drawRect(0, 0, Width, 56);
        g.endFill();
        panel(20, 76, 440, 190, 0x26384f);
        panel(480, 76, 460, 190, 0x26384f);
        panel(20, 286, 450, 150, 0x26384f);
        panel(480, 286, 460, 150, 0x26384f);

        label(24, 12, 600, 36, 24, 0xffd166).text = "Demo Online";
        status = label(560, 18, 390, 30, 14, 0xd8e2ec);
        status.text = "waiting for the game parameters";
        label(32, 82, 400, 22, 14, 0x9fb3c8).text = "Pictures from the resource server";
        pictures = new Sprite();
        pictures.x = 36;
        pictures.y = 120;
        Lib.current.addChild(pictures);
        label(492, 82, 400, 22, 14, 0x9fb3c8).text = "Texts from the resource server";
        texts = label(492, 108, 436, 150, 14, 0xffffff);
        label(32, 292, 400, 22, 14, 0x9fb3c8).text = "From the client";
        clientInfo = label(32, 318, 430, 50, 14, 0xffffff);
        clientInfo.text = "client information: asking";
        events = label(32, 372, 430, 56, 14, 0xffffff);
        events.text = "press F1-F12 or the right mouse button";
        label(492, 292, 436, 22, 14, 0x9fb3c8).text = "Online: the game server and the demo site";
        online = label(492, 314, 436, 64, 13, 0x06d6a0);
        online.text = "game server: waiting for the game parameters";
        onlineText = label(492, 380, 436, 52, 13, 0xffd166);
        onlineText.text = "demo site text: waiting for the game parameters";

        startBall();

        ExternalInterface.addCallback("_InitGameParams", onGameParams);
        ExternalInterface.addCallback("ClientCallJs", onClientEvent);
        // Function keys come to the movie from now on; then ask who we are.
        call(["3"]);
        call(["7"]);
    }

    // A ball bouncing along the bottom strip and a turning square beside it.
    static function startBall() {
        panel(20, 456, 920, 124, 0x0f1b2d);
        var ball = new Sprite();
        ball.graphics.beginFill(0xef476f);
        ball.graphics.drawCircle(0, 0, 22);
        ball.graphics.endFill();
        ball.x = 60;
        ball.y = 518;
        Lib.current.addChild(ball);
        var square = new Sprite();
        square.graphics.beginFill(0x06d6a0);
        square.graphics.drawRect(-20, -20, 40, 40);
        square.graphics.endFill();
        square.x = 890;
        square.y = 518;
        Lib.current.addChild(square);
        var dx = 6.0;
        var t = 0.0;
        Lib.current.addEventListener(Event.ENTER_FRAME, function(_) {
            ball.x += dx;
            if (ball.x > 840 || ball.x < 50) {
                dx = -dx;
            }
            t += 0.15;
            ball.y = 518 - Math.abs(Math.sin(t)) * 36;
            square.rotation += 5;
        });
    }

    static function onGameParams(text:String) {
        for (pair in text.split("&")) {
            var at = pair.indexOf("=");
            if (at > 0) {
                params.set(pair.substr(0, at), pair.substr(at + 1));
            }
        }
        var host = params.exists("host") ? params.get("host") : "127.0.0.1";
        var port = Std.parseInt(params.get("connectPort"));
        if (port == null || started) {
            status.text = "no connectPort in the game parameters";
            return;
        }
        started = true;
        status.text = "connecting to " + host + ":" + port;
        connect(host, port);
        connectNews(params.get("news"));
        loadOnlineText(params.get("onlineText"));
    }

    // The game server's news: one line every few seconds; the last three are shown.
    static function connectNews(address:String) {
        var at = address == null ? -1 : address.lastIndexOf(":");
        if (at < 0) {
            online.text = "game server: no \"news\" address in the game parameters";
            return;
        }
        var host = address.substr(0, at);
        var port = Std.parseInt(address.substr(at + 1));
        var news = new Socket();
        var heard = false;
        online.text = "game server: connecting to " + address;
        news.addEventListener(Event.CONNECT, function(_) {
            news.writeUTFBytes("hello\n");
            news.flush();
        });
        news.addEventListener(ProgressEvent.SOCKET_DATA, function(_) {
            heard = true;
            newsPending += news.readUTFBytes(news.bytesAvailable);
            var lines = newsPending.split("\n");
            newsPending = lines.pop();
            for (line in lines) {
                newsLines.push(line);
            }
            newsLines = newsLines.slice(-3);
            online.text = newsLines.join("\n");
        });
        news.addEventListener(Event.CLOSE, function(_) {
            online.text = heard ? newsLines.join("\n") + "\n(the game server closed the connection)"
                : "game server " + address + ": refused or closed (see the client's log)";
        });
        news.addEventListener(IOErrorEvent.IO_ERROR, function(_) online.text = "game server " + address + ": cannot connect");
        news.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) online.text = "game server " + address + ": not allowed");
        news.connect(host, port);
    }

    static function loadOnlineText(address:String) {
        if (address == null) {
            onlineText.text = "demo site text: no \"onlineText\" address in the game parameters";
            return;
        }
        var loader = new URLLoader();
        onlineText.text = "demo site text: loading " + address;
        loader.addEventListener(Event.COMPLETE, function(_) onlineText.text = "demo site: " + StringTools.trim(loader.data));
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) onlineText.text = "demo site text not loaded (" + e.text + ")");
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent) onlineText.text = "demo site text not allowed (" + e.text + ")");
        loader.load(new URLRequest(address));
    }

    static function onClientEvent(event:Dynamic, ?a:Dynamic, ?b:Dynamic, ?c:Dynamic) {
        var values = [a, b, c].filter(function(v) return v != null).map(Std.string);
        switch (Std.string(event)) {
            case "5":
                clientInfo.text = "adapter " + values[0] + "   public address " + values[1]
                    + "   from " + (values.length > 2 ? values[2] : "-");
            case "6":
                events.text = "function key F" + (Std.parseInt(values[0]) + 1) + " pressed";
            case "2":
                events.text = "right button down at " + values.join(",");
            case "3":
                events.text = "right button up at " + values.join(",");
            default:
                events.text = "event " + Std.string(event) + ": " + values.join(",");
        }
    }

    static function connect(host:String, port:Int) {
        socket = new Socket();
        socket.endian = Endian.LITTLE_ENDIAN;
        incoming.endian = Endian.LITTLE_ENDIAN;
        socket.addEventListener(Event.CONNECT, function(_) {
            socket.writeUTFBytes("ZRQM");
            socket.flush();
        });
        socket.addEventListener(ProgressEvent.SOCKET_DATA, function(_) onData());
        socket.addEventListener(Event.CLOSE, function(_) status.text = "the resource server closed the connection");
        socket.addEventListener(IOErrorEvent.IO_ERROR, function(_) status.text = "cannot reach " + host + ":" + port);
        socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) status.text = "socket refused");
        socket.connect(host, port);
    }

    static function requestFiles() {
        for (i in 0...files.length) {
            var body = new ByteArray();
            body.endian = Endian.LITTLE_ENDIAN;
            body.writeByte(CommandGetFile);
            body.writeInt(i);
            body.writeInt(0);
            body.writeInt(0);
            writeString(body, "demo");
            writeString(body, files[i]);
            socket.writeUnsignedInt(PacketMagic);
            socket.writeUnsignedInt(body.length);
            socket.writeBytes(body);
        }
        socket.flush();
        status.text = "asked for " + files.length + " files";
    }

    static function writeString(out:ByteArray, text:String) {
        var bytes = new ByteArray();
        bytes.writeUTFBytes(text);
        out.writeShort(bytes.length);
        out.writeBytes(bytes);
        out.writeByte(0);
    }

    static function readString(from:ByteArray):String {
        var length = from.readUnsignedShort();
        var text = from.readUTFBytes(length);
        if (from.bytesAvailable > 0) {
            from.readUnsignedByte();
        }
        return text;
    }

    static function onData() {
        // Append what arrived behind what is still unread.
        var keep = new ByteArray();
        keep.endian = Endian.LITTLE_ENDIAN;
        if (incoming.bytesAvailable > 0) {
            incoming.readBytes(keep);
        }
        socket.readBytes(keep, keep.length);
        incoming = keep;
        incoming.position = 0;

        if (!greeted) {
            if (incoming.bytesAvailable < 4) {
                return;
            }
            if (incoming.readUTFBytes(4) != "ZHZX") {
                status.text = "unexpected greeting";
                socket.close();
                return;
            }
            greeted = true;
            requestFiles();
        }
        while (incoming.bytesAvailable >= 8) {
            var start = incoming.position;
            var magic = incoming.readUnsignedInt();
            var length = incoming.readUnsignedInt();
            if (magic != PacketMagic) {
                status.text = "garbage from the resource server";
                socket.close();
                return;
            }
            if (incoming.bytesAvailable < length) {
                incoming.position = start;
                return;
            }
            var body = new ByteArray();
            body.endian = Endian.LITTLE_ENDIAN;
            incoming.readBytes(body, 0, length);
            onPacket(body);
        }
    }

    static function onPacket(body:ByteArray) {
        if (body.readUnsignedByte() != CommandGetFile) {
            return;
        }
        var index = body.readInt();
        body.readInt();
        body.readInt();
        readString(body);
        var ok = body.readUnsignedByte() == 0;
        var size = body.readInt();
        var name = files[index];
        if (ok) {
            var content = new ByteArray();
            if (size > 0) {
                body.readBytes(content, 0, size);
            }
            received++;
            show(name, content);
        } else {
            failed++;
            texts.appendText(name + ": failed (" + readString(body) + ")\n");
            fileDone();
        }
        status.text = received + " of " + files.length + " files received"
            + (failed > 0 ? ", " + failed + " failed" : "");
    }

    // A file counts once it is on the screen (pictures decode asynchronously).
    static var shown = 0;

    static function fileDone() {
        shown++;
        if (shown == files.length) {
            allReceived();
        }
    }

    static function show(name:String, content:ByteArray) {
        if (StringTools.endsWith(name, ".png")) {
            var slot = pictures.numChildren;
            var holder = new Sprite();
            holder.x = slot * 136;
            pictures.addChild(holder);
            var loader = new Loader();
            loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(_) fileDone());
            loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) fileDone());
            loader.loadBytes(content);
            holder.addChild(loader);
            var caption = new TextField();
            caption.defaultTextFormat = new TextFormat("_sans", 12, 0xd8e2ec);
            caption.y = 104;
            caption.width = 130;
            caption.height = 20;
            caption.selectable = false;
            caption.text = name.substr(name.lastIndexOf("/") + 1) + " " + content.length + " B";
            holder.addChild(caption);
        } else {
            var text = content.readUTFBytes(content.length);
            if (StringTools.endsWith(name, ".dat")) {
                // key=value lines
                text = [for (line in text.split("\n")) if (line != "") StringTools.replace(line, "=", ": ")].join(", ");
            }
            texts.appendText(StringTools.trim(text) + "\n");
            fileDone();
        }
    }

    static function allReceived() {
        status.text = received + " of " + files.length + " files shown";
        call(["6", "资源 " + received + "/" + files.length + " 已载入"]);
        // The demo site's news page behind the hidden "新消息" button.
        var cdn = params.get("cdnUrl");
        if (cdn != null) {
            var site = cdn.substr(0, cdn.indexOf("/", cdn.indexOf("//") + 2) + 1);
            call(["8", site + "news.html"]);
        }
    }
}
