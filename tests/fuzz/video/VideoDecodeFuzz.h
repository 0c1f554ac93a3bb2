#pragma once
// One fuzz input through the video player's decoder: probed, opened and
// decoded from memory to the end, then once more from the middle, with the
// bounds the player applies. Returns "" when every bound held, else what
// broke.

#include <cstddef>
#include <cstdint>
#include <string>

std::string runVideoDecodeInput(const uint8_t* data, size_t size);
