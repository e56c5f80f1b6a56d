#!/usr/bin/python3
"""Sets the program's reader of picture files beside three others on a table of files made
afresh: ImageMagick 6 (convert), Pillow (the Debian python3-pil) and Qt's reader as any Qt program
uses it. Every format the program reads is there, whole and damaged (cut short, bytes changed,
headers that declare what their data cannot fill), with the forms other programs write, and
files of kinds the program does not open.

    /usr/bin/python3 tests/platform/gui/compare_picture_readers.py BUILD [FOLDER]

BUILD is a build folder holding tests/picture_verdict (cmake --build BUILD --target
picture_verdict); the files are made in FOLDER (a new temporary folder by default) and stay
there. A reader's verdict is "read" or "refused"; one that shows a picture but says the data is
damaged or cut short refused it. Where two of the three agree, theirs is the majority verdict,
and where the majority read the file, the program's pixels must match those of two readers that
read it (each channel within 3 levels where a pixel is not transparent, its opacity within 1).
Printed: a line for each file, each place where the program goes against the majority, with the
documented reason where there is one, and the counts. Exits with 1 when a disagreement has no
documented reason.
"""

import io
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

from PIL import Image

# ---- Files ---------------------------------------------------------------------------------------

FILES = []  # (name, bytes)


def add(name, data):
    FILES.append((name, bytes(data)))


def rng(seed):
    return random.Random(seed)


