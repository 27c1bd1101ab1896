#ifndef VELMIRA_VELMIRA_H
#define VELMIRA_VELMIRA_H

/* Velmira's reader for C and for other languages' bindings: QR Code symbols (ISO/IEC 18004,
 * Model 2) from a picture or document file or from pixels, each read verified against the
 * symbol's own error correction. No C++ type crosses this interface.
 *
 *     velmira_result* result = velmira_read_file("page.png", NULL);
 *     for (size_t i = 0; i < velmira_result_count(result); ++i)
 *         puts(velmira_result_text(result, i));
 *     velmira_result_free(result);
 *
 * A result is never NULL but when memory runs out; "no symbol" is a result of count 0. */

#include <stddef.h>
#include <stdint.h>

#include "velmira/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How the bytes of one pixel are laid out, first byte first. */
typedef enum velmira_pixel_format {
    VELMIRA_GREY8 = 0,
    VELMIRA_RGB = 1,
    VELMIRA_BGR = 2,
    VELMIRA_RGBA = 3,
    VELMIRA_BGRA = 4,
    VELMIRA_ARGB = 5
} velmira_pixel_format;

typedef enum velmira_profile {
    VELMIRA_PROFILE_FULL = 0,
    VELMIRA_PROFILE_DESIGNED = 1
} velmira_profile;

/* How byte-mode data are turned into text; DEFAULT is the profile's own. */
typedef enum velmira_byte_encoding {
    VELMIRA_BYTES_DEFAULT = 0,
    VELMIRA_BYTES_AUTO = 1,
    VELMIRA_BYTES_SHIFT_JIS = 2,
    VELMIRA_BYTES_UTF8 = 3,
    VELMIRA_BYTES_ISO8859_1 = 4
} velmira_byte_encoding;

typedef enum velmira_status {
    VELMIRA_READ = 0,          /* at least one symbol read */
    VELMIRA_NOTHING_FOUND = 1, /* nothing that could be taken for a symbol */
    VELMIRA_DAMAGED = 2,       /* a symbol was found, but nothing of it verified */
    VELMIRA_FAILED = 3         /* the file or pixels could not be read; see velmira_result_error */
} velmira_status;

/* velmira_options.correct as the profile has it: what velmira_options_init sets. */
#define VELMIRA_CORRECT_PROFILE (-1)

/* What verifying a read found. */
typedef enum velmira_verification {
    VELMIRA_INTACT = 0,    /* every codeword and the format information as stored */
    VELMIRA_CORRECTED = 1, /* mended by correction */
    VELMIRA_UNVERIFIED = 2 /* damaged beyond correction (correction off: damaged at all) */
} velmira_verification;

/* The kinds of symbol: QR Code Model 2 and Micro QR (ISO/IEC 18004), and rMQR (ISO/IEC 23941). */
typedef enum velmira_symbol_type {
    VELMIRA_QR_CODE = 0,
    VELMIRA_MICRO_QR = 1,
    VELMIRA_RMQR = 2
} velmira_symbol_type;

/* How a read reads; fill it with velmira_options_init, then change what differs. */
typedef struct velmira_options {
    int profile; /* a velmira_profile */
    int correct; /* VELMIRA_CORRECT_PROFILE: as the profile has it (the full profile corrects);
                  * 0: never correct, each read still verified; any other: correct damaged
                  * codewords and format information */
    int byte_encoding; /* a velmira_byte_encoding */
    const int* pages;  /* of a document, the pages to read, from 1; NULL: every page */
    size_t page_count;
    uint64_t memory_limit;  /* bytes one read may take; 0: no limit but 1 GiB a file */
    double timeout_seconds; /* the most one file may take; 0: no limit */
} velmira_options;

typedef struct velmira_result velmira_result;

/* The options of ReadOptions' defaults: the full profile, correction as the profile has it
 * (on), a minute a file. */
VELMIRA_EXPORT void velmira_options_init(velmira_options* options);

/* Reads a picture file (PNG, JPEG, GIF, BMP, WebP, TIFF) or a PDF or SVG document. `options`
 * may be NULL for the defaults. */
VELMIRA_EXPORT velmira_result* velmira_read_file(const char* path, const velmira_options* options);
/* Reads `height` rows of `width` pixels in `format`, each row `stride` bytes after the one
 * before it (0: packed). */
VELMIRA_EXPORT velmira_result* velmira_read_pixels(const uint8_t* data, int width, int height,
                                                   int format, ptrdiff_t stride,
                                                   const velmira_options* options);

VELMIRA_EXPORT int velmira_result_status(const velmira_result* result); /* a velmira_status */
/* Why nothing was read, in English; "" when there is nothing to say. */
VELMIRA_EXPORT const char* velmira_result_error(const velmira_result* result);
VELMIRA_EXPORT size_t velmira_result_count(const velmira_result* result);

/* Symbol `index` (0 to count - 1) of the result, in reading order. Each string lives as long
 * as the result; an index out of range gives "", 0 or NULL. */
