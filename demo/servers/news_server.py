#!/usr/bin/env python3
"""The demo game server: a line of "online" news every few seconds to each connected game.

    news_server.py --port PORT [--host 127.0.0.1] [--interval SECONDS]

It answers a Flash socket policy request ("<policy-file-request/>" and a zero byte) on its own
port with a policy allowing that port to every domain, as game servers commonly do. Any other
first bytes start the news: one line at once, then one every INTERVAL seconds.
"""
import argparse
import asyncio
import signal
import time

POLICY_REQUEST = b"<policy-file-request/>\0"
NEWS = [
    "welcome to the online demo",
    "the castle gate opens at dusk",
    "double gems in level 1 this hour",
    "a new hero joined the server",
    "maintenance tonight: none planned",
]


def policy(port):
    return (
        '<?xml version="1.0"?><cross-domain-policy>'
        f'<allow-access-from domain="*" to-ports="{port}"/>'
        "</cross-domain-policy>\0"
    ).encode()


async def serve_client(reader, writer, port, interval):
    try:
        first = await reader.read(len(POLICY_REQUEST))
        if not first:
            return
        if POLICY_REQUEST.startswith(first) and len(first) < len(POLICY_REQUEST):
            first += await reader.readexactly(len(POLICY_REQUEST) - len(first))
        if first == POLICY_REQUEST:
            writer.write(policy(port))
            await writer.drain()
            return
        number = 0
        while True:
            line = f"[{time.strftime('%H:%M:%S')}] #{number + 1} {NEWS[number % len(NEWS)]}\n"
            writer.write(line.encode())
            await writer.drain()
            number += 1
            await asyncio.sleep(interval)
    except (ConnectionError, asyncio.IncompleteReadError):
        pass
    finally:
        writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--interval", type=float, default=3.0)
    args = parser.parse_args()
    server = await asyncio.start_server(
        lambda r, w: serve_client(r, w, args.port, args.interval), args.host, args.port
    )
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for number in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(number, stop.set)
    print(f"news on {args.host}:{args.port}", flush=True)
    async with server:
        await stop.wait()


if __name__ == "__main__":
    asyncio.run(main())
