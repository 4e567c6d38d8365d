// SCUMM test data: BOMP pictures, each row a count and its runs.
#ifndef TEST_SUPPORT_SCUMM_BOMP_H
#define TEST_SUPPORT_SCUMM_BOMP_H

#include <cstdint>
#include <string>
#include <vector>

namespace ScummTestData {

// One row's runs: repeats for runs of equal pixels, literals otherwise.
std::string encodeBompRow(const std::vector<uint8_t> &row);
// Every row of a width x height picture (row by row) with its LE16 count.
std::string encodeBomp(const std::vector<uint8_t> &pixels, int width, int height);

} // End of namespace ScummTestData

#endif
