import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.external.ExternalInterface;
import flash.net.URLLoader;
import flash.net.URLLoaderDataFormat;
import flash.net.URLRequest;

// The movie of the HTTP load bench: "TestLoad(url)" loads the address as bytes and answers with
// "loaded(length)", or "failed(why)".
class HttpBenchMovie {
    static function main() {
        ExternalInterface.addCallback("TestLoad", function(url:String) {
            var loader = new URLLoader();
            loader.dataFormat = URLLoaderDataFormat.BINARY;
            loader.addEventListener(Event.COMPLETE, function(_) ExternalInterface.call("loaded", loader.data.length));
            loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) ExternalInterface.call("failed", e.text));
            loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(e:SecurityErrorEvent) ExternalInterface.call("failed", e.text));
            loader.load(new URLRequest(url));
        });
        ExternalInterface.call("ready");
    }
}
