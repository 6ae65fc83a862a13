# Writes quill_test.fon: a Windows raster font file (a 16-bit "NE" executable with one FONT
# resource, version 2, face "Quill Test", one glyph) for the tests of private raster fonts.
#   make_quill_test_fon.py OUT
import struct, sys
def fnt(face):
    first=last=0x20
    bitmap=bytes([0x70,0x88,0x88,0x88,0xF8,0x88,0x88,0x88,0,0])  # 5 wide, 10 high, one byte column
    table_at=118; entries=(last-first+2)
    bits_at=table_at+entries*4
    face_at=bits_at+len(bitmap)
    size=face_at+len(face)+1
    h=bytearray(118)
    struct.pack_into('<HI',h,0,0x200,size)
    h[6:6+20]=b'Made for the tests. '
    struct.pack_into('<HHHHHHH',h,66,0,10,96,96,8,0,0)
    struct.pack_into('<BBBHB',h,80,0,0,0,400,0)
    struct.pack_into('<HHBHHBBBBHIIII',h,86,0,10,0x21,5,8,first,last,0,0,2,0,face_at,0,bits_at)
    table=struct.pack('<HHHH',5,bits_at,0,bits_at+len(bitmap))
    return bytes(h)+table+bitmap+face+b'\0'
font=fnt(b'Quill Test')
shift=4
font_at=0x100
font_len=(len(font)+15)//16*16
b=bytearray(font_at+font_len)
b[0:2]=b'MZ'; struct.pack_into('<I',b,0x3C,0x40); b[0x40:0x42]=b'NE'; struct.pack_into('<HH',b,0x40+0x24,0x40,0x40+24)
at=0x80
struct.pack_into('<H',b,at,shift); at+=2
struct.pack_into('<HHI',b,at,0x8008,1,0); at+=8
struct.pack_into('<HHHHHH',b,at,font_at>>shift,font_len>>shift,0x1C30,0x8001,0,0); at+=12
struct.pack_into('<H',b,at,0); at+=2
b[font_at:font_at+len(font)]=font
open(sys.argv[1],'wb').write(b)
