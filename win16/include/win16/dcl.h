// win16/dcl.h - the compression kit: explode, the decoder of its format, and
// implode, its encoder.
//
// A stream starts with two bytes, the literal mode (CMP_BINARY or CMP_ASCII)
// and the dictionary size as a count of bits (4, 5 or 6 for 1, 2 or 4 KB),
// and ends with the end marker.  explode pulls the stream through read_buf,
// hands the expanded bytes to write_buf in pieces and keeps all of its state
// in the caller's work area of EXP_BUFFER_SIZE bytes and on the stack, so
// that any number of decodes may run at once.
#pragma once

// Literal modes: bytes stored as they are, or coded for text.
#define CMP_BINARY 0
#define CMP_ASCII 1

// Results of explode.
#define CMP_NO_ERROR 0
#define CMP_INVALID_DICTSIZE 1  // the second byte is not 4, 5 or 6
#define CMP_INVALID_MODE 2      // the first byte is neither CMP_BINARY nor CMP_ASCII
#define CMP_BAD_DATA 3          // the stream is damaged or ends before its end marker
#define CMP_ABORT 4             // read_buf delivered more bytes than it was asked for

// Size of the work area that explode needs.
#define EXP_BUFFER_SIZE 12574

// Expands one stream.  read_buf fills at most *size bytes of buf and returns
// how many it delivered, 0 at the end of the input; a shorter delivery is not
// the end.  write_buf takes *size expanded bytes from buf, a piece of the
// work area that is valid only during the call.  When the result is not
// CMP_NO_ERROR the bytes handed out so far are the start of the expanded data
// and the rest is lost.
unsigned int explode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf, void *param);

// Size of the work area that implode needs, aligned as malloc aligns.
#define IMP_BUFFER_SIZE 393216

// Compresses one stream in the literal mode type (CMP_BINARY or CMP_ASCII)
// with a dictionary of dsize bytes (1024, 2048 or 4096).  read_buf delivers
// the input as for explode, 0 at its end; write_buf takes the stream in
// pieces.  CMP_NO_ERROR, CMP_INVALID_MODE or CMP_INVALID_DICTSIZE.  The kit's
// own implode (and libstorm's) takes type and dsize by pointer; this one by
// value, so the two never stand for each other.
unsigned int implode(unsigned int (*read_buf)(char *buf, unsigned int *size, void *param),
                     void (*write_buf)(char *buf, unsigned int *size, void *param), char *work_buf, void *param,
                     unsigned int type, unsigned int dsize);

// The literal mode whose codes take fewer bits for these bytes (matches cost
// the same in both modes): CMP_ASCII for most text, CMP_BINARY otherwise.
unsigned int implode_mode_for(const char *data, unsigned long size);
