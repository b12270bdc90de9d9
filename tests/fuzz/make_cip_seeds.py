#!/usr/bin/env python3
"""Writes the seed corpus of the cip_* fuzz targets: replies shaped as adapters send them.

Run it from anywhere; it replaces the files it writes under corpus/cip_*/ and leaves others.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def encap(command, data, session=0, status=0, context=b"qx40917\0"):
    return struct.pack("<HHII8sI", command, len(data), session, status, context, 0) + data


def cpf(*items):
    out = struct.pack("<H", len(items))
    for item_type, body in items:
        out += struct.pack("<HH", item_type, len(body)) + body
    return out


def sockaddr(address, port):
    return struct.pack(">hHI8x", 2, port, address)


def identity(vendor=0x0001, device_type=0x000C, code=0x0065, major=2, minor=3, status=0x0030,
             serial=0x12345678, name=b"Sample adapter"):
    return struct.pack("<HHHBBHIB", vendor, device_type, code, major, minor, status, serial, len(name)) + name


def identity_item(address=0x7F00004D, state=3, **kw):
    return struct.pack("<H", 1) + sockaddr(address, 44818) + identity(**kw) + bytes([state])


def mr(service, general=0, additional=(), data=b""):
    return bytes([service | 0x80, 0, general, len(additional)]) + b"".join(
        struct.pack("<H", w) for w in additional) + data


def rr(reply, *extra_items):
    return struct.pack("<IH", 0, 0) + cpf((0x0000, b""), (0x00B2, reply), *extra_items)


def fo_success(ot=0x10020001, to=0x2003F001, serial=0x1234, vendor=0xFFFE, orig=0x40917001,
               ot_api=100000, to_api=100000, app=b""):
    return struct.pack("<IIHHIII", ot, to, serial, vendor, orig, ot_api, to_api) + bytes([len(app) // 2, 0]) + app


def fo_failure(serial=0x1234, vendor=0xFFFE, orig=0x40917001, remaining=0):
    return struct.pack("<HHIBB", serial, vendor, orig, remaining, 0)


def io(connection_id=0x2003F001, encap_seq=7, seq_count=7, data=b"\x11\x22\x33\x44"):
    return cpf((0x8002, struct.pack("<II", connection_id, encap_seq)), (0x00B1, struct.pack("<H", seq_count) + data))


# Identity of Get_Attributes_All, ListIdentity replies and their items.
opener_like = dict(vendor=1, device_type=12, code=65001, major=2, minor=3, serial=0x00BC614E,
                   name=b"OpENer PC")
write("cip_identity", "sample", identity())
write("cip_identity", "opener-like", identity(**opener_like))
write("cip_identity", "empty-name", identity(name=b""))
write("cip_identity", "long-name", identity(name=b"N" * 255))
write("cip_identity", "trailing-attributes", identity() + b"\x01\x00\x00\x00\x00")
write("cip_identity", "cut-in-serial", identity()[:12])

li = identity_item(**opener_like)
write("cip_list_identity", "reply", encap(0x0063, cpf((0x000C, li))))
write("cip_list_identity", "reply-no-state", encap(0x0063, cpf((0x000C, li[:-1]))))
write("cip_list_identity", "reply-two-items", encap(0x0063, cpf((0x000C, li), (0x0086, b"\x01\x00"))))
write("cip_list_identity", "reply-name-33", encap(0x0063, cpf((0x000C, identity_item(name=b"x" * 33)))))
write("cip_list_identity", "reply-length-past-end", encap(0x0063, cpf((0x000C, li)))[:-5])
write("cip_list_identity", "item-body", li)
write("cip_list_identity", "no-items", encap(0x0063, cpf()))

# Encapsulation: sessions, SendRRData replies, errors.
write("cip_encapsulation", "register-session", encap(0x0065, struct.pack("<HH", 1, 0), session=0x0A0B0C0D))
write("cip_encapsulation", "register-refused", encap(0x0065, struct.pack("<HH", 1, 0), status=0x0069))
write("cip_encapsulation", "rr-identity", encap(0x006F, rr(mr(0x01, data=identity())), session=7))
write("cip_encapsulation", "rr-forward-open-sockaddr",
      encap(0x006F, rr(mr(0x54, data=fo_success()), (0x8001, sockaddr(0x7F00004D, 2222))), session=7))
write("cip_encapsulation", "rr-unsupported-command", encap(0x006F, b"", status=0x0001))
write("cip_encapsulation", "header-only", encap(0x0004, b""))
write("cip_encapsulation", "header-length-65535", encap(0x006F, b"")[:2] + b"\xff\xff" + encap(0x006F, b"")[4:])
write("cip_encapsulation", "cpf-17-items", encap(0x006F, struct.pack("<IH", 0, 0) + cpf(*[(0, b"")] * 17)))

# Message Router replies and the assembly size.
write("cip_message_router", "assembly-size", mr(0x0E, data=struct.pack("<H", 32)))
write("cip_message_router", "attribute-not-supported", mr(0x0E, general=0x14))
write("cip_message_router", "path-destination-unknown", mr(0x0E, general=0x05, additional=(0x0000,)))
write("cip_message_router", "identity", mr(0x01, data=identity(**opener_like)))
write("cip_message_router", "forward-close", mr(0x4E, data=struct.pack("<HHIBB", 0x1234, 0xFFFE, 0x40917001, 0, 0)))
write("cip_message_router", "additional-past-end", mr(0x0E, general=0x01, additional=(0x0109,))[:-1] + b"\x05")

# Forward_Open and Large_Forward_Open replies: accepted, and refused as adapters refuse.
write("cip_forward_open", "accepted", mr(0x54, data=fo_success()))
write("cip_forward_open", "accepted-large", mr(0x5B, data=fo_success()))
write("cip_forward_open", "accepted-app-reply", mr(0x54, data=fo_success(app=b"\x01\x02\x03\x04")))
for name, ext in [("invalid-ot-size", (0x0127,)), ("invalid-to-size", (0x0128,)),
                  ("connection-size-expected", (0x0109, 0x0024)), ("vendor-or-product-mismatch", (0x0114,)),
                  ("revision-mismatch", (0x0116,)), ("invalid-configuration-size", (0x0129,)),
                  ("invalid-connection-point", (0x012A,)), ("invalid-consuming-path", (0x0117,)),
                  ("connection-in-use", (0x0100,)), ("out-of-connections", (0x0113,))]:
    write("cip_forward_open", "refused-" + name, mr(0x54, general=0x01, additional=ext, data=fo_failure()))
write("cip_forward_open", "refused-path-error", mr(0x54, general=0x04, data=fo_failure(remaining=3)))
write("cip_forward_open", "refused-without-data", mr(0x54, general=0x08))
write("cip_forward_open", "accepted-cut", mr(0x54, data=fo_success())[:20])

# Class 1 packets.
write("cip_io", "to-data", io())
write("cip_io", "to-run-idle", io(data=b"\x01\x00\x00\x00" + bytes(range(16))))
write("cip_io", "heartbeat", io(data=b""))
write("cip_io", "largest-data", io(data=bytes(1500 - 22)))
write("cip_io", "item-length-past-end", io()[:-2])
write("cip_io", "three-items", cpf((0x8002, struct.pack("<II", 1, 2)), (0x00B1, b"\x02\x00\xaa"), (0x00B1, b"\x03\x00")))
