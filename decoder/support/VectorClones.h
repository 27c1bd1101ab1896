#pragma once

// Marks a function of which, on x86-64, a copy is also built for AVX2, the one the processor
// runs chosen when the program starts. Not under AddressSanitizer: its run time is not yet set
// up when the choice is made.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMIRA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMIRA_ADDRESS_SANITIZER 1
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VELMIRA_ADDRESS_SANITIZER)
#define VELMIRA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELMIRA_VECTOR_CLONES
#endif
