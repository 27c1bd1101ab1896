#pragma once

// The library's symbols are hidden by default; what is marked here is its interface.
#if defined(VELMIRA_STATIC)
#define VELMIRA_EXPORT
#else
#define VELMIRA_EXPORT __attribute__((visibility("default")))
#endif
