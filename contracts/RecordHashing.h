// The hash helpers shared by the record coder and JSONValue.
#pragma once

#include <cstddef>
#include <functional>

namespace tessaront::coding {

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// 0 and -0 hash alike.
inline std::size_t hashNumber(double number) {
    if (number == 0)
        number = 0; // -0 hashes as 0
    return std::hash<double>{}(number);
}

}
