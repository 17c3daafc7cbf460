import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;
import flash.net.URLRequestMethod;
import flash.utils.ByteArray;

// A game movie for the test of the movie's HTTP loads: one load after the other against the test's
// hosts (192.0.2.10 a game host, .11 with a policy file allowing every domain, .12 without one),
// each answered through the title suffix (command 6, which the client logs): "http ok NAME" or
// "http bad NAME: WHY", then "http done PASSED of ALL".
class OnlineHttpMovie {
    static inline var Size = 1048576;
    static var passed = 0;
    static var checks:Array<Void->Void>;
    static var total = 0;

    static function call(args:Array<Dynamic>) {
        var all:Array<Dynamic> = ["JsCallClient"];
        Reflect.callMethod(ExternalInterface, ExternalInterface.call, all.concat(args));
    }

    static function pattern(size:Int):ByteArray {
        var bytes = new ByteArray();
        for (i in 0...size) bytes.writeByte(((i * 7) + (i >> 8)) & 255);
        bytes.position = 0;
        return bytes;
    }

    static function samePattern(bytes:ByteArray, size:Int):String {
        if (bytes == null) return "no bytes";
        if (Std.int(bytes.length) != size) return "length " + bytes.length;
        for (i in 0...size) {
            if (bytes[i] != (((i * 7) + (i >> 8)) & 255)) return "byte " + i + " differs";
        }
        return null;
    }

    static function report(name:String, problem:String) {
        if (problem == null) {
            passed++;
            call(["6", "http ok " + name]);
        } else {
            call(["6", "http bad " + name + ": " + problem]);
        }
        next();
    }

    static function next() {
        if (checks.length == 0) {
            call(["6", "http done " + passed + " of " + total]);
            return;
        }
        checks.shift()();
    }

    static function load(request:URLRequest, done:ByteArray->String->Void) {
        var loader = new URLLoader();
        loader.dataFormat = URLLoaderDataFormat.BINARY;
        loader.addEventListener(Event.COMPLETE, function(_) done(loader.data, null));
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) done(null, "io error " + e.text));
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent) done(null, "security error " + e.text));
        loader.load(request);
    }

    static function expectPattern(name:String, url:String) {
        checks.push(function() load(new URLRequest(url), function(bytes, error) {
            report(name, error != null ? error : samePattern(bytes, Size));
        }));
    }

    static function expectEcho(name:String, url:String) {
        checks.push(function() {
            var request = new URLRequest(url);
            request.method = URLRequestMethod.POST;
            request.contentType = "application/octet-stream";
            request.data = pattern(Size);
            load(request, function(bytes, error) report(name, error != null ? error : samePattern(bytes, Size)));
        });
    }

    static function expectRefused(name:String, url:String) {
        checks.push(function() load(new URLRequest(url), function(bytes, error) {
            report(name, error != null ? null : "loaded " + (bytes == null ? 0 : bytes.length) + " bytes");
        }));
    }

    static function main() {
        checks = [];
        expectPattern("get-game", "http://192.0.2.10/bytes/" + Size);
        expectPattern("get-policy", "http://192.0.2.11/bytes/" + Size);
        expectEcho("post-game", "http://192.0.2.10/echo");
        expectEcho("post-policy", "http://192.0.2.11/echo");
        expectRefused("get-nopolicy", "http://192.0.2.12/bytes/10");
        expectRefused("redirect-nopolicy", "http://192.0.2.11/redirect/302?http://192.0.2.12/bytes/10");
        total = checks.length;
        // The checks start with the game parameters, once the window is there to log them.
        ExternalInterface.addCallback("_InitGameParams", function(text:String) next());
    }
}
