// The card driver library.
#pragma once

#include <cstdint>

#if defined(BDXWDM_BUILD)
#define BDXWDM_API __attribute__((visibility("default")))
#else
#define BDXWDM_API
#endif

extern "C" {
// The number of cards installed; zero or less means none.
BDXWDM_API int32_t GetNumCards();
}
