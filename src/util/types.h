/*   "types" : integer kinds shared by every module   */
#pragma once
#include <cstdint>

// Widths follow the game model: "int" fields are 16-bit, "long" 32-bit.
typedef int16_t word;   // dictionary index; 0 none ("any"), -1 not found
typedef int16_t slist;  // start of a 0-terminated word list in syntbl
typedef uint8_t rbool;  // 0 or 1
