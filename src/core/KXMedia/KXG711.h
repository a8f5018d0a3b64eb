// ITU-T G.711. Each function converts `count` samples and returns the count.
#pragma once

#include <cstdint>

int KX_G711AlawExpand(const uint8_t* bytes, int count, int16_t* samples);
int KX_G711UlawExpand(const uint8_t* bytes, int count, int16_t* samples);
int KX_G711AlawCompress(const int16_t* samples, int count, uint8_t* bytes);
int KX_G711UlawCompress(const int16_t* samples, int count, uint8_t* bytes);
