/*   "operand" : labels and numbers as operands, with type and range checks   */
#pragma once
#include <cstdint>

// Pass 1: 0; pass 2: p_lookup_label(dtype, false).
int32_t p_label(int dtype);
int32_t p_lookup_label(int dtype, bool do_declare);
int32_t rangecheck(int32_t val, int dtype, bool is_label);
bool obj_rangecheck(int32_t val, int dtype);
bool misc_rangecheck(int32_t val, int dtype);
bool typematch(int dtype1, int sym_dtype);
void label_err_msg(int32_t val, int dtype);
bool find_propref(bool accept_propref);
int16_t p_exit(const char *field);
int16_t p_genmsg(const char *sectname);
