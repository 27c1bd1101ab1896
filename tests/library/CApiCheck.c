/* Checks the C interface from C: the page of three symbols read from its file, each symbol's
 * text, bytes, corners, page and integrity, the defaults and pages of the options, and the
 * results of pixels and files that hold no symbol or cannot be read.
 *
 *     velmira_c_api_check PAGE.png TEXTS.txt */
#include <stdio.h>
#include <string.h>

#include "velmira/velmira.h"

static int failures = 0;

#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)

enum { kTexts = 3, kLongestText = 256 };

static int ReadTexts(const char* path, char texts[kTexts][kLongestText]) {
    FILE* file = fopen(path, "r");
    int n = 0;
    if (!file) return 0;
    while (n < kTexts && fgets(texts[n], kLongestText, file)) {
        texts[n][strcspn(texts[n], "\n")] = '\0';
        ++n;
    }
    fclose(file);
    return n;
}

static void CheckPage(const char* page, char texts[kTexts][kLongestText]) {
    velmira_options options;
    velmira_result* result;
    size_t i;
    velmira_options_init(&options);
    CHECK(options.profile == VELMIRA_PROFILE_FULL);
    CHECK(options.correct == VELMIRA_CORRECT_PROFILE);
    CHECK(options.timeout_seconds > 0);
    result = velmira_read_file(page, &options);
    CHECK(result != NULL);
    CHECK(velmira_result_status(result) == VELMIRA_READ);
    CHECK(strcmp(velmira_result_error(result), "") == 0);
    CHECK(velmira_result_count(result) == kTexts);
    for (i = 0; i < velmira_result_count(result) && i < kTexts; ++i) {
        size_t size = 0;
        const uint8_t* bytes = velmira_result_bytes(result, i, &size);
        double x0 = 0, y0 = 0, x2 = 0, y2 = 0;
        CHECK(strcmp(velmira_result_text(result, i), texts[i]) == 0);
        /* Byte data as encoded: the UTF-8 text itself. */
        CHECK(bytes != NULL && size == strlen(texts[i]) && memcmp(bytes, texts[i], size) == 0);
        CHECK(velmira_result_corner(result, i, 0, &x0, &y0) == 1);
        CHECK(velmira_result_corner(result, i, 2, &x2, &y2) == 1);
        CHECK(x2 > x0 && y2 > y0); /* upright: bottom-right below and right of top-left */
        CHECK(velmira_result_page(result, i) == 0);
        CHECK(velmira_result_intact(result, i) == 1);
        CHECK(velmira_result_verification(result, i) == VELMIRA_INTACT);
        CHECK(velmira_result_corrected(result, i) == 0);
        /* QR Code symbols, each whole in the page: a version name of digits alone. */
        CHECK(velmira_result_symbol_type(result, i) == VELMIRA_QR_CODE);
        CHECK(strlen(velmira_result_version_name(result, i)) > 0 &&
              strspn(velmira_result_version_name(result, i), "0123456789") ==
                  strlen(velmira_result_version_name(result, i)));
        CHECK(velmira_result_cut_by_edge(result, i) == 0);
    }
    CHECK(velmira_result_unverified_text(result) == NULL);
    /* Out of range: nothing, never a crash. */
    {
        size_t size = 99;
        double x = 0, y = 0;
        CHECK(strcmp(velmira_result_text(result, kTexts), "") == 0);
        CHECK(velmira_result_bytes(result, kTexts, &size) == NULL && size == 0);
        CHECK(velmira_result_corner(result, 0, 4, &x, &y) == 0);
        CHECK(velmira_result_corner(result, kTexts, 0, &x, &y) == 0);
        CHECK(velmira_result_intact(result, kTexts) == 0);
        CHECK(velmira_result_verification(result, kTexts) == VELMIRA_UNVERIFIED);
        CHECK(strcmp(velmira_result_version_name(result, kTexts), "") == 0);
        CHECK(velmira_result_cut_by_edge(result, kTexts) == 0);
    }
    velmira_result_free(result);
}

static void CheckNothingRead(void) {
    static uint8_t white[64 * 48];
    velmira_result* result;
    memset(white, 255, sizeof white);

    result = velmira_read_pixels(white, 64, 48, VELMIRA_GREY8, 0, NULL);
    CHECK(velmira_result_status(result) == VELMIRA_NOTHING_FOUND);
    CHECK(velmira_result_count(result) == 0);
    velmira_result_free(result);

    result = velmira_read_pixels(NULL, 64, 48, VELMIRA_GREY8, 0, NULL);
    CHECK(velmira_result_status(result) == VELMIRA_FAILED);
    CHECK(strlen(velmira_result_error(result)) > 0);
    velmira_result_free(result);

    result = velmira_read_pixels(white, 64, 48, 42, 0, NULL);
    CHECK(velmira_result_status(result) == VELMIRA_FAILED);
    velmira_result_free(result);

    result = velmira_read_file("no such directory/no such page.png", NULL);
    CHECK(velmira_result_status(result) == VELMIRA_FAILED);
    CHECK(strstr(velmira_result_error(result), "no such page.png") != NULL);
    CHECK(velmira_result_count(result) == 0);
    velmira_result_free(result);

    result = velmira_read_file(NULL, NULL);
    CHECK(velmira_result_status(result) == VELMIRA_FAILED);
    velmira_result_free(result);

    velmira_result_free(NULL);
}

int main(int argc, char** argv) {
    char texts[kTexts][kLongestText];
    if (argc != 3 || ReadTexts(argv[2], texts) != kTexts) {
        fprintf(stderr, "usage: velmira_c_api_check PAGE.png TEXTS.txt (of three lines)\n");
        return 2;
    }
    CHECK(strcmp(velmira_version(), VELMIRA_EXPECTED_VERSION) == 0);
    CheckPage(argv[1], texts);
    CheckNothingRead();
    return failures == 0 ? 0 : 1;
}
