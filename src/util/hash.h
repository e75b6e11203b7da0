/*   "hash" : the text hash of the lookup indexes   */
#pragma once
#include <cstdint>

// FNV-1a over the bytes of a text, then mixed so that every byte reaches the
// low bits that pick a slot of a power-of-two table: names cannot be chosen
// to crowd one stretch of it. A caller that folds or skips bytes feeds
// fnv_step itself and ends with hash_mix.
constexpr uint64_t FNV_BASIS = 14695981039346656037ull;

constexpr uint64_t fnv_step(uint64_t h, unsigned char c) { return (h ^ c) * 1099511628211ull; }

constexpr uint64_t hash_mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

constexpr uint64_t mixed_hash(const char *s) {
  uint64_t h = FNV_BASIS;
  for (; *s != 0; s++) h = fnv_step(h, static_cast<unsigned char>(*s));
  return hash_mix(h);
}
