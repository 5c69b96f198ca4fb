#pragma once

// Marks what libKXPlatform offers to the modules that link it.
#define PLATFORM_API __attribute__((visibility("default")))
