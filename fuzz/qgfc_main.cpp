/*   "qgfc_main" : the compiler's entry point under another name, for harnesses   */
#define main qgfc_main
#include "driver/main.cpp"