def picture(width, height, mode='RGB', seed=1, alpha=False):
    """A picture of gradients, flat areas and noise, in the given Pillow mode."""
    r = rng(seed)
    im = Image.new('RGBA', (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            if y < height // 4:
                c = (40, 90, 200)
            else:
                c = (x * 255 // max(1, width - 1), y * 255 // max(1, height - 1), r.randrange(256))
            a = 255 if not alpha else (0 if (x + y) % 7 == 0 else (x * 255 // max(1, width - 1)))
            px[x, y] = c + (a,)
    if mode == 'RGBA':
        return im
    if mode == 'P':
        return im.convert('RGB').quantize(colors=16)
    return im.convert(mode)


def saved(im, fmt, **options):
    out = io.BytesIO()
    im.save(out, fmt, **options)
    return out.getvalue()


def convert(args, data=None):
    """ImageMagick's convert, from a picture of Pillow's (or bytes) to the format it names."""
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, 'in.png')
        with open(src, 'wb') as f:
            f.write(data if data is not None else b'')
        out = subprocess.run(['convert', src] + args, capture_output=True)
        if out.returncode != 0:
            raise RuntimeError(out.stderr.decode())
        return out.stdout


def cut(data, size):
    return data[:max(0, size)]


def flipped(data, at, value=None):
    b = bytearray(data)
    b[at] = (b[at] ^ 0xFF) if value is None else value
    return bytes(b)


def damaged_variants(name, data, start):
    """Cut short at a few places after the header, and a byte of the data changed."""
    stem, ext = os.path.splitext(name)
    size = len(data)
    for frac in (0.5, 0.9):
        add(f'{stem}-cut-{int(frac * 100)}{ext}', cut(data, start + int((size - start) * frac)))
    add(f'{stem}-cut-last-byte{ext}', cut(data, size - 1))
    add(f'{stem}-cut-in-header{ext}', cut(data, min(start, size) // 2))


# ---- PNG

def make_png():
    for mode, size in (('RGB', (40, 30)), ('RGBA', (33, 17)), ('L', (16, 16)), ('LA', (20, 10)),
                       ('P', (24, 24)), ('1', (19, 7))):
        im = picture(*size, mode='RGBA' if mode in ('RGBA', 'LA') else 'RGB', alpha=mode in ('RGBA', 'LA'))
        add(f'png-{mode.lower()}-{size[0]}x{size[1]}.png', saved(im.convert(mode), 'PNG'))
    png = convert(['-depth', '16', 'PNG48:-'], saved(picture(25, 25), 'PNG'))
    add('png-16-bit-25x25.png', png)
    add('png-interlaced-31x29.png', convert(['-interlace', 'PNG', 'PNG:-'], saved(picture(31, 29), 'PNG')))
    add('png-palette-transparency-12x12.png', saved(picture(12, 12, 'P'), 'PNG', transparency=3))
    for width, height in ((1, 1), (1, 100), (100, 1)):
        for mode in ('RGB', 'RGBA'):
            im = picture(width, height, mode, alpha=mode == 'RGBA')
            add(f'png-{mode.lower()}-{width}x{height}.png', saved(im, 'PNG'))
    for form in ('PNG8', 'PNG24', 'PNG32', 'PNG64'):
        add(f'png-imagemagick-{form.lower()}-30x20.png',
            convert([f'{form}:-'], saved(picture(30, 20, 'RGBA', alpha=True), 'PNG')))
    add('png-optimized-40x40.png', saved(picture(40, 40), 'PNG', optimize=True))
    damaged_variants('png-rgba-33x17.png', saved(picture(33, 17, 'RGBA', alpha=True), 'PNG'), 33)
    damaged_variants('png-palette-24x24.png', saved(picture(24, 24, 'P'), 'PNG'), 33)
    base = saved(picture(64, 48, seed=5), 'PNG')
    damaged_variants('png-64x48.png', base, 33)
    add('png-64x48-without-its-end-chunk.png', cut(base, len(base) - 12))
    add('png-64x48-a-data-byte-changed.png', flipped(base, len(base) - 40))
    add('png-64x48-header-crc-changed.png', flipped(base, 29))
    add('png-declaring-9000-square.png', base[:16] + struct.pack('>II', 9000, 9000) + base[24:])


# ---- JPEG

def scan_header(data):
    p = 2
    while p + 4 <= len(data):
        if data[p] != 0xFF:
            raise ValueError('no marker')
        code = data[p + 1]
        length = data[p + 2] << 8 | data[p + 3]
        if code == 0xDA:
            return p
        p += 2 + length
    raise ValueError('no scan')


def with_scan_parameter(data, which, value):
    sos = scan_header(data)
    count = data[sos + 4]
    return flipped(data, sos + 5 + 2 * count + which, value)


def make_jpeg():
    im = picture(64, 48, seed=7)
    forms = {
        'baseline': saved(im, 'JPEG', quality=90),
        'baseline-444': saved(im, 'JPEG', quality=90, subsampling=0),
        'progressive': saved(im, 'JPEG', quality=85, progressive=True),
        'grey': saved(im.convert('L'), 'JPEG', quality=90),
        'cmyk': saved(im.convert('CMYK'), 'JPEG', quality=90),
        'optimized': saved(im, 'JPEG', quality=75, optimize=True),
        'arithmetic': convert(['-define', 'jpeg:arithmetic-coding=true', 'JPEG:-'], saved(im, 'PNG')),
        'restarts': convert(['-define', 'jpeg:restart-interval=1', 'JPEG:-'], saved(im, 'PNG')),
    }
    for form, data in forms.items():
        add(f'jpeg-{form}-64x48.jpg', data)
    for width, height in ((1, 1), (7, 5), (17, 33), (100, 3)):
        add(f'jpeg-{width}x{height}.jpg', saved(picture(width, height, seed=width), 'JPEG', quality=90))
    add('jpeg-422-64x48.jpg', saved(im, 'JPEG', quality=90, subsampling=1))
    add('jpeg-quality-10.jpg', saved(im, 'JPEG', quality=10))
    add('jpeg-quality-100.jpg', saved(im, 'JPEG', quality=100))
    add('jpeg-imagemagick-progressive.jpg', convert(['-interlace', 'JPEG', 'JPEG:-'], saved(im, 'PNG')))
    add('jpeg-imagemagick-grey.jpg', convert(['-colorspace', 'Gray', 'JPEG:-'], saved(im, 'PNG')))
    for form in ('baseline-444', 'cmyk', 'optimized', 'restarts'):
        damaged_variants(f'jpeg-{form}.jpg', forms[form], scan_header(forms[form]) + 14)
    base = forms['baseline']
    # A sequential scan's spectral selection and approximation as phones write them wrong.
    add('jpeg-baseline-scan-se-0.jpg', with_scan_parameter(base, 1, 0))
    add('jpeg-baseline-scan-ss-1.jpg', with_scan_parameter(base, 0, 1))
    add('jpeg-baseline-scan-ah-al-1.jpg', with_scan_parameter(base, 2, 0x11))
    add('jpeg-grey-scan-se-0.jpg', with_scan_parameter(forms['grey'], 1, 0))
    sos = scan_header(base)
    for form in ('baseline', 'progressive', 'arithmetic', 'grey'):
        damaged_variants(f'jpeg-{form}.jpg', forms[form], scan_header(forms[form]) + 14)
        data = forms[form]
        add(f'jpeg-{form}-cut-half-end-marker-put-back.jpg', cut(data, len(data) // 2) + b'\xff\xd9')
    add('jpeg-baseline-without-end-marker.jpg', cut(base, len(base) - 2))
    add('jpeg-baseline-trailing-bytes.jpg', base + b'EXTRA DATA')
    add('jpeg-baseline-a-data-byte-changed.jpg', flipped(base, sos + 40))
    add('jpeg-baseline-data-bytes-changed.jpg', flipped(flipped(base, sos + 100), sos + 200))
    restarts = forms['restarts']
    at = restarts.find(b'\xff\xd0', scan_header(restarts))
    add('jpeg-restart-marker-out-of-place.jpg', flipped(restarts, at + 1, 0xD3))
    add('jpeg-declaring-8192-square.jpg', declaring_jpeg(base, 8192, 8192))
    add('jpeg-declaring-9000-wide.jpg', declaring_jpeg(base, 9000, 48))
    add('jpeg-stray-bytes-before-scan.jpg', base[:sos] + b'\x01\x02\x03' + base[sos:])
    add('jpeg-only-start-marker.jpg', b'\xff\xd8')


def declaring_jpeg(data, width, height):
    p = 2
    while p + 4 <= len(data):
        code = data[p + 1]
        length = data[p + 2] << 8 | data[p + 3]
        if code in (0xC0, 0xC1, 0xC2):
            return data[:p + 5] + struct.pack('>HH', height, width) + data[p + 9:]
        p += 2 + length
    raise ValueError('no frame')


# ---- GIF

def lzw_gif(width, height, pixels, signature=b'GIF89a', screen=None):
    """A GIF of one frame whose data codes `pixels` pixels (clear codes keep the codes 3 bits)."""
    sw, sh = screen or (width, height)
    out = signature + struct.pack('<HH', sw, sh) + bytes([0x80, 0, 0, 0, 0, 0, 255, 0, 0])
    out += b'\x2c' + struct.pack('<HHHH', 0, 0, width, height) + bytes([0, 2])
    data, bits, count = bytearray(), 0, 0
    for code in [c for i in range(pixels) for c in ((4, 1) if i % 2 == 0 else (1,))] + [5]:
        bits |= code << count
        count += 3
        while count >= 8:
            data.append(bits & 255)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 255)
    for at in range(0, len(data), 255):
        chunk = data[at:at + 255]
        out += bytes([len(chunk)]) + chunk
    return out + b'\x00\x3b'


def make_gif():
    im = picture(40, 30, seed=3)
    add('gif-40x30.gif', saved(im.quantize(64), 'GIF'))
    add('gif-interlaced-40x30.gif', saved(im.quantize(64), 'GIF', interlace=True))
    add('gif-transparent-24x24.gif', saved(picture(24, 24, 'P'), 'GIF', transparency=2))
    frames = [picture(20, 20, seed=s).quantize(16) for s in range(3)]
    add('gif-animated-20x20.gif', saved(frames[0], 'GIF', save_all=True, append_images=frames[1:], duration=100))
    add('gif-imagemagick-40x30.gif', convert(['GIF:-'], saved(im, 'PNG')))
    base = saved(im.quantize(64), 'GIF')
    add('gif87a-40x30.gif', b'GIF87a' + base[6:])
    add('gif88a-40x30.gif', b'GIF88a' + base[6:])
    add('gif89b-40x30.gif', b'GIF89b' + base[6:])
    big = lzw_gif(8192, 4000, 1377)
    add('gif89b-declaring-8192-by-4000.gif', b'GIF89b' + big[6:])
    add('gif-frame-at-offset.gif', frame_at(lzw_gif(20, 10, 200, screen=(40, 30)), 10, 5))
    add('gif-one-pixel-of-8192-square.gif', lzw_gif(8192, 8192, 1))
    add('gif-frame-of-no-pixels.gif', lzw_gif(0, 0, 0, screen=(64, 64)))
    add('gif-frame-one-pixel-short.gif', lzw_gif(20, 10, 199))
    add('gif-screen-9000-square.gif', lzw_gif(10, 10, 100, screen=(9000, 9000)))
    damaged_variants('gif-40x30.gif', base, 13 + 3 * 64 + 10)
    for width, height in ((1, 1), (3, 100), (100, 3)):
        add(f'gif-{width}x{height}.gif', saved(picture(width, height, seed=width).quantize(8), 'GIF'))
    add('gif-imagemagick-transparent.gif', convert(['GIF:-'], saved(picture(16, 16, 'RGBA', alpha=True), 'PNG')))
    damaged_variants('gif-interlaced.gif', saved(im.quantize(64), 'GIF', interlace=True), 13 + 3 * 64 + 10)
    animated = saved(frames[0], 'GIF', save_all=True, append_images=frames[1:], duration=100)
    add('gif-animated-cut-in-second-frame.gif', cut(animated, len(animated) * 2 // 3))
    add('gif-40x30-without-trailer.gif', cut(base, len(base) - 1))


def frame_at(data, left, top):
    b = bytearray(data)
    b[19:23] = struct.pack('<HH', left, top)
    return bytes(b)


# ---- BMP

def bmp(width, height, bits, compression, palette, pixels, header=40, masks=None, offset=None, used=None,
        core=False):
    extra = b''
    if core:
        info = struct.pack('<IHHHH', 12, width & 0xFFFF, height & 0xFFFF, 1, bits)
        table = b''.join(struct.pack('<BBB', c & 255, c >> 8 & 255, c >> 16 & 255) for c in palette)
    else:
        info = struct.pack('<IiiHHIIiiII', header, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                           len(palette) if used is None else used, 0)
        if header == 40 and masks is not None:
            extra = b''.join(struct.pack('<I', m) for m in masks)
        elif header > 40:
            m = list(masks or []) + [0] * 4
            info += struct.pack('<4I', *m[:4])[:header - 40]
            info += b'\0' * (header - len(info))
        table = b''.join(struct.pack('<I', c) for c in palette)
    start = 14 + len(info) + len(extra) + len(table)
    off = start if offset is None else offset
    return b'BM' + struct.pack('<IHHI', start + len(pixels), 0, 0, off) + info + extra + table + pixels


def rows(width, height, bits, value):
    """Rows stored bottom-up (value(x, y) with y from the top), each padded to 4 bytes."""
    out = bytearray()
    for stored in range(height):
        y = height - 1 - stored
        row = bytearray()
        if bits < 8:
            acc, n = 0, 0
            for x in range(width):
                acc = acc << bits | value(x, y)
                n += bits
                if n == 8:
                    row.append(acc)
                    acc, n = 0, 0
            if n:
                row.append(acc << (8 - n))
        else:
            for x in range(width):
                v = value(x, y)
                row += v.to_bytes(bits // 8, 'little')
        row += b'\0' * (-len(row) % 4)
        out += row
    return bytes(out)


PALETTE = [0x336699, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000]


def rgb_value(x, y):
    return (x * 37 % 256) << 16 | (y * 53 % 256) << 8 | ((x * y) % 256)


def rle(rows_of_codes):
    return bytes(c for codes in rows_of_codes for c in codes)


def make_bmp():
    im = picture(37, 21, seed=11)
    for mode in ('1', 'L', 'P', 'RGB', 'RGBA'):
        add(f'bmp-pillow-{mode.lower()}-37x21.bmp', saved(im.convert(mode), 'BMP'))
    for form in ('BMP2', 'BMP3', 'BMP'):
        add(f'bmp-imagemagick-{form.lower()}-37x21.bmp', convert([f'{form}:-'], saved(im, 'PNG')))
    add('bmp-imagemagick-alpha-37x21.bmp', convert(['BMP:-'], saved(picture(37, 21, 'RGBA', alpha=True), 'PNG')))
    add('bmp-imagemagick-rle8-37x21.bmp',
        convert(['-compress', 'RLE', '-type', 'Palette', 'BMP3:-'], saved(im.quantize(200), 'PNG')))
    w, h = 13, 7
    for bits in (1, 4, 8):
        pal = (PALETTE * 32)[:1 << bits]
        add(f'bmp-{bits}-bit-{w}x{h}.bmp', bmp(w, h, bits, 0, pal, rows(w, h, bits, lambda x, y: (x + y) % (1 << bits))))
        add(f'bmp-{bits}-bit-top-down-{w}x{h}.bmp',
            bmp(w, -h, bits, 0, pal, rows(w, h, bits, lambda x, y: (x + 2 * y) % (1 << bits))))
    add('bmp-8-bit-short-palette.bmp', bmp(w, h, 8, 0, PALETTE, rows(w, h, 8, lambda x, y: (x + y) % 8)))
    add('bmp-8-bit-index-beyond-palette.bmp', bmp(4, 1, 8, 0, PALETTE[:2], bytes([0, 1, 5, 255])))
    add(f'bmp-24-bit-{w}x{h}.bmp', bmp(w, h, 24, 0, [], rows(w, h, 24, rgb_value)))
    add(f'bmp-24-bit-top-down-{w}x{h}.bmp', bmp(w, -h, 24, 0, [], rows(w, h, 24, rgb_value)))
    add(f'bmp-32-bit-{w}x{h}.bmp', bmp(w, h, 32, 0, [], rows(w, h, 32, lambda x, y: rgb_value(x, y) | (x * 19) << 24)))
    add('bmp-32-bit-v5-no-masks.bmp', bmp(w, h, 32, 0, [], rows(w, h, 32, lambda x, y: rgb_value(x, y) | 0x80 << 24),
                                         header=124, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    for name, bits, masks in (('555', 16, None), ('565', 16, (0xF800, 0x7E0, 0x1F)), ('444', 16, (0xF00, 0xF0, 0xF)),
                              ('1555-alpha', 16, (0x7C00, 0x3E0, 0x1F, 0x8000)),
                              ('4444-alpha', 16, (0xF00, 0xF0, 0xF, 0xF000)),
                              ('888', 32, (0xFF0000, 0xFF00, 0xFF)), ('bgr-888', 32, (0xFF, 0xFF00, 0xFF0000)),
                              ('101010', 32, (0x3FF00000, 0xFFC00, 0x3FF)),
                              ('8888-alpha', 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000))):
        value = (lambda x, y: (x * 2731 + y * 9001) % 65536) if bits == 16 else \
            (lambda x, y: (x * 123457 + y * 7654321) & 0xFFFFFFFF)
        data = rows(32, 3, bits, value)
        if masks is None:
            add(f'bmp-16-bit-{name}.bmp', bmp(32, 3, 16, 0, [], data))
        else:
            alpha = len(masks) == 4
            add(f'bmp-{bits}-bit-{name}.bmp', bmp(32, 3, bits, 3, [], data, header=124 if alpha else 40,
                                                  masks=masks))
            if not alpha:
                add(f'bmp-{bits}-bit-{name}-v4.bmp', bmp(32, 3, bits, 3, [], data, header=108, masks=masks))
    add('bmp-16-bit-white-555.bmp', bmp(4, 1, 16, 0, [], rows(4, 1, 16, lambda x, y: 0x7FFF)))
    add('bmp-32-bit-v5-alpha-all-zero.bmp', bmp(4, 2, 32, 3, [], rows(4, 2, 32, lambda x, y: rgb_value(x, y)),
                                               header=124, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    add('bmp-alpha-bitfields-compression-6.bmp',
        bmp(4, 2, 32, 6, [], rows(4, 2, 32, rgb_value), masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
    add('bmp-os2-core-8-bit.bmp', bmp(w, h, 8, 0, (PALETTE * 32)[:256], rows(w, h, 8, lambda x, y: (x + y) % 8),
                                      core=True))
    add('bmp-os2-core-24-bit.bmp', bmp(w, h, 24, 0, [], rows(w, h, 24, rgb_value), core=True))
    add('bmp-os2-core-1-bit.bmp', bmp(w, h, 1, 0, [0xFF0000, 0x0000FF], rows(w, h, 1, lambda x, y: (x ^ y) & 1),
                                      core=True))
    add('bmp-v4-24-bit.bmp', bmp(w, h, 24, 0, [], rows(w, h, 24, rgb_value), header=108))
    add('bmp-v5-8-bit.bmp', bmp(w, h, 8, 0, PALETTE, rows(w, h, 8, lambda x, y: (x * y) % 8), header=124))
    add('bmp-offset-past-gap.bmp', gap_bmp(w, h))
    add('bmp-2-bit.bmp', bmp(8, 2, 2, 0, PALETTE[:4], rows(8, 2, 2, lambda x, y: x % 4)))
    add('bmp-64-bit.bmp', bmp(2, 2, 64, 0, [], b'\x10' * 32))
    add('bmp-jpeg-inside.bmp', bmp(64, 48, 24, 4, [], saved(picture(64, 48), 'JPEG')))
    add('bmp-png-inside.bmp', bmp(64, 48, 24, 5, [], saved(picture(64, 48), 'PNG')))
    add('bmp-declaring-100000-square.bmp', bmp(100000, 100000, 24, 0, [], b'\0' * 64))
    add('bmp-declaring-8192-square-one-row.bmp', bmp(8192, 8192, 24, 0, [], b'\x80' * (8192 * 3)))
    add('bmp-height-minus-2-to-the-31.bmp', bmp(16, -2 ** 31, 24, 0, [], b'\0' * 48))
    add('bmp-no-width.bmp', bmp(0, 3, 24, 0, [], b'\0' * 12))
    whole = bmp(w, h, 24, 0, [], rows(w, h, 24, rgb_value))
    damaged_variants('bmp-24-bit.bmp', whole, 54)
    add('bmp-24-bit-last-row-without-padding.bmp', cut(whole, len(whole) - (-(w * 3) % 4)))
    pal8 = bmp(w, h, 8, 0, PALETTE, rows(w, h, 8, lambda x, y: x % 8))
    add('bmp-8-bit-palette-cut.bmp', cut(pal8, 14 + 40 + 10))
    for bits in (1, 4, 8, 24, 32):
        for width in (1, 2, 3, 31):
            pal = (PALETTE * 32)[:1 << bits] if bits <= 8 else []
            value = (lambda x, y: (x * 3 + y) % (1 << bits)) if bits <= 8 else rgb_value
            add(f'bmp-{bits}-bit-{width}x3.bmp', bmp(width, 3, bits, 0, pal, rows(width, 3, bits, value)))
    for bits in (1, 4, 8):
        pal = (PALETTE * 32)[:1 << bits]
        data = bmp(w, h, bits, 0, pal, rows(w, h, bits, lambda x, y: (x + y) % (1 << bits)))
        damaged_variants(f'bmp-{bits}-bit.bmp', data, 14 + 40 + 4 * len(pal))
    damaged_variants('bmp-16-bit-565.bmp', bmp(32, 3, 16, 3, [], rows(32, 3, 16, lambda x, y: x * 2048 + y),
                                               masks=(0xF800, 0x7E0, 0x1F)), 66)
    damaged_variants('bmp-32-bit-v5-alpha.bmp', bmp(w, h, 32, 3, [], rows(w, h, 32, lambda x, y: rgb_value(x, y) |
                                                                          (x * 19) << 24), header=124,
                                                    masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000)), 138)
    make_bmp_run_lengths()


def gap_bmp(w, h):
    """Bytes between the colour table and the rows, which the file header's offset passes."""
    pixels = rows(w, h, 8, lambda x, y: (x + y) % 8)
    table = b''.join(struct.pack('<I', c) for c in PALETTE)
    start = 14 + 40 + len(table) + 16
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(pixels), 0, 0, len(PALETTE), 0)
    return b'BM' + struct.pack('<IHHI', start + len(pixels), 0, 0, start) + info + table + b'\xAA' * 16 + pixels


def make_bmp_run_lengths():
    pal = (PALETTE * 32)[:256]
    eol, eob = (0, 0), (0, 1)
    # Rows of 20 of 48 pixels, each ended early: the pixels skipped are palette entry 0.
    early = [(10, 1 + y % 6, 10, 7) + eol for y in range(24)] + [eob]
    add('bmp-rle8-rows-of-20-of-48-ended-early.bmp', bmp(48, 24, 8, 1, pal, rle(early)))
    add('bmp-rle8-top-down-rows-ended-early.bmp', bmp(48, -24, 8, 1, pal, rle(early)))
    full = [(40, 1 + y % 6, 8, 2) + eol for y in range(10)] + [eob]
    add('bmp-rle8-whole-rows.bmp', bmp(48, 10, 8, 1, pal, rle(full)))
    add('bmp-rle8-whole-rows-no-end-of-bitmap.bmp', bmp(48, 10, 8, 1, pal, rle(full[:-1])))
    add('bmp-rle8-move.bmp', bmp(12, 6, 8, 1, pal, bytes([5, 2, 0, 2, 3, 2, 3, 3, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 11, 7,
                                                         0, 0, 12, 6, 0, 1])))
    add('bmp-rle8-absolute-odd.bmp', bmp(7, 2, 8, 1, pal, bytes([0, 3, 1, 2, 3, 0, 4, 5, 0, 0, 7, 6, 0, 1])))
    add('bmp-rle8-run-past-row-end.bmp', bmp(8, 2, 8, 1, pal, bytes([10, 1, 0, 0, 8, 2, 0, 1])))
    add('bmp-rle8-ended-at-once.bmp', bmp(48, 24, 8, 1, pal, bytes(eob)))
    add('bmp-rle8-8192-square-ended-at-once.bmp', bmp(8192, 8192, 8, 1, pal, bytes(eob)))
    add('bmp-rle8-only-ends-of-lines.bmp', bmp(48, 4, 8, 1, pal, rle([eol] * 4 + [eob])))
    add('bmp-rle8-ends-before-last-row.bmp', bmp(48, 24, 8, 1, pal, rle(early[:-3] + [eob])))
    add('bmp-rle8-data-cut.bmp', cut(bmp(48, 24, 8, 1, pal, rle(early)), 14 + 40 + 1024 + 30))
    add('bmp-rle8-at-4-bits.bmp', bmp(48, 24, 4, 1, pal[:16], rle(early)))
    pal4 = pal[:16]
    four = [(5, 0x12) + eol, (3, 0x34, 0, 4, 0x56, 0x71) + eol, (1, 0x11) + eol, (9, 0x77), eob]
    add('bmp-rle4-rows-ended-early.bmp', bmp(9, 4, 4, 2, pal4, rle(four)))
    add('bmp-rle4-odd-absolute-and-move.bmp', bmp(7, 2, 4, 2, pal4, bytes([0, 3, 0x56, 0x70, 0, 2, 1, 1, 3, 0x30,
                                                                          0, 1])))
    add('bmp-rle4-ended-at-once.bmp', bmp(9, 4, 4, 2, pal4, bytes(eob)))
    add('bmp-rle4-whole.bmp', bmp(9, 2, 4, 2, pal4, rle([(9, 0x12) + eol, (9, 0x34) + eol, eob])))
    long_runs = [(255, 1 + y % 6, 45, 2) + eol for y in range(5)] + [eob]
    add('bmp-rle8-runs-of-255.bmp', bmp(300, 5, 8, 1, pal, rle(long_runs)))
    add('bmp-rle8-last-row-ended-by-end-of-bitmap.bmp', bmp(48, 3, 8, 1, pal, rle([(48, 1) + eol, (48, 2) + eol,
                                                                                    (48, 3), eob])))
    add('bmp-rle8-last-row-half-then-end-of-bitmap.bmp', bmp(48, 3, 8, 1, pal, rle([(48, 1) + eol, (48, 2) + eol,
                                                                                     (24, 3), eob])))
    data = bmp(48, 24, 8, 1, pal, rle(early))
    damaged_variants('bmp-rle8-rows-ended-early.bmp', data, 14 + 40 + 1024)
    data = bmp(9, 4, 4, 2, pal4, rle(four))
    add('bmp-rle4-cut.bmp', cut(data, len(data) - 6))


# ---- ICO and cursors

def dib(width, bits, palette, value, transparent, height=None, with_and=True, compression=0, hdr_height=None):
    height = width if height is None else height
    info = struct.pack('<IiiHHIIiiII', 40, width, 2 * height if hdr_height is None else hdr_height, 1, bits,
                       compression, 0, 0, 0, len(palette), 0)
    table = b''.join(struct.pack('<I', c) for c in palette)
    colour = rows(width, height, bits, value)
    mask = rows(width, height, 1, lambda x, y: 1 if transparent(x, y) else 0) if with_and else b''
    return info + table + colour + mask


def ico(entries, kind=1):
    out = struct.pack('<HHH', 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    body = b''
    for side, bits, data in entries:
        out += struct.pack('<BBBBHHII', side % 256, side % 256, 0, 0, 1, bits, len(data), offset + len(body))
        body += data
    return out + body


def round_mask(side):
    return lambda x, y: (x + 0.5 - side / 2) ** 2 + (y + 0.5 - side / 2) ** 2 > side * side / 4


def icon_entry(side, bits, zero_alpha=False):
    pal = [0, 0xFFFFFF] if bits == 1 else (PALETTE * 32)[:1 << bits] if bits <= 8 else []
    if bits <= 8:
        value = lambda x, y: (x // 3 + y // 3) % (1 << bits)
    elif bits == 16:
        value = lambda x, y: (x % 32) << 10 | (y % 32) << 5 | (x + y) % 32
    elif bits == 24:
        value = lambda x, y: rgb_value(x, y)
    else:
        value = (lambda x, y: rgb_value(x, y)) if zero_alpha else \
            (lambda x, y: rgb_value(x, y) | (0 if round_mask(side)(x, y) else min(255, 64 + x * 8)) << 24)
    return dib(side, bits, pal, value, round_mask(side))


def make_ico():
    im = picture(48, 48, 'RGBA', seed=13, alpha=True)
    add('ico-pillow-16-32-48.ico', saved(im, 'ICO', sizes=[(16, 16), (32, 32), (48, 48)]))
    add('ico-imagemagick-16-32-48.ico', convert(['-define', 'icon:auto-resize=48,32,16', 'ICO:-'], saved(im, 'PNG')))
    add('ico-imagemagick-256.ico', convert(['-resize', '256x256', 'ICO:-'], saved(im, 'PNG')))
    for bits in (1, 4, 8, 16, 24, 32):
        add(f'ico-{bits}-bit-32.ico', ico([(32, bits, icon_entry(32, bits))]))
    add('ico-32-bit-alpha-all-zero.ico', ico([(32, 32, icon_entry(32, 32, zero_alpha=True))]))
    add('ico-32-bit-without-and-bitmap.ico', ico([(16, 32, dib(16, 32, [], lambda x, y: rgb_value(x, y) | 0xFF << 24,
                                                           lambda x, y: False, with_and=False))]))
    add('ico-24-bit-16-32-48.ico', ico([(s, 24, icon_entry(s, 24)) for s in (16, 32, 48)]))
    add('ico-8-and-24-bit-of-32.ico', ico([(32, 8, icon_entry(32, 8)), (32, 24, icon_entry(32, 24))]))
    png16 = saved(picture(16, 16, 'RGBA', alpha=True), 'PNG')
    png64 = saved(picture(64, 64, 'RGBA', seed=4, alpha=True), 'PNG')
    add('ico-png-entries-16-64.ico', ico([(16, 32, png16), (64, 32, png64)]))
    add('ico-bitmap-16-png-64.ico', ico([(16, 24, icon_entry(16, 24)), (64, 32, png64)]))
    impossible = bytearray(icon_entry(1, 32))
    impossible[4:12] = struct.pack('<ii', 8000, 16000)
    add('ico-largest-entry-declaring-8000-square.ico', ico([(32, 24, icon_entry(32, 24)), (0, 32, bytes(impossible))]))
    whole = ico([(16, 8, icon_entry(16, 8)), (32, 24, icon_entry(32, 24))])
    add('ico-largest-entry-cut.ico', cut(whole, len(whole) - 10))
    add('ico-directory-cut.ico', cut(whole, 6 + 16 + 4))
    add('ico-only-entry-cut.ico', cut(ico([(32, 24, icon_entry(32, 24))]), 40 + 500))
    add('ico-entry-saying-16-of-48.ico', ico([(16, 24, icon_entry(48, 24))]))
    add('ico-png-entry-damaged.ico', ico([(16, 24, icon_entry(16, 24)), (64, 32, flipped(png64, len(png64) - 30))]))
    add('ico-no-entries.ico', struct.pack('<HHH', 0, 1, 0))
    for bits in (1, 4, 8, 24, 32):
        for side in (16, 48):
            add(f'ico-{bits}-bit-{side}.ico', ico([(side, bits, icon_entry(side, bits))]))
    add('ico-imagemagick-16.ico', convert(['-resize', '16x16', 'ICO:-'], saved(im, 'PNG')))
    add('ico-pillow-256.ico', saved(picture(256, 256, 'RGBA', alpha=True), 'ICO', sizes=[(256, 256)]))
    single = ico([(32, 24, icon_entry(32, 24))])
    damaged_variants('ico-24-bit-32.ico', single, 6 + 16 + 40)
    damaged_variants('ico-32-bit-32.ico', ico([(32, 32, icon_entry(32, 32))]), 6 + 16 + 40)
    add('cur-24-bit-48.cur', ico([(48, 24, icon_entry(48, 24))], kind=2))
    add('cur-1-bit-32.cur', ico([(32, 1, icon_entry(32, 1))], kind=2))
    add('cur-8-bit-32.cur', ico([(32, 8, icon_entry(32, 8))], kind=2))
    add('cur-32-bit-32.cur', ico([(32, 32, icon_entry(32, 32))], kind=2))
    add('cur-imagemagick-32.cur', convert(['-resize', '32x32', 'CUR:-'], saved(im, 'PNG')))


# ---- Portable maps, XPM, XBM

def make_text_formats():
    im = picture(23, 11, seed=17)
    add('pbm-binary-23x11.pbm', saved(im.convert('1'), 'PPM'))
    add('pgm-binary-23x11.pgm', saved(im.convert('L'), 'PPM'))
    add('ppm-binary-23x11.ppm', saved(im, 'PPM'))
    png = saved(im, 'PNG')
    add('pbm-text-23x11.pbm', convert(['-monochrome', '-compress', 'none', 'PBM:-'], png))
    add('pgm-text-23x11.pgm', convert(['-colorspace', 'Gray', '-compress', 'none', 'PGM:-'], png))
    add('ppm-text-23x11.ppm', convert(['-compress', 'none', 'PPM:-'], png))
    add('pgm-16-bit-23x11.pgm', convert(['-colorspace', 'Gray', '-depth', '16', 'PGM:-'], png))
    add('ppm-16-bit-23x11.ppm', convert(['-depth', '16', 'PPM:-'], png))
    add('pbm-text-digits-together.pbm', b'P1\n# netpbm\n4 2\n0110\n1001\n')
    add('ppm-comment-in-header.ppm', b'P6\n# a comment\n2 1\n# another\n255\n' + bytes([255, 0, 0, 0, 0, 255]))
    add('ppm-maxval-1000.ppm', b'P6 2 1 1000\n' + struct.pack('>6H', 1000, 0, 0, 0, 500, 1000))
    add('ppm-maxval-0.ppm', b'P6 2 1 0\n' + bytes(6))
    add('ppm-declaring-100000-square.ppm', b'P6\n100000 100000\n255\n' + bytes(64))
    p6 = saved(im, 'PPM')
    damaged_variants('ppm-binary.ppm', p6, 15)
    p2 = convert(['-colorspace', 'Gray', '-compress', 'none', 'PGM:-'], png)
    add('pgm-text-cut.pgm', cut(p2, len(p2) * 2 // 3))
    add('pgm-text-a-sample-no-number.pgm', b'P2 2 2 255\n0 1 2 x\n')
    add('pbm-binary-cut.pbm', cut(saved(im.convert('1'), 'PPM'), 20))
    xpm = convert(['XPM:-'], png)
    add('xpm-23x11.xpm', xpm)
    add('xpm-imagemagick-alpha.xpm', convert(['XPM:-'], saved(picture(12, 12, 'RGBA', alpha=True), 'PNG')))
    add('xpm-last-row-cut.xpm', cut(xpm, len(xpm) - 40))
    add('xpm-cut-in-colours.xpm', cut(xpm, xpm.find(b'"', xpm.find(b'"') + 1) + 40))
    add('xpm-declaring-100000-square.xpm', b'/* XPM */\nstatic char *p[] = {\n"100000 100000 1 1",\n"a c #000000",\n')
    add('xbm-23x11.xbm', saved(im.convert('1'), 'XBM'))
    add('xbm-imagemagick-23x11.xbm', convert(['XBM:-'], png))
    xbm = saved(im.convert('1'), 'XBM')
    add('xbm-a-byte-short.xbm', xbm[:xbm.rfind(b',')] + b'};\n')
    add('xbm-no-data.xbm', b'#define p_width 8\n#define p_height 8\n')
    add('xbm-1x1.xbm', b'#define p_width 1\n#define p_height 1\nstatic char p_bits[] = { 0x01 };\n')
    add('xbm-hot-spot.xbm', b'#define p_width 8\n#define p_height 2\n#define p_x_hot 1\n#define p_y_hot 1\n'
                            b'static unsigned char p_bits[] = { 0xf0, 0x0f };\n')
    for maxval in (1, 15, 65535):
        samples = [min(maxval, v * maxval // 5) for v in range(6)]
        fmt = '>6H' if maxval > 255 else '6B'
        add(f'ppm-maxval-{maxval}.ppm', f'P6 2 1 {maxval}\n'.encode() + struct.pack(fmt, *samples))
    for name in ('pbm-text-23x11.pbm', 'pgm-binary-23x11.pgm', 'ppm-text-23x11.ppm', 'pgm-16-bit-23x11.pgm'):
        data = dict(FILES)[name]
        add(name.replace('23x11', 'cut-half'), cut(data, len(data) // 2))
        add(name.replace('23x11', 'cut-last-byte'), cut(data, len(data) - 1))
    for size in ((40, 40), (3, 1)):
        add(f'xpm-imagemagick-{size[0]}x{size[1]}.xpm', convert(['XPM:-'], saved(picture(*size, seed=size[0]), 'PNG')))
    add('xbm-x10-16x2.xbm', b'#define p_width 16\n#define p_height 2\nstatic unsigned short p_bits[] = {\n'
                            b'   0x00ff, 0x0f0f };\n')
    add('xbm-x10-9x2.xbm', b'#define p_width 9\n#define p_height 2\nstatic short p_bits[] = { 0x01ff, 0x0100 };\n')


# ---- Kinds the program does not open, and no pictures

def make_others():
    im = picture(20, 12, seed=19)
    add('tga-20x12.tga', saved(im, 'TGA'))
    add('tga-rle-20x12.tga', saved(im, 'TGA', compression='tga_rle'))
    add('tga-palette-20x12.tga', saved(im.quantize(16), 'TGA'))
    add('tga-grey-20x12.tga', saved(im.convert('L'), 'TGA'))
    add('tiff-20x12.tif', saved(im, 'TIFF'))
    add('webp-20x12.webp', saved(im, 'WEBP'))
    add('psd-imagemagick.psd', convert(['PSD:-'], saved(im, 'PNG')))
    add('svg-drawing.svg', b'<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">'
                           b'<rect width="10" height="10" fill="red"/></svg>\n')
    add('text.png', b'plain words, no picture\n')
    add('empty.bmp', b'')
    add('random-bytes.gif', bytes(rng(23).randrange(256) for _ in range(512)))
    add('html.jpg', b'<!DOCTYPE html><html><body>not a picture</body></html>\n')


# ---- Readers --------------------------------------------------------------------------------------

DAMAGE = re.compile(r'premature end|corrupt|truncated|insufficient image data|unexpected end|not enough image data|'
                    r'improper image header|broken data stream|missing|invalid colormap index|length and filesize',
                    re.IGNORECASE)


class Verdict:
    def __init__(self, images=None, why=''):
        self.images = images or []  # [(width, height, rgba bytes)]
        self.why = why

    @property
    def read(self):
        return bool(self.images)


def icon_depths(data):
    """The depth of each entry of an ICO or cursor file, as its own header gives it."""
    if len(data) < 6 or data[:2] != b'\0\0' or data[2] not in (1, 2):
        return None
    depths = []
    for i in range(struct.unpack_from('<H', data, 4)[0]):
        e = 6 + 16 * i
        if e + 16 > len(data):
            break
        size, offset = struct.unpack_from('<II', data, e + 8)
        image = data[offset:offset + size]
        if image[:8] == b'\x89PNG\r\n\x1a\n' and len(image) >= 26:
            depths.append(image[24] * {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(image[25], 1))
        elif len(image) >= 16:
            depths.append(struct.unpack_from('<H', image, 14)[0])
        else:
            depths.append(0)
    return depths


def shown(images, data):
    """The image a reader of several shows: the first, or of an icon file the largest, of equal
    sizes the deepest by its own header, the first of equals."""
    if len(images) <= 1:
        return images[0] if images else None
    depths = icon_depths(data)
    if depths is None:
        return images[0]
    best = None
    for i, image in enumerate(images):
        key = (image[0] * image[1], depths[i] if i < len(depths) else 0)
        if best is None or key > best[0]:
            best = (key, image)
    return best[1]


def imagemagick(path):
    listed = subprocess.run(['identify', '-format', '%w %h\n', path], capture_output=True)
    if listed.returncode != 0:
        return Verdict(why=listed.stderr.decode(errors='replace').strip())
    images = []
    frames = len(listed.stdout.decode().split()) // 2
    warnings = listed.stderr.decode(errors='replace')
    for i in range(frames if path.endswith(('.ico', '.cur')) else 1):
        args = ['convert', f'{path}[{i}]'] + (['-coalesce'] if path.endswith('.gif') else []) + \
            ['-depth', '8', '-format', '%w %h\n', '-write', 'info:-', 'RGBA:-']
        out = subprocess.run(args, capture_output=True)
        warnings += out.stderr.decode(errors='replace')
        if out.returncode != 0:
            return Verdict(why=out.stderr.decode(errors='replace').strip())
        line, rest = out.stdout.split(b'\n', 1)
        width, height = map(int, line.split())
        images.append((width, height, rest))
    if DAMAGE.search(warnings):
        return Verdict(why='says: ' + warnings.strip().splitlines()[0])
    return Verdict(images)


def pillow(path):
    try:
        with Image.open(path) as im:
            im.load()
            return Verdict([(im.width, im.height, im.convert('RGBA').tobytes())])
    except Exception as e:  # every failure of Pillow's is a refusal
        return Verdict(why=f'{type(e).__name__}: {e}')


def verdict_program(build, mode, folder, paths):
    """picture_verdict's verdicts on the files, in order."""
    out_folder = os.path.join(folder, f'.{mode}')
    os.makedirs(out_folder, exist_ok=True)
    run = subprocess.run([os.path.join(build, 'tests', 'picture_verdict'), mode, out_folder] + paths,
                         capture_output=True, text=True, env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
    verdicts, index = [], -1
    for line in run.stdout.splitlines():
        if line.startswith('warning: '):
            if DAMAGE.search(line) and verdicts and verdicts[-1].read:
                verdicts[-1] = Verdict(why='says: ' + line[9:])
            continue
        index += 1
        if line.startswith('read '):
            words = line.split()
            images = []
            for k, size in enumerate(words[2:]):
                width, height = map(int, size.split('x'))
                with open(os.path.join(out_folder, f'{index}.{k}.rgba'), 'rb') as f:
                    images.append((width, height, f.read()))
            verdicts.append(Verdict(images))
        else:
            verdicts.append(Verdict(why=line[len('refused '):]))
    if len(verdicts) != len(paths):
        sys.exit(f'picture_verdict {mode} gave {len(verdicts)} verdicts for {len(paths)} files:\n{run.stderr}')
    return verdicts


def same_pixels(a, b):
    """Where two images differ beyond the tolerance: a description, or None."""
    if a[:2] != b[:2]:
        return f'{a[0]}x{a[1]} against {b[0]}x{b[1]}'
    pa, pb = a[2], b[2]
    bad, first = 0, None
    for i in range(0, len(pa), 4):
        alpha = abs(pa[i + 3] - pb[i + 3]) <= 1
        colour = pa[i + 3] == 0 or all(abs(pa[i + c] - pb[i + c]) <= 3 for c in range(3))
        if not (alpha and colour):
            bad += 1
            if first is None:
                first = (i // 4 % a[0], i // 4 // a[0], tuple(pa[i:i + 4]), tuple(pb[i:i + 4]))
    if bad:
        return f'{bad} pixels differ, first at ({first[0]}, {first[1]}): {first[2]} against {first[3]}'
    return None


# Where the program goes against the majority by design: a pattern of the file's name, and why.
DOCUMENTED = [
    (r'^ico-32-bit-alpha-all-zero',
     'a 32-bit icon bitmap whose alpha bytes are all 0 takes its AND bitmap, as Windows shows it; the other '
     'readers show it fully transparent'),
    (r'^cur-(1|4|8|16|24)-bit',
     'a cursor\'s AND bitmap makes its pixels transparent at every depth without alpha, as ImageMagick does; '
     'Pillow shows a cursor without its AND bitmap, and Qt applies it at 8 bits and less only'),
    (r'^bmp-16-bit-444|^bmp-16-bit-4444-alpha|^bmp-16-bit-1555-alpha|^bmp-32-bit-101010',
     'channels of 1, 4 and 10 bits are widened to the full range (15 of 4 bits is 255, 1 of 1 bit is 255); '
     'ImageMagick and Qt widen them short of it (240, 128), Pillow refuses such masks or leaves out the alpha'),
    (r'^ico-16-bit',
     'a 16-bit icon bitmap is read with its AND bitmap, as Windows shows it; ImageMagick and Qt refuse it'),
    (r'^png-.*-cut-last-byte',
     'a PNG cut short anywhere, its end chunk too, is refused, as every file cut short is; Pillow and Qt do not '
     'read the end chunk'),
    (r'^jpeg-.*-cut-last-byte|^jpeg-baseline-without-end-marker',
     'a JPEG whose data is all there and whose end marker alone is missing or cut is taken, with the pixels Pillow '
     'shows; libjpeg in ImageMagick and Qt warns of a premature end of the file'),
    (r'^jpeg-stray-bytes-before-scan|^jpeg-baseline-a-data-byte-changed',
     'bytes that libjpeg skips on its way to a marker cost no pixel and are passed over, as Pillow passes them '
     '(cameras pad their data so); a changed byte that leaves the data decodable, and only bytes before the end '
     'marker unread, is seen by no decoder but as such bytes'),
    (r'^gif89b',
     'a signature the program does not know is no picture: "GIF89b" is no GIF\'s, as Pillow holds too; '
     'ImageMagick and Qt read any "GIF8"'),
    (r'^bmp-rle8-only-ends-of-lines',
     'run lengths that code no pixel at all define no picture (a few bytes would make one of any size of '
     'palette entry 0), as Pillow holds too'),
    (r'^ico-largest-entry-declaring',
     'an icon image whose header declares more than its bytes can hold is passed over as an image outside the file '
     'is, and the largest whole image shown; ImageMagick and Pillow refuse the file'),
    (r'^ico-largest-entry-cut|^ico-.*-cut-last-byte',
     'an icon image that does not lie whole in the file, as its directory places it, is passed over: the file opens '
     'as its largest whole image, or is refused without one'),
    (r'^ico-png-entry-damaged',
     'the largest image, a PNG whose image data is damaged (its checksum does not match), is refused, not passed '
     'over; Pillow does not check it, and Qt shows the first image'),
    (r'^(tga|tiff|webp|psd)-',
     'a format that no reader of the program\'s decodes here (Qt has no plug-in for it) is named as one Quillary '
     'cannot open'),
]


def documented(name):
    for pattern, why in DOCUMENTED:
        if re.search(pattern, name):
            return why
    return None


def main():
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], 'tests', 'picture_verdict')):
        sys.exit(__doc__)
    build = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix='picture-readers-')
    os.makedirs(folder, exist_ok=True)
    for make in (make_png, make_jpeg, make_gif, make_bmp, make_ico, make_text_formats, make_others):
        make()
    names = [name for name, _ in FILES]
    if len(set(names)) != len(names):
        sys.exit('two files of one name')
    paths = []
    for name, data in FILES:
        path = os.path.join(folder, name)
        with open(path, 'wb') as f:
            f.write(data)
        paths.append(path)

    ours = verdict_program(build, 'quillary', folder, paths)
    qt = verdict_program(build, 'qt', folder, paths)
    counts = {'files': len(FILES), 'agree': 0, 'documented': 0, 'against': 0, 'no majority': 0}
    disagreements = []
    print(f'{"file":58} {"ImageMagick":11} {"Pillow":7} {"Qt":7} {"program":8} result')
    for (name, data), path, mine, qt_verdict in zip(FILES, paths, ours, qt):
        peers = {'ImageMagick': imagemagick(path), 'Pillow': pillow(path), 'Qt': qt_verdict}
        shown_by = {who: shown(v.images, data) for who, v in peers.items()}
        reading = [who for who, v in peers.items() if v.read]
        majority_read = len(reading) >= 2
        problem = None
        if mine.read != majority_read:
            problem = ('reads' if mine.read else 'refuses') + ' what ' + \
                ('most refuse' if mine.read else 'most read') + (f' ({mine.why})' if mine.why else '')
        elif mine.read:
            matching = [who for who in reading if same_pixels(mine.images[0], shown_by[who]) is None]
            if len(matching) < 2:
                agreeing = [(a, b) for a in reading for b in reading if a < b
                            and same_pixels(shown_by[a], shown_by[b]) is None]
                if not agreeing:
                    counts['no majority'] += 1
                    result = 'the readers that read it all differ; ' + '; '.join(
                        f'{who}: {same_pixels(mine.images[0], shown_by[who])}' for who in reading)
                    print(f'{name:58} {"read" if peers["ImageMagick"].read else "refused":11} '
                          f'{"read" if peers["Pillow"].read else "refused":7} {"read" if qt_verdict.read else "refused":7} '
                          f'{"read":8} {result}')
                    disagreements.append((name, result, documented(name) or 'no majority of pixels'))
                    continue
                problem = 'pixels: ' + '; '.join(f'{who}: {same_pixels(mine.images[0], shown_by[who])}'
                                                 for who in reading if who not in matching)
        verdicts = [('read' if v.read else 'refused') for v in peers.values()]
        if problem is None:
            counts['agree'] += 1
            result = 'agrees'
        else:
            why = documented(name)
            counts['documented' if why else 'against'] += 1
            result = ('documented: ' if why else 'AGAINST THE MAJORITY: ') + problem
            disagreements.append((name, problem, why))
        print(f'{name:58} {verdicts[0]:11} {verdicts[1]:7} {verdicts[2]:7} {"read" if mine.read else "refused":8} '
              f'{result}')

    print()
    print('Where the program goes against the majority, or the readers have no majority of pixels:')
    for name, problem, why in disagreements:
        print(f'- {name}: {problem}\n    {why or "NO DOCUMENTED REASON"}')
    print()
    print(', '.join(f'{k}: {v}' for k, v in counts.items()))
    print(f'files in {folder}')
    return 1 if counts['against'] else 0


if __name__ == '__main__':
    sys.exit(main())