VELMIRA_EXPORT const char* velmira_result_text(const velmira_result* result, size_t index);
/* The symbol's data as stored; its length in *size. */
VELMIRA_EXPORT const uint8_t* velmira_result_bytes(const velmira_result* result, size_t index,
                                                   size_t* size);
/* Corner `corner` of the symbol in its own orientation: 0 top-left, 1 top-right,
 * 2 bottom-right, 3 bottom-left; in pixels of the picture, or in a document page's own units.
 * Returns 0 for an index or corner out of range. */
VELMIRA_EXPORT int velmira_result_corner(const velmira_result* result, size_t index, int corner,
                                         double* x, double* y);
/* The page of a document or picture of several, from 1; else 0. */
VELMIRA_EXPORT int velmira_result_page(const velmira_result* result, size_t index);
/* Nonzero when every codeword and the format information were read as the symbol stores
 * them. */
VELMIRA_EXPORT int velmira_result_intact(const velmira_result* result, size_t index);

/* When the symbol is one part of a Structured Append message (a message split over up to 16
 * symbols, read in the full profile): its place in the message from 1 in *position, the
 * symbols of the message in *count and the message's parity in *parity, and returns 1; any
 * of them may be NULL. Returns 0 for a symbol without the header or an index out of range. */
VELMIRA_EXPORT int velmira_result_structured_append(const velmira_result* result, size_t index,
                                                    int* position, int* count, int* parity);
/* The symbol's velmira_verification: VELMIRA_INTACT or VELMIRA_CORRECTED for a symbol listed
 * by the full profile; VELMIRA_UNVERIFIED for an index out of range. */
VELMIRA_EXPORT int velmira_result_verification(const velmira_result* result, size_t index);
/* Codewords the symbol's error correction changed. */
VELMIRA_EXPORT int velmira_result_corrected(const velmira_result* result, size_t index);
/* The symbol's velmira_symbol_type; VELMIRA_QR_CODE for an index out of range. */
VELMIRA_EXPORT int velmira_result_symbol_type(const velmira_result* result, size_t index);
/* Its version as its standard writes it: "7" for QR Code, "M3" for Micro QR, "R13x77" (modules
 * down, then across) for rMQR; "" for an index out of range. */
VELMIRA_EXPORT const char* velmira_result_version_name(const velmira_result* result, size_t index);
/* Nonzero when part of the symbol lies past the picture's edge and its read holds because
 * correction restored the modules there. */
VELMIRA_EXPORT int velmira_result_cut_by_edge(const velmira_result* result, size_t index);
/* A result of status VELMIRA_DAMAGED in the full profile: the text of the symbol damaged beyond
 * correction, decoded from its codewords as sampled and not verified; NULL when there is none.
 * Never take it for a read. */
VELMIRA_EXPORT const char* velmira_result_unverified_text(const velmira_result* result);

VELMIRA_EXPORT void velmira_result_free(velmira_result* result);

/* The Structured Append messages among the symbols of `results` (`result_count` of them, in
 * the order their parts are looked at): the parts of one count and parity put together in
 * the order of their place. A symbol that was not read intact (or corrected) to its end takes
 * no part; the same part read twice counts once. NULL only when memory runs out. */
typedef struct velmira_joined velmira_joined;

typedef enum velmira_join_status {
    VELMIRA_JOIN_WHOLE = 0,      /* every part read and the parity holds */
    VELMIRA_JOIN_INCOMPLETE = 1, /* a part missing, or two different symbols for one */
    VELMIRA_JOIN_PARITY = 2      /* every part read, and the parity does not hold */
} velmira_join_status;

VELMIRA_EXPORT velmira_joined* velmira_join(const velmira_result* const* results,
                                            size_t result_count);
VELMIRA_EXPORT size_t velmira_joined_count(const velmira_joined* joined);
/* Message `index` (0 to count - 1): a velmira_join_status; VELMIRA_JOIN_INCOMPLETE for an
 * index out of range. */
VELMIRA_EXPORT int velmira_joined_status(const velmira_joined* joined, size_t index);
/* The symbols the message's headers say it has, and their parity; 0 out of range. */
VELMIRA_EXPORT int velmira_joined_symbols(const velmira_joined* joined, size_t index, int* parity);
/* The message's text (UTF-8) and its data bytes as stored, their length in *size; "" and no
 * bytes unless the message is whole. They live as long as `joined`. */
VELMIRA_EXPORT const char* velmira_joined_text(const velmira_joined* joined, size_t index);
VELMIRA_EXPORT const uint8_t* velmira_joined_bytes(const velmira_joined* joined, size_t index,
                                                   size_t* size);
VELMIRA_EXPORT void velmira_joined_free(velmira_joined* joined);

/* The library's version, "0.1.0". */
VELMIRA_EXPORT const char* velmira_version(void);

#ifdef __cplusplus
}
#endif

#endif
