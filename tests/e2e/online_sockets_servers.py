#!/usr/bin/env python3
"""The game servers of the online sockets test, on the documentation addresses of the test's
network namespace. Prints "ready" once all listen, then one line per connection:
"HOST:PORT policy" for a socket policy request, "HOST:PORT data" for anything else.

  192.0.2.10:843   socket policy allowing port 9000 only
  192.0.2.10:9000  echo        192.0.2.10:9001  echo        192.0.2.10:9002  echo
  192.0.2.11:9200  echo that answers the policy request itself (nothing on 192.0.2.11:843)
  127.0.0.1:9300   echo (a loopback service that is not the resource server)
"""
import asyncio
import sys

POLICY_REQUEST = b"<policy-file-request/>\0"


def policy(ports):
    return (
        "<cross-domain-policy>"
        f'<allow-access-from domain="*" to-ports="{ports}"/>'
        "</cross-domain-policy>\0"
    ).encode()


def report(host, port, what):
    print(f"{host}:{port} {what}", flush=True)


def echo(host, port, own_policy):
    async def serve(reader, writer):
        try:
            first = await reader.read(4096)
            if first.startswith(POLICY_REQUEST) and own_policy:
                report(host, port, "policy")
                writer.write(policy(port))
            else:
                report(host, port, "policy" if first.startswith(POLICY_REQUEST) else "data")
                while first:
                    writer.write(first)
                    await writer.drain()
                    first = await reader.read(4096)
            await writer.drain()
        except ConnectionError:
            pass
        finally:
            writer.close()

    return serve


async def master_policy(reader, writer):
    try:
        if await reader.read(len(POLICY_REQUEST)) == POLICY_REQUEST:
            report("192.0.2.10", 843, "policy")
            writer.write(policy("9000"))
            await writer.drain()
    finally:
        writer.close()


async def main():
    servers = [await asyncio.start_server(master_policy, "192.0.2.10", 843)]
    for host, port, own_policy in [
        ("192.0.2.10", 9000, False),
        ("192.0.2.10", 9001, False),
        ("192.0.2.10", 9002, False),
        ("192.0.2.11", 9200, True),
        ("127.0.0.1", 9300, False),
    ]:
        servers.append(await asyncio.start_server(echo(host, port, own_policy), host, port))
    print("ready", flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
