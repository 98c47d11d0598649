#!/usr/bin/env python3
"""Writes the generated seeds of fuzz_picture, fuzz_csv and fuzz_settings beside this
script: small, real files of each kind the readers meet. (small.jpg and small.ico were
written by Qt's own encoders, which Python lacks here.)"""
import os, struct, zlib

here = os.path.dirname(os.path.abspath(__file__))

def put(target, name, data):
    os.makedirs(os.path.join(here, target), exist_ok=True)
    with open(os.path.join(here, target, name), 'wb') as f:
        f.write(data)

W, H = 4, 3

def dib(width=W, height=H, bits=24):
    stride = (width * bits + 31) // 32 * 4
    rows = b''.join(bytes((x * 60 % 256, y * 80 % 256, 200)) * 1 for y in range(height) for x in range(width))
    body = b''
    for y in range(height):
        row = b''.join(bytes((x * 60 % 256, y * 80 % 256, 200)) for x in range(width))
        body += row + b'\0' * (stride - len(row))
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(body), 0, 0, 0, 0) + body

def bmp():
    d = dib()
    return b'BM' + struct.pack('<IHHI', 14 + len(d), 0, 0, 54) + d

def png():
    raw = b''.join(b'\0' + b''.join(bytes((x * 60, y * 80, 200)) for x in range(W)) for y in range(H))
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))

def wmf_record(function, params=b''):
    return struct.pack('<IH', (6 + len(params)) // 2, function) + params

def wmf(records, placeable=True):
    body = b''.join(records) + wmf_record(0)
    largest = max(struct.unpack('<I', r[:4])[0] for r in records)
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, (18 + len(body)) // 2, 2, largest, 0)
    if not placeable:
        return header + body
    ph = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 100, 50, 96, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack('<H', ph[i:i + 2])[0]
    return ph + struct.pack('<H', checksum) + header + body

def wmf_drawing():
    return [
        wmf_record(0x020B, struct.pack('<hh', 0, 0)),            # SETWINDOWORG
        wmf_record(0x020C, struct.pack('<hh', 50, 100)),         # SETWINDOWEXT
        wmf_record(0x02FC, struct.pack('<HIH', 0, 0x0000FF, 0)), # CREATEBRUSHINDIRECT
        wmf_record(0x012D, struct.pack('<H', 0)),                # SELECTOBJECT
        wmf_record(0x02FA, struct.pack('<HhhI', 0, 2, 0, 0xFF0000)),  # CREATEPENINDIRECT
        wmf_record(0x012D, struct.pack('<H', 1)),
        wmf_record(0x041B, struct.pack('<hhhh', 40, 90, 10, 10)),  # RECTANGLE
        wmf_record(0x0418, struct.pack('<hhhh', 45, 60, 5, 40)),   # ELLIPSE
        wmf_record(0x0324, struct.pack('<h', 3) + struct.pack('<6h', 5, 5, 50, 45, 95, 5)),  # POLYGON
        wmf_record(0x0521, struct.pack('<h', 2) + b'Hi' + struct.pack('<hh', 20, 10)),  # TEXTOUT
        wmf_record(0x0F43, struct.pack('<IH8h', 0x00CC0020, 0, H, W, 0, 0, 20, 30, 25, 60) + dib()),  # STRETCHDIB
    ]

def emf_record(kind, body=b''):
    return struct.pack('<II', kind, 8 + len(body)) + body

def emf():
    d = dib()
    stretch = struct.pack('<4i6iIIIIIIii', 0, 0, 99, 49, 10, 10, 0, 0, W, H, 80, 40, 120, len(d) - 40,
                          0, 0x00CC0020, 40, 30) + d
    records = [
        emf_record(39, struct.pack('<IIII', 1, 0, 0x0000FF, 0)),  # CREATEBRUSHINDIRECT
        emf_record(37, struct.pack('<I', 1)),                     # SELECTOBJECT
        emf_record(43, struct.pack('<4i', 10, 10, 90, 40)),       # RECTANGLE
        emf_record(42, struct.pack('<4i', 20, 5, 80, 45)),        # ELLIPSE
        emf_record(54, struct.pack('<2i', 95, 45)),               # LINETO
        emf_record(81, stretch),                                  # STRETCHDIBITS
        emf_record(14, struct.pack('<III', 0, 16, 20)),           # EOF
    ]
    body = b''.join(records)
    header = struct.pack('<II4i4iIIIIHHII4i', 1, 88, 0, 0, 99, 49, 0, 0, 2646, 1323,
                         0x464D4520, 0x10000, 88 + len(body), len(records) + 1, 2, 0, 0, 0,
                         1024, 768, 270, 203)
    return header + body

put('fuzz_picture', 'small.bmp', bmp())
put('fuzz_picture', 'small.png', png())
put('fuzz_picture', 'drawing.wmf', wmf(wmf_drawing()))
put('fuzz_picture', 'bare.wmf', wmf(wmf_drawing(), placeable=False))
put('fuzz_picture', 'drawing.emf', emf())

put('fuzz_csv', 'orders.csv', 'ORDER_NO,CUSTOMER,AMOUNT,DATE\n007,"Li, Wei",1234.50,2024-01-05\n'
    '008,张三,"1,234.50",2024-02-29\n009,"say ""hi""",-0.5,\n'.encode())
put('fuzz_csv', 'crlf.csv', b'\xef\xbb\xbfA;B\r\n1;2\r\n"x\r\ny";3\r\n')
put('fuzz_csv', 'ids.csv', 'ID,NAME\n110101199001011234,王五\n,\n'.encode())

put('fuzz_settings', 'placement.conf', b'[Form%5CTnqPreviewForm]\nXPosition=100\nYPosition=80\n'
    b'Width=800\nHeight=600\nMaximized=false\n\n[Form%5CTnqDesignerForm]\nGrayButtons=true\n')
put('fuzz_settings', 'huge.conf', b'[Form%5CTnqPreviewForm]\nXPosition=-2147483648\nYPosition=100000\n'
    b'Width=100000\nHeight=2147483647\nMaximized=0\n')
put('fuzz_settings', 'quoted.conf', b'[General]\nkey="a \\"quoted\\" value"\nlist=1, 2, 3\n'
    b'bytes=@ByteArray(\\0\\x1)\nvar=@Variant(\\0\\0\\0\\x7f)\n')
