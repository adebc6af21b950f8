#pragma once
// Whether the target has SSE2 (every x86-64 processor does), and its intrinsics when it has.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VELLUM_HAS_SSE2 1
#endif
