/* The part of zlib's interface the pictures use, for the web build, where Emscripten has no
   zlib of its own: crc32 and compress2 writing stored (uncompressed) deflate blocks. The files
   are larger than zlib's, their pictures the same. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef unsigned long uLongf;

#define Z_OK 0
#define Z_BUF_ERROR (-5)

uLong crc32(uLong crc, const Bytef* buf, uInt len);
uLong compressBound(uLong source_len);
int compress2(Bytef* dest, uLongf* dest_len, const Bytef* source, uLong source_len, int level);

#ifdef __cplusplus
}
#endif
